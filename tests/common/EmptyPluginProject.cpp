/*
 * Creates bin/plugins in a temporary folder before naming that folder the simulation's project
 * path.
 */
#include "EmptyPluginProject.h"

#include "Sim.h"

#include <QDir>

bool EmptyPluginProject::install()
{
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath(QStringLiteral("bin/plugins")))
        return false;
    sim::setProjectPaths(QStringList{m_folder.path()}, m_folder.path());
    return true;
}
