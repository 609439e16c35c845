/*
 * Sets the forward slash as the path separator.
 */
#include "FileSys.h"

const char FileSys::PATH_CHAR = '/';
