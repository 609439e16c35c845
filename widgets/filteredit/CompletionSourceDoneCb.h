#ifndef COMPLETIONSOURCEDONECB_H
#define COMPLETIONSOURCEDONECB_H

#include "DoneCB.h"
#include "FilterCompletions.h"
#include "MsgLoggingProducer.h"

#include <QPointer>
#include <QString>

// The completion of one CTRL call of a completion source: hands the function's
// return value to its completions, or drops it when they no longer exist.
class CompletionSourceDoneCb : public DoneCB, public MsgLoggingProducer
{
public:
    CompletionSourceDoneCb(FilterCompletions* target, const QString& funcName, void* requester);
    ~CompletionSourceDoneCb() override;

    // A copy with the requester and the function name but no target: it delivers nothing.
    DoneCB* clone() const override;
    void execute(const Variable* result) override;

private:
    CompletionSourceDoneCb(const CompletionSourceDoneCb& other) = default;

    QPointer<FilterCompletions> m_target;
    void* m_requester;
    QString m_funcName;
};

#endif // COMPLETIONSOURCEDONECB_H
