/*
 * Matches a system name against two pattern lists; the excludes are tested first, so that an
 * include pattern cannot override them.
 */
#include "AutoConnectionFilter.h"

namespace {
bool anyMatches(const QList<QRegExp>& patterns, const QString& name)
{
    for (const QRegExp& pattern : patterns)
    {
        // The pattern must cover the whole name, not just a part of it.
        if (pattern.exactMatch(name))
            return true;
    }
    return false;
}
}

bool AutoConnectionFilter::isSystemToBeAutoConnected(const QString& systemName) const
{
    if (anyMatches(m_excludes, systemName))
        return false;
    return anyMatches(m_includes, systemName);
}

bool AutoConnectionFilter::operator==(const AutoConnectionFilter& other) const
{
    return m_includes == other.m_includes && m_excludes == other.m_excludes;
}

void AutoConnectionFilter::clear()
{
    m_includes.clear();
    m_excludes.clear();
}
