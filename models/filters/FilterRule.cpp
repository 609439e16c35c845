/*
 * Passes the logging parent to MsgLoggingProducer; destruction needs nothing extra.
 */
#include "FilterRule.h"

FilterRule::FilterRule(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

FilterRule::~FilterRule() = default;
