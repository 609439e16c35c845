#ifndef AUTOCONNECTIONFILTER_H
#define AUTOCONNECTIONFILTER_H

#include <QList>
#include <QRegExp>
#include <QString>

// The rules that decide which distributed systems are connected automatically:
// case-insensitive wildcard patterns of system names to include and to exclude.
// Its owners fill the lists.
class AutoConnectionFilter
{
public:
    // An exclude match wins; without any include pattern no system is connected.
    bool isSystemToBeAutoConnected(const QString& systemName) const;
    // Equal pattern lists, element by element in order.
    bool operator==(const AutoConnectionFilter& other) const;
    bool operator!=(const AutoConnectionFilter& other) const { return !operator==(other); }
    void clear();

    QList<QRegExp> m_includes;
    QList<QRegExp> m_excludes;
};

#endif // AUTOCONNECTIONFILTER_H
