/*
 * Passes reported errors to the shared SimState, which records them.
 */
#include "ErrHdl.h"

#include "SimState.h"

void ErrHdl::error(const ErrClass& error)
{
    SimState::instance().recordError(error);
}
