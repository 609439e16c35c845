#ifndef RESOURCES_H
#define RESOURCES_H

#include "CharString.h"

#include <vector>

// The platform's resources of the running project.
class Resources
{
public:
    // The project paths, from the first (the project itself) to the last, followed by
    // the one further path of the platform installation. Every path ends with
    // FileSys::PATH_CHAR. Empty when no project is set up.
    static std::vector<CharString> pathes_;

    // The number of project paths in pathes_; the further path is not counted.
    static size_t getNumberOfProjectPaths();
    // The project path of the index (0 is the first); an empty text beyond the last one.
    static CharString getProjectPath(size_t index);
    // The further path after the project paths; an empty text when there is none.
    static CharString getInstallationPath();
};

#endif // RESOURCES_H
