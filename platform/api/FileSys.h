#ifndef FILESYS_H
#define FILESYS_H

// File system helpers of the platform.
class FileSys
{
public:
    // The separator between the parts of a file path.
    static const char PATH_CHAR;
};

#endif // FILESYS_H
