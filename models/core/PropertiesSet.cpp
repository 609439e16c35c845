/*
 * Keeps property values in the inherited map, where the current and the previous value of a
 * property are separate entries. The writing methods release the map noted for derived values
 * before they insert, and the reading ones differ in whether a previous value is weighed against
 * the current one.
 */
#include "PropertiesSet.h"

PropertiesSet::PropertiesSet(const MsgLoggingProducer* producer, Constants::SourceMode mode)
    : QMap<PropertyKey, QVariant>(), MsgLoggingProducer(producer), m_sourceMode(mode)
{
}

PropertiesSet::PropertiesSet(const PropertiesSet& other) = default;
PropertiesSet::PropertiesSet(PropertiesSet&& other) = default;
PropertiesSet& PropertiesSet::operator=(const PropertiesSet& other) = default;
PropertiesSet& PropertiesSet::operator=(PropertiesSet&& other) = default;
PropertiesSet::~PropertiesSet() = default;

void PropertiesSet::setProperty(const QString& id, const QVariant& value, Qt::ItemDataRole role, bool isOld)
{
    // Letting go of the noted map first means that it no longer shares data with this one, so it
    // does not force the insert to copy all entries.
    dropDerived();
    insert(PropertyKey(id, role, isOld), value);
}

QVariant PropertiesSet::getProperty(const QString& id, Qt::ItemDataRole role, bool isOld) const
{
    const const_iterator stored = constFind(PropertyKey(id, role, isOld));
    if (stored == constEnd()) {
        return QVariant();
    }
    if (!isOld) {
        return stored.value();
    }
    const const_iterator current = constFind(PropertyKey(id, role, false));
    if (current == constEnd()) {
        return stored.value();
    }
    // A previous 4 beside a current 5 is returned as 4; a previous 5 beside a current 5 gives an
    // invalid QVariant.
    if (stored.value() == current.value()) {
        return QVariant();
    }
    return stored.value();
}

QVariant PropertiesSet::getPropertyForced(const QString& id, Qt::ItemDataRole role, bool isOld) const
{
    return value(PropertyKey(id, role, isOld));
}

void PropertiesSet::copyProperties(const PropertiesSet& other)
{
    dropDerived();
    for (const_iterator it = other.constBegin(); it != other.constEnd(); ++it) {
        insert(it.key(), it.value());
    }
}

bool PropertiesSet::checkIfOldValuesMatter(const QMap<QString, bool>& ids, QMap<QString, bool>& matter)
{
    bool found = false;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        // A missing entry reads as an invalid QVariant, so an identifier with neither value stored
        // is not marked. Entries already in matter are left alone.
        const QVariant current = getPropertyForced(it.key(), Qt::DisplayRole, false);
        const QVariant previous = getPropertyForced(it.key(), Qt::DisplayRole, true);
        if (current != previous) {
            matter[it.key()] = true;
            found = true;
        }
    }
    return found;
}
