/*
 * Answers a property request from a timer instead of within the call, so that tests meet values
 * which arrive after the query has returned.
 */
#include "OracleLateNoteSource.h"

#include <QTimer>

OracleLateNoteSource::OracleLateNoteSource(const MsgLoggingProducer* parent, const QString& tag)
    : TestPropertySource(parent, tag, {AlarmProp(tag + QStringLiteral("Note"), false)}, true)
    , m_noteProperty(tag + QStringLiteral("Note"))
{
}

bool OracleLateNoteSource::queryExtendedProperties(Constants::SourceMode mode,
                                                   const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                                   QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms)
{
    Q_UNUSED(readyAlarms)
    const QList<AlarmIdent> ids = alarms.keys();
    // The identifiers and the mode are copied, since the call is over when the timer fires. With
    // this as context, the timer does nothing once the source is destroyed.
    QTimer::singleShot(20, this, [this, ids, mode]() {
        PropertiesSet values(this, mode);
        values.setProperty(m_noteProperty, QStringLiteral("7"), Qt::DisplayRole, false);
        emit extendedPropertiesReady(ids, values);
    });
    return true;
}
