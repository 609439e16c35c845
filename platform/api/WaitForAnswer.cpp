/*
 * Tells the simulation state to forget an answer object being destroyed.
 */
#include "WaitForAnswer.h"

#include "SimState.h"

WaitForAnswer::~WaitForAnswer()
{
    SimState::instance().forget(this);
}
