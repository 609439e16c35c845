#ifndef ERRHDL_H
#define ERRHDL_H

#include "ErrClass.h"

// The platform's error handler.
class ErrHdl
{
public:
    static void error(const ErrClass& error);
};

#endif // ERRHDL_H
