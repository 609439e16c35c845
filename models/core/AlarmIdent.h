#ifndef ALARMIDENT_H
#define ALARMIDENT_H

#include "DpIdentifier.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class ExtTimeVar;

// The identity of one alarm: the identifier of the alert-handling config of a data
// point element, the alert time and the alert index. Alarms of the relational
// archive whose element no longer exists are "named": they hold the element name
// and the data point type name in place of an identifier.
class AlarmIdent
{
public:
    AlarmIdent();
    AlarmIdent(const QDateTime& time, int index, int detail);
    AlarmIdent(const DpIdentifier& dpId, const QDateTime& time, int index);

    static AlarmIdent create(const ExtTimeVar& alertTime);
    static AlarmIdent create(const AlarmIdent& other, const QDateTime& time, int index);

    void setNames(const QString& dpeName, const QString& dpTypeName);
    void reset();
    DpIdentifier getDpIdentifier() const;

    bool isValid() const;
    bool operator<(const AlarmIdent& other) const;
    bool operator==(const AlarmIdent& other) const;
    bool operator!=(const AlarmIdent& other) const { return !operator==(other); }
    bool dpExists() const;

    QVariant getTime(Qt::ItemDataRole role) const;
    // The time as milliseconds since the epoch (0 without time), without a conversion.
    qint64 getTimeMSecs() const { return m_msecs; }
    // Whether the time of other has the same instant and the same zone, so it shows
    // the same text.
    bool showsSameTimeAs(const AlarmIdent& other) const;
    QVariant getIndex(Qt::ItemDataRole role) const;
    // The alert's detail number, as the identity was created with it.
    int getDetail() const { return m_detail; }
    QVariant isDeleted(Qt::ItemDataRole role) const;
    QVariant getSystemName(Qt::ItemDataRole role) const;
    QVariant getDataPointName(Qt::ItemDataRole role) const;
    QVariant getElementName(Qt::ItemDataRole role) const;
    QVariant getFullAlarmDpeName(Qt::ItemDataRole role) const;
    QVariant getFullName(Qt::ItemDataRole role) const;

    // May fill the data point type number into the identity's own identifier.
    QString getDpTypeName() const;
    QString getAlias() const;
    QString getDpAlias() const;
    QString getComment() const;

    QString extractDpeName(const QString& name) const;
    QString toString() const;

private:
    // An alarm completes an identity created without element (see its setDpId).
    friend class AlarmInstance;

    bool isNamed() const { return !m_dpeName.isEmpty(); }
    QString platformFullText(const DpIdentifier& dpId) const;
    QString nameOfElementPart() const;

    mutable DpIdentifier m_dpId;
    QDateTime m_time;
    // The time's instant, taken once: identities are compared on every map lookup, and
    // a local time would be converted to its instant again on every comparison.
    qint64 m_msecs;
    QString m_fullName;
    QString m_dpeName;
    QString m_dpTypeName;
    int m_detail;
    int m_index;
    mutable bool m_typeIdFetched;
};

#endif // ALARMIDENT_H
