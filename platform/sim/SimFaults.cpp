/*
 * Keeps an atomic count of appends to refuse and takes it down by one per refusal, so concurrent
 * callers never share one.
 */
#include "SimFaults.h"

QAtomicInt SimFaults::m_appendRefusals(0);

void SimFaults::refuseAppends(int count)
{
    m_appendRefusals.storeRelaxed(count > 0 ? count : 0);
}

bool SimFaults::takeAppendRefusal()
{
    int current = m_appendRefusals.loadRelaxed();
    while (current > 0) {
        if (m_appendRefusals.testAndSetOrdered(current, current - 1))
            return true;
        current = m_appendRefusals.loadRelaxed();
    }
    return false;
}
