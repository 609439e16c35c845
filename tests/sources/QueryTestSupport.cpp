/*
 * Supplies the expected text of alert queries and takes query text apart for checking. The
 * attribute lists can be passed to selectPart(), which quotes them into the opening of a query.
 * splitQueryText() scans a text once from left to right, and standsOutsideLiterals() searches its
 * result for filter text that is not inside quotes.
 */
#include "QueryTestSupport.h"

#include "FilterRuleSet.h"

#include <QRegularExpression>
#include <QtTest>

namespace QueryTestSupport
{
void quietFunctionNames(LogCapture& log)
{
    log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

QStringList liveAttributes()
{
    QStringList names{"abbr", "ack_type", "ack_state", "ack_time", "ackable", "add_value_1", "add_value_2",
                      "add_value_3", "add_value_4", "alert_color", "alert_font_style", "alert_fore_color",
                      "alert_id", "comment", "dest", "direction", "filtered", "force_filtered", "multi_instance",
                      "obsolete", "partner", "partn_idx", "prior", "sum", "text", "value", "visible",
                      "oldest_ack", "ack_oblig", "panel", "panel_param"};
    // "abbr" becomes "_alert_hdl.._abbr"; valarchAttributes() removes names in this full form.
    for (QString& name : names)
        name.prepend(QStringLiteral("_alert_hdl.._"));
    return names;
}

QStringList valarchAttributes()
{
    QStringList names = liveAttributes();
    names.removeAll(QStringLiteral("_alert_hdl.._multi_instance"));
    names.removeAll(QStringLiteral("_alert_hdl.._panel"));
    names.removeAll(QStringLiteral("_alert_hdl.._panel_param"));
    return names;
}

QString selectPart(const QStringList& attributes)
{
    return QStringLiteral("SELECT ALERT '") + attributes.join(QStringLiteral("', '")) + QStringLiteral("' ");
}

QList<QSharedPointer<ValueFilter>> valueFilters(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase)
{
    const SourceAndFilter filter = filterFromSets(log, setsJson, matchCase);
    // Both cases give an empty list, and first() must not be called on an empty list of rule sets.
    if (filter.isNull() || filter->m_ruleSets.isEmpty())
        return QList<QSharedPointer<ValueFilter>>();
    return filter->m_ruleSets.first().getFilters();
}

// For f('a b') > 2 the words are f and 2, the one literal is a b, and the outside text is f('') >
// 2.
QueryTextParts splitQueryText(const QString& text)
{
    QueryTextParts parts;
    QString word;
    const auto endWord = [&]() {
        if (!word.isEmpty())
            parts.words << word;
        word.clear();
    };
    int depth = 0;
    for (int position = 0; position < text.size(); ++position) {
        const QChar c = text.at(position);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            endWord();
            // A literal ends at the next quote of the same kind, so a double quote inside single
            // quotes is plain content.
            const int end = text.indexOf(c, position + 1);
            if (end < 0) {
                // The scan stops here: the open literal's text is stored nowhere, and the final
                // depth check is not reached.
                parts.closed = false;
                return parts;
            }
            parts.literals << text.mid(position + 1, end - position - 1);
            parts.outside += QString(2, c);
            position = end;
            continue;
        }
        parts.outside += c;
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(':')) {
            word += c;
            continue;
        }
        endWord();
        // The depth may dip below zero and recover, as in ")(", which ends at 0; the flag set at
        // the dip still marks it unbalanced.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            parts.balanced = false;
    }
    endWord();
    if (depth != 0)
        parts.balanced = false;
    return parts;
}

bool standsOutsideLiterals(const QueryTextParts& parts, const QString& filterText)
{
    static const QRegularExpression oneWord(QStringLiteral("^[\\w.:]+$"));
    if (filterText.isEmpty())
        return false;
    // Whole words are compared, so "ack" is not found in a text whose only similar word is
    // "ackable".
    if (oneWord.match(filterText).hasMatch())
        return parts.words.contains(filterText);
    return parts.outside.contains(filterText);
}
}
