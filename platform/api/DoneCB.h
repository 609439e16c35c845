#ifndef DONECB_H
#define DONECB_H

class Variable;

// The completion of a CTRL function started with Controller::startFunc. The
// interpreter calls execute once, on the GUI thread, when the function has
// finished, and then deletes the object.
class DoneCB
{
public:
    DoneCB() = default;
    virtual ~DoneCB() = default;

    // A copy of the callback; the caller owns it.
    virtual DoneCB* clone() const = 0;
    // The function's return value; null when it returned nothing. Owned by the interpreter.
    virtual void execute(const Variable* result) = 0;

protected:
    DoneCB(const DoneCB&) = default;
    DoneCB& operator=(const DoneCB&) = default;
};

#endif // DONECB_H
