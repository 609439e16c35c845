#ifndef PROPERTYKEY_H
#define PROPERTYKEY_H

#include <QString>

// The key of one property value: the property identifier, the item data role the
// value serves and whether it is the property's previous ("old") value.
class PropertyKey
{
public:
    PropertyKey(const QString& id, Qt::ItemDataRole role, bool isOld);

    // By identifier, then role number, then the flag (current before previous).
    bool operator<(const PropertyKey& other) const;

    QString toString() const;

private:
    bool m_isOld;
    Qt::ItemDataRole m_role;
    QString m_id;
};

#endif // PROPERTYKEY_H
