#ifndef EMPTYPLUGINPROJECT_H
#define EMPTYPLUGINPROJECT_H

#include <QTemporaryDir>

// A project whose bin folder holds an empty "plugins" folder, made the simulated
// platform's only project path: configurations without extension plug-ins load
// without complaint, and equal ones compare equal.
class EmptyPluginProject
{
public:
    // Sets the project paths; call again after sim::reset().
    bool install();
    // The project folder.
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

#endif // EMPTYPLUGINPROJECT_H
