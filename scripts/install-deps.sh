#!/usr/bin/env bash
# Installs Debian's Qt 5 packages and build tools when they are missing. Needs root.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          qtbase5-dev qtbase5-dev-tools libqt5sql5 libqt5svg5 libqt5svg5-dev
          xvfb xauth)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
