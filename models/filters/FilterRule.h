#ifndef FILTERRULE_H
#define FILTERRULE_H

#include "MsgLoggingProducer.h"

#include <QString>
#include <QVariant>

// One immutable matching rule for a single value. Value filters build their
// include and exclude lists from rules once, when their settings change, and
// then only evaluate them.
class FilterRule : public MsgLoggingProducer
{
public:
    explicit FilterRule(const MsgLoggingProducer* parent);
    ~FilterRule() override;

    // The entry used by the value filters: the kind's decision.
    bool isMatch(const QVariant& value) const { return match(value); }

    virtual QString toString() const = 0;
    virtual bool match(const QVariant& value) const = 0;
};

#endif // FILTERRULE_H
