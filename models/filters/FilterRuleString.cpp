/*
 * Compares the text of a value with a fixed text, either whole or as a part, under one case
 * setting.
 */
#include "FilterRuleString.h"

FilterRuleString::FilterRuleString(const MsgLoggingProducer* parent, const QString& subString,
                                   bool isSubString, Qt::CaseSensitivity caseSensitive)
    : FilterRule(parent)
    , m_subString(subString)
    , m_isSubString(isSubString)
    , m_caseSensitive(caseSensitive)
{
}

QString FilterRuleString::toString() const
{
    // The third value fills the placeholder %4: there is no %3 in this text.
    return QStringLiteral("FilterRuleString: subString '%1' isSubString %2 caseSensitive %4")
        .arg(m_subString, QString::number(m_isSubString ? 1 : 0), QString::number(static_cast<int>(m_caseSensitive)));
}

// An empty m_subString is contained in every text, so the substring form passes all values; the
// whole form then passes only values whose text is empty.
bool FilterRuleString::match(const QVariant& value) const
{
    const QString text = value.toString();
    if (m_isSubString) {
        return text.contains(m_subString, m_caseSensitive);
    }
    return text.compare(m_subString, m_caseSensitive) == 0;
}
