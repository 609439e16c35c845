/*
 * Constructs the abstract plug-in base, which starts without a parent to delete it.
 */
#include "AlarmExtendedPropertySource.h"

AlarmExtendedPropertySource::AlarmExtendedPropertySource(const MsgLoggingProducer* parent)
    : QObject(nullptr)
    , MsgLoggingProducer(parent)
{
}

AlarmExtendedPropertySource::~AlarmExtendedPropertySource() = default;
