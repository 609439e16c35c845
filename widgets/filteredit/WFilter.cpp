/*
 * Binds an editor to one column identifier and one value source, both fixed at construction, and
 * checks whether a given filter belongs to that pair.
 */
#include "WFilter.h"

WFilter::WFilter(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
                 QWidget* parent)
    : QWidget(parent), MsgLoggingProducer(&wildcards), m_wildcards(wildcards), m_columnId(columnId),
      m_source(static_cast<qint32>(source))
{
}

WFilter::~WFilter() = default;

void WFilter::setCompletionStrings(const QStringList&)
{
}

QString WFilter::getColumnId() const
{
    return m_columnId;
}

Constants::ValueSource WFilter::getSource() const
{
    return static_cast<Constants::ValueSource>(m_source);
}

// Compares with the stored members, not with the virtual getters, so an override of getColumnId or
// getSource does not affect the result. The identifier is checked first; when both differ, the
// error names only the identifiers. A null filter leaves the error unchanged.
bool WFilter::isPropertyMatch(const QSharedPointer<ValueFilter>& filter, QString& error)
{
    if (!filter)
        return false;
    if (filter->getValueId() != m_columnId) {
        error = tr("attempt to set filter for value '%1' to widget for column '%2'")
                    .arg(filter->getValueId(), m_columnId);
        return false;
    }
    if (static_cast<qint32>(filter->getSource()) != m_source) {
        error = tr("attempt to set filter for value '%1' source %2 to widget for source '%3'")
                    .arg(filter->getValueId())
                    .arg(static_cast<qint32>(filter->getSource()))
                    .arg(m_source);
        return false;
    }
    return true;
}
