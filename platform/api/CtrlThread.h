#ifndef CTRLTHREAD_H
#define CTRLTHREAD_H

// A thread of the CTRL interpreter; the system only passes it on.
class CtrlThread
{
public:
    CtrlThread() = default;
    virtual ~CtrlThread() = default;
};

#endif // CTRLTHREAD_H
