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

private:
    Constants::SourceMode m_sourceMode;
};

#endif // PROPERTIESSET_H
