/*
 * Sets up the shared base class with the tag "Gamma" and replaces its property source by one that
 * answers later.
 */
#include "OracleExtGamma.h"

#include "OracleLateNoteSource.h"

OracleExtGamma::OracleExtGamma()
    : OracleTestExtension(QStringLiteral("OracleExtGamma"), QStringLiteral("Gamma"))
{
}

AlarmExtendedPropertySource* OracleExtGamma::createAlarmExtendedPropertySource(const MsgLoggingProducer* parent)
{
    return new OracleLateNoteSource(parent, getTag());
}
