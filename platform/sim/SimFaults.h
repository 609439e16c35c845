#ifndef SIMFAULTS_H
#define SIMFAULTS_H

#include <QAtomicInt>

// Faults of the simulated platform that value classes consult without the
// simulator's lock.
class SimFaults
{
public:
    // The next count appends to dynamic arrays are refused.
    static void refuseAppends(int count);
    // True (and one refusal used up) when the next append is to be refused.
    static bool takeAppendRefusal();

private:
    static QAtomicInt m_appendRefusals;
};

#endif // SIMFAULTS_H
