#ifndef PROPERTIESSET_H
#define PROPERTIESSET_H

#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "PropertyKey.h"

#include <QMap>
#include <QString>
#include <QVariant>

// The property values of one alarm, or a partial set of them that another set
// absorbs. Each value is stored under its identifier, item data role and a flag
// that marks the property's previous ("old") value.
class PropertiesSet : public QMap<PropertyKey, QVariant>, public MsgLoggingProducer
{
public:
    PropertiesSet(const MsgLoggingProducer* producer, Constants::SourceMode mode);
    PropertiesSet(const PropertiesSet& other);
    PropertiesSet(PropertiesSet&& other);
    PropertiesSet& operator=(const PropertiesSet& other);
    PropertiesSet& operator=(PropertiesSet&& other);
    ~PropertiesSet() override;

    void setProperty(const QString& id, const QVariant& value, Qt::ItemDataRole role, bool isOld);
    // The stored value; a previous value is reported only while it differs from the
    // current one.
    virtual QVariant getProperty(const QString& id, Qt::ItemDataRole role, bool isOld) const;
    // Exactly the value stored under the key, with no comparison.
    QVariant getPropertyForced(const QString& id, Qt::ItemDataRole role, bool isOld) const;
    void copyProperties(const PropertiesSet& other);
    // Marks in matter every identifier of ids whose previous display value differs
    // from its current one; true when at least one was marked.
    bool checkIfOldValuesMatter(const QMap<QString, bool>& ids, QMap<QString, bool>& matter);

    Constants::SourceMode getSourceMode() const { return m_sourceMode; }

protected:
    // Values derived from the properties (kept by an alarm) hold while the values are
    // still those they were taken from: markDerived() notes the present values, and
    // derivedStillHold() tells whether they are unchanged since. Every change through
    // the set's own operations lets go of the noted values first; a change through the
    // map's own operations detaches the values from them.
    void markDerived() const { m_derivedFrom = *this; }
    bool derivedStillHold() const { return isSharedWith(m_derivedFrom); }

private:
    // Before a change: the values are no longer those of the derived ones.
    void dropDerived() { m_derivedFrom = QMap<PropertyKey, QVariant>(); }

    Constants::SourceMode m_sourceMode;
    // The values the derived ones were taken from, shared with the set's own.
    mutable QMap<PropertyKey, QVariant> m_derivedFrom;
};

#endif // PROPERTIESSET_H
