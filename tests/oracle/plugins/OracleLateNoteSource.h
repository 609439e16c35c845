#ifndef ORACLELATENOTESOURCE_H
#define ORACLELATENOTESOURCE_H

#include "TestPropertySource.h"

// A property source that reads the notes of the alarms it is asked about
// later: 20 ms after the request it delivers the note "7" under "<tag>Note" for
// all of them through extendedPropertiesReady.
class OracleLateNoteSource : public TestPropertySource
{
    Q_OBJECT

public:
    OracleLateNoteSource(const MsgLoggingProducer* parent, const QString& tag);

    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) override;

private:
    QString m_noteProperty;
};

#endif // ORACLELATENOTESOURCE_H
