#ifndef ALARMINSTANCE_H
#define ALARMINSTANCE_H

#include "AlarmIdent.h"
#include "AlarmProp.h"
#include "PropertiesSet.h"
#include "SortValue.h"

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

class AlarmsModel;

// One alarm: the property values of one platform alert, its identity and the
// identity of its partner (the other half of the came/went pair), the values derived
// from them and the bookkeeping of the alarm model that holds it.
class AlarmInstance : public PropertiesSet
{
public:
    typedef QVariant (AlarmInstance::*PropertyGetter)(const AlarmIdent& ident, Qt::ItemDataRole role,
                                                      bool isOld) const;

    // A value another class derives from the alarm's properties and identity. The
    // alarm keeps one, so that every user of the alarm derives it once, and drops it
    // when its properties change or its identity forgets its texts.
    class DerivedValue
    {
    public:
        virtual ~DerivedValue();
    };

    AlarmInstance(const MsgLoggingProducer* producer, Constants::SourceMode mode);
    AlarmInstance(const MsgLoggingProducer* producer, const AlarmIdent& ident, Constants::SourceMode mode);
    AlarmInstance(const AlarmInstance& other);
    AlarmInstance& operator=(const AlarmInstance& other) = delete;
    ~AlarmInstance() override;

    // Property access.
    QVariant getProperty(const QString& id, Qt::ItemDataRole role, bool isOld) const override;
    QVariant getProperty(const AlarmProp& prop, Qt::ItemDataRole role) const;
    // The value taken from the alarm that source (a Constants::ValueSource) names.
    QVariant getProperty(int source, const QString& id, Qt::ItemDataRole role, bool isOld) const;
    virtual QVariant getPropertyOfAlert(const QString& id, Qt::ItemDataRole role, bool isOld) const;
    QVariant getPartnerProperty(const QString& id, Qt::ItemDataRole role, bool isOld) const;
    bool setKeepPartnerData(bool keep) const;
    // The value getProperty(source, id, role, isOld) gives, made ready for sorting. A
    // value of the alarm itself (its own properties or either identity) is kept until
    // its properties change, and a text of an identity only while the identity keeps
    // the texts it was taken from, so that a kept value is always the one a cell
    // shows; a value of the partner alarm is made into scratch anew.
    const SortValue& getSortValue(int source, const QString& id, Qt::ItemDataRole role, bool isOld,
                                  SortValue& scratch) const;
    // The kept derived value; null when none is kept, or the properties changed or the
    // identity forgot its texts since.
    QSharedPointer<const DerivedValue> getDerivedValue() const;
    void setDerivedValue(const QSharedPointer<const DerivedValue>& value) const;

    // Derived properties.
    void postProcess(Constants::SourceMode mode);
    void addAckStateSummary();
    void addCommentsCount();
    void addAlarmDetailsSign();

    // Acknowledgement and pair predicates.
    bool isAckNotNeeded() const;
    bool isSuitableForAcknowledgement() const;
    bool isHiddenPartOfPair() const;
    QDateTime getCameTime() const;
    bool getDirection() const;
    int getDestination() const;
    bool getObsolete() const;

    // Live value of the alarm's element.
    bool setLiveDpeValue(const QVariant& value, const QString& text, const QDateTime& time);
    bool needRefreshLiveValue(bool onlyAccepted, const QDateTime& limit) const;
    // An alarm that replaces another of its identity takes over the other's live value
    // and its time while it has none of its own, so that its cell shows the value
    // until the next read instead of nothing.
    void takeLiveValueOf(const AlarmInstance& replaced);

    // Raw values of archive query columns, kept until the alarm is finalised.
    void addPendingValue(int column, const QVariant& value);
    void clearPendingValues();
    const QMap<int, QVariant>* getPendingValues() const { return m_pendingValues; }

    // Completing an identity created without element.
    bool setDpId(const DpIdentifier& dpId);
    bool setNames(const QString& dpeName, const QString& dpTypeName);

    bool operator==(const AlarmInstance& other) const;
    bool operator!=(const AlarmInstance& other) const { return !operator==(other); }
    QString toString() const;

