/*
 * Turns the operator's text and mode into one compiled expression and tests cell texts with it.
 * Changes of text or mode compile at once, while changes of match case or wildcard characters take
 * effect at the next prepare(). Whole-cell matching is looked up on each test and needs no
 * compiling.
 */
#include "QuickCellFilter.h"

QuickCellFilter::QuickCellFilter(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_wildcardConfig(producer)
    , m_regExp(QString(), Qt::CaseInsensitive, QRegExp::WildcardUnix)
{
}

QuickCellFilter& QuickCellFilter::operator=(const QuickCellFilter& other)
{
    // The own logging base stays; the settings are taken and compiled.
    m_mode = other.m_mode;
    m_matchFullColumn = other.m_matchFullColumn;
    m_matchCase = other.m_matchCase;
    m_string = other.m_string;
    m_wildcardConfig = other.m_wildcardConfig;
    prepare();
    return *this;
}

// The compiled expression is left out, being derived from the rest. With match case off, "Pump"
// and "PUMP" count as the same filter.
bool QuickCellFilter::operator==(const QuickCellFilter& other) const
{
    return m_wildcardConfig == other.m_wildcardConfig && m_mode == other.m_mode
        && m_matchFullColumn == other.m_matchFullColumn && m_matchCase == other.m_matchCase
        && m_string.compare(other.m_string, m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

void QuickCellFilter::setString(const QString& text)
{
    if (text == m_string)
        return;
    m_string = text;
    prepare();
}

void QuickCellFilter::setMode(QuickCellFilter::Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    prepare();
}

// Does not compile: call prepare() afterwards. Setting the same text again will not do, since
// setString returns early for it.
void QuickCellFilter::setWildCardConfig(const WildcardConfig& config)
{
    m_wildcardConfig = config;
    setLogBuffer(config.getLogBuffer());
}

void QuickCellFilter::prepare()
{
    QString pattern = m_string;
    QRegExp::PatternSyntax syntax = QRegExp::FixedString;
    switch (m_mode) {
    case QuickCellFilter::WildCard: {
        pattern = m_wildcardConfig.processPattern(m_string);
        // With configured characters the rewritten pattern escapes a typed
        // '*' or '?' with '\' so that it stands for itself; only the Unix
        // flavour of wildcard matching honours that escape.
        const bool charactersMoved = m_wildcardConfig.getMatchZeroOrMoreChars() != WildcardConfig::m_normalMatchZeroOrMore
            || m_wildcardConfig.getMatchSingleChar() != WildcardConfig::m_normalMatchSingle;
        syntax = charactersMoved ? QRegExp::WildcardUnix : QRegExp::Wildcard;
        break;
    }
    case QuickCellFilter::RegExp:
        syntax = QRegExp::RegExp2;
        break;
    case QuickCellFilter::String:
        break;
    }
    // A malformed regular expression is kept and shows up through isValid().
    m_regExp = QRegExp(pattern, m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive, syntax);
}

bool QuickCellFilter::isValid() const
{
    return m_string.isEmpty() || m_regExp.isValid();
}

bool QuickCellFilter::matches(const QString& cell) const
{
    // An empty text means no filter, so each cell passes, even with whole-cell matching, where the
    // empty expression would accept empty cells alone.
    if (m_string.isEmpty())
        return true;
    if (m_matchFullColumn)
        return m_regExp.exactMatch(cell);
    return m_regExp.indexIn(cell) >= 0;
}
