#ifndef ALARMIDENT_H
#define ALARMIDENT_H

#include "DpIdentifier.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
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

    // Whether the identity holds element names in place of an identifier.
    bool isNamed() const { return !m_dpeName.isEmpty(); }
    bool isTimeValid() const { return m_time.isValid(); }

    // Changes whenever the identity forgets the texts it keeps: a value derived from
    // its texts (a sort value, for example) still holds while this stays the same.
    quint32 getTextsGeneration() const { return m_textsGeneration; }
    // Forgets the kept texts of the element when the element no longer exists, as every
    // ask for one of them does; a value derived from such a text calls this before it
    // compares the generation.
    void checkElementTexts() const;

private:
    // An alarm completes an identity created without element (see its setDpId).
    friend class AlarmInstance;
    friend uint qHash(const AlarmIdent& ident, uint seed);

    // The texts the identity derives from the platform's identification service or from
    // its stored element name, and the text of its time, kept once asked: views,
    // filters and statistics ask for them again and again. A text of an element is kept
    // only while the element exists, which every ask checks; when it is gone, the texts
    // are asked anew, so that the identity answers what the platform answers for a
    // removed element. Copies of an identity share the block they were copied with: a
    // text one of them fills in serves them all. Copies live on different threads (the
    // decoders make identities on worker threads, the views read them on the GUI
    // thread), so a text is written once, under a lock, before its flag is set, and
    // read only once its flag is seen set; a filled text never changes. An identity
    // that forgets its texts lets go of the block and starts a new one of its own.
    class Names : public QSharedData
    {
    public:
        enum Text : int
        {
            SystemName = 0,
            DataPointName,
            ElementName,
            FullAlarmDpeName,
            FullName,
            TimeText,
            TextCount
        };

        QString texts[TextCount];
        QAtomicInt known[TextCount];
    };

    QString platformFullText(const DpIdentifier& dpId) const;
    QString nameOfElementPart() const;
    // The kept text, or the text made by the platform or from the stored names, which
    // is then kept. fromElement: the text depends on the element of the identifier,
    // which must still exist for a kept text to be used.
    QString keptText(Names::Text text, bool fromElement) const;
    QString makeText(Names::Text text) const;
    // Forgets the kept texts, the system name included: the identifier or the names changed.
    void forgetTexts() const
    {
        forgetTextsOfElement();
        m_systemNameKnown = false;
        m_systemName.clear();
    }
    // Forgets the kept texts but the system name: the element is gone, its system is not.
    void forgetTextsOfElement() const
    {
        m_names.reset();
        ++m_textsGeneration;
    }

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
    // The system name is asked most: it is kept beside the identity, its text shared
    // by every identity of the system.
    mutable bool m_systemNameKnown = false;
    mutable QString m_systemName;
    mutable QExplicitlySharedDataPointer<Names> m_names;
    mutable quint32 m_textsGeneration = 0;
};

// A hash that agrees with the order: identities that neither orders before the other
// hash alike (and so do equal ones).
uint qHash(const AlarmIdent& ident, uint seed = 0);

#endif // ALARMIDENT_H