    // Identities; the answer decoder sets the partner's.
    const AlarmIdent& getIdent() const { return m_ident; }
    const AlarmIdent& getPartnerIdent() const { return m_partnerIdent; }
    void setPartnerIdent(const AlarmIdent& ident) { m_partnerIdent = ident; }

    // Written by the alarm model that takes the alarm in. The model is watched, so an
    // alarm that outlives it never reaches a destroyed model.
    AlarmsModel* getModel() const;
    void setModel(AlarmsModel* model);
    int getRow() const { return m_row; }
    void setRow(int row) { m_row = row; }
    // An alarm that replaces another of its identity takes over the display text of
    // the time the other made already, when both times show the same.
    void takeTimeTextOf(const AlarmInstance& replaced);

    // Written by the view's proxy model after filtering.
    bool isAcceptedByFilters() const { return m_acceptedByFilters; }
    void setAcceptedByFilters(bool accepted) { m_acceptedByFilters = accepted; }

private:
    // The stored values of the properties read most, taken once until the properties
    // change.
    struct HotValues
    {
        enum Value : quint8
        {
            DirectionValue = 1,
            AckStateValue = 2,
            AckableValue = 4,
            AckTypeValue = 8,
            ObsoleteValue = 16,
            DestinationValue = 32
        };

        quint8 known = 0;
        bool direction = false;
        bool ackable = false;
        bool obsolete = false;
        int ackState = 0;
        int ackType = 0;
        int destination = 0;
    };

    // A value kept for sorting, with what it is the value of. A value of an identity
    // keeps the generation of the identity's texts it was taken at; ofElement marks a
    // text of the element, which holds only while the element exists.
    struct SortEntry
    {
        QString id;
        int source;
        Qt::ItemDataRole role;
        quint32 textsGeneration;
        bool isOld;
        bool ofIdentity;
        bool ofElement;
        SortValue value;
    };

    // Drops the derived values (hot values, sort values, the derived value) when the
    // properties changed or the identity forgot its texts since they were taken. Asked
    // on every read of a derived value: the check stays inline.
    void keepDerivedCurrent() const
    {
        if (!derivedStillHold() || m_derivedTextsGeneration != m_ident.getTextsGeneration())
            dropDerivedValues();
    }
    void dropDerivedValues() const;
    // Whether a kept value of an identity is still the value the identity gives.
    bool sortEntryHolds(const SortEntry& entry, const AlarmIdent& ident) const;
    // Whether the getter gives a text of the element, which the identity keeps only
    // while the element exists.
    static bool isTextOfElement(PropertyGetter getter);
    const HotValues& hotValue(HotValues::Value value) const;

    static const QMap<QString, PropertyGetter>& allPropertyGetters();
    // The getter of an identity property; null for every other property.
    static PropertyGetter findGetter(const QString& id);

    QVariant getNonExistent(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getSystemName(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getDataPointName(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getElementName(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getFullAlarmDpe(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getDpElement(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getAlarmTime(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;
    QVariant getIndex(const AlarmIdent& ident, Qt::ItemDataRole role, bool isOld) const;

    AlarmIdent m_ident;
    AlarmIdent m_partnerIdent;
    QDateTime m_liveValueTime;
    // The display text of the own identity's time, made when first asked for: views
    // sort and filter on it again and again, and the time of an identity never changes.
    mutable QString m_timeText;
    QPointer<AlarmsModel> m_model;
    QMap<int, QVariant>* m_pendingValues;
    mutable QSharedPointer<AlarmInstance> m_partner;
    int m_row;
    mutable bool m_keepPartnerData;
    mutable bool m_partnerFetched;
    bool m_acceptedByFilters;
    mutable HotValues m_hotValues;
    // The generation of the own identity's texts when the derived values were taken.
    mutable quint32 m_derivedTextsGeneration = 0;
    mutable QVector<SortEntry> m_sortValues;
    mutable QSharedPointer<const DerivedValue> m_derivedValue;
};

// Alarms by identity, as sources, models and widgets exchange them.
typedef QMap<AlarmIdent, QSharedPointer<AlarmInstance> > AlarmMap;

Q_DECLARE_METATYPE(AlarmMap)

#endif // ALARMINSTANCE_H
