/*
 * Splits pathes_ by position: the last entry is the installation, those before it the projects.
 */
#include "Resources.h"

std::vector<CharString> Resources::pathes_;

size_t Resources::getNumberOfProjectPaths()
{
    // The empty check keeps size_t from wrapping.
    return pathes_.empty() ? 0 : pathes_.size() - 1;
}

CharString Resources::getProjectPath(size_t index)
{
    return index < getNumberOfProjectPaths() ? pathes_[index] : CharString();
}

CharString Resources::getInstallationPath()
{
    return pathes_.empty() ? CharString() : pathes_.back();
}
