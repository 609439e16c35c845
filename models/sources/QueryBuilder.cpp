#include "QueryBuilder.h"

#include "CharString.h"
#include "DpIdentification.h"
#include "DpIdentifier.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace
{
// Where a character of a query text stands. Literals of the alert query language
// run to the next quote character of their kind; SQL doubles the quote inside a
// literal or a quoted name, knows q-quoted literals (q'[...]', q'!...!') and two
// kinds of comment.
enum TextContext
{
    Plain,
    SingleQuoted,
    DoubleQuoted,
    LineComment,
    BlockComment,
    // A q-quoted literal; its closing character is kept beside.
    QQuoted
};

bool isSqlNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Whether a q-quoted literal starts at the position: q or Q (alone, or after n or
// N) before a quote and its opening character.
bool startsQQuote(const QString& text, int at)
{
    const QChar c = text.at(at);
    if ((c != QLatin1Char('q') && c != QLatin1Char('Q')) || at + 2 >= text.size() || text.at(at + 1) != QLatin1Char('\''))
        return false;
    int before = at - 1;
    if (before >= 0 && (text.at(before) == QLatin1Char('n') || text.at(before) == QLatin1Char('N')))
        --before;
    return before < 0 || !isSqlNameCharacter(text.at(before));
}

QChar closingOfQQuote(QChar opening)
{
    switch (opening.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '(': return QLatin1Char(')');
    case '<': return QLatin1Char('>');
    default: return opening;
    }
}

// The context of every character of the text, and for q-quoted characters their
// closing character. A pair that opens or closes something (a doubled quote, the
// two characters of a comment mark) belongs to the context it starts from.
void scanContexts(const QString& text, QueryBuilder::TemplateLanguage language, QVector<TextContext>& contexts,
                  QVector<QChar>& closings)
{
    const bool sql = language == QueryBuilder::SqlTemplate;
    contexts.resize(text.size());
    closings.resize(text.size());
    TextContext context = Plain;
    QChar closing;
    for (int at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        const QChar next = at + 1 < text.size() ? text.at(at + 1) : QChar();
        contexts[at] = context;
        closings[at] = closing;
        int taken = 0;
        switch (context) {
        case Plain:
            if (c == QLatin1Char('\'')) {
                context = SingleQuoted;
            } else if (c == QLatin1Char('"')) {
                context = DoubleQuoted;
            } else if (sql && c == QLatin1Char('-') && next == QLatin1Char('-')) {
                context = LineComment;
                taken = 1;
            } else if (sql && c == QLatin1Char('/') && next == QLatin1Char('*')) {
                context = BlockComment;
                taken = 1;
            } else if (sql && startsQQuote(text, at)) {
                context = QQuoted;
                closing = closingOfQQuote(text.at(at + 2));
                taken = 2;
            }
            break;
        case SingleQuoted:
        case DoubleQuoted: {
            const QChar quote = context == SingleQuoted ? QLatin1Char('\'') : QLatin1Char('"');
            if (c == quote) {
                if (sql && next == quote)
                    taken = 1;
                else
                    context = Plain;
            }
            break;
        }
        case LineComment:
            if (c == QLatin1Char('\n'))
                context = Plain;
            break;
        case BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                context = Plain;
                taken = 1;
            }
            break;
        case QQuoted:
            if (c == closing && next == QLatin1Char('\'')) {
                context = Plain;
                closing = QChar();
                taken = 1;
            }
            break;
        }
        for (; taken > 0 && at + 1 < text.size(); --taken) {
            ++at;
            contexts[at] = contexts[at - 1];
            closings[at] = closings[at - 1];
        }
    }
}

// One place marker %n or %Ln of a template, found as QString::arg finds them.
struct PlaceMarker
{
    int start;
    int length;
    int number;
};

QVector<PlaceMarker> findPlaceMarkers(const QString& text)
{
    QVector<PlaceMarker> markers;
    int at = 0;
    while (at < text.size()) {
        if (text.at(at) != QLatin1Char('%')) {
            ++at;
            continue;
        }
        int end = at + 1;
        if (end < text.size() && text.at(end) == QLatin1Char('L'))
            ++end;
        if (end >= text.size() || text.at(end).digitValue() < 0) {
            at = end;
            continue;
        }
        int number = text.at(end++).digitValue();
        if (end < text.size() && text.at(end).digitValue() >= 0)
            number = number * 10 + text.at(end++).digitValue();
        markers.append(PlaceMarker{at, end - at, number});
        at = end;
    }
    return markers;
}

QString refusal(const QString& name, const QString& argument, const QString& reason)
{
    return QStringLiteral("query filter parameter '%1' refused for template %2: %3").arg(argument, name, reason);
}
}

QueryBuilder::QueryBuilder(const AlarmSourceConfiguration& configuration, const QueryFilterParams& params,
                           Constants::SourceMode mode)
    : AlarmSourceConfiguration(configuration)
    , m_sourceMode(mode)
    , m_queryFilterParams(params)
    , m_clientLimit(0)
    , m_queryFilterCount(0)
    , m_delayedPostFiltering(false)
    , m_rowsRead(0)
    , m_running(false)
    , m_abort(false)
    , m_finished(false)
    , m_failed(false)
    , m_queryId(0)
{
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "[QueryBuilder::QueryBuilder] this "
        << QStringLiteral("%1").arg(reinterpret_cast<quintptr>(this), 16, 16, QLatin1Char('0'));
}

QueryBuilder::~QueryBuilder() = default;

void QueryBuilder::setQueryFilterParams(const QString& key, const QStringList& params)
{
    m_queryFilterParams.insert(key, params);
}

QStringList QueryBuilder::getQueryFilterParams(const QString& key) const
{
    return m_queryFilterParams.value(key);
}

bool QueryBuilder::prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings)
{
    Q_UNUSED(filter)
    Q_UNUSED(system)
    warnings.clear();
    m_queryFilterCount = 0;
    QMutexLocker locker(&m_queueMutex);
    m_queryText.clear();
    m_bindParams.clear();
    m_running = false;
    m_abort = false;
    m_finished = false;
    m_failed = false;
    m_batchQueue.clear();
    return true;
}

QMap<QString, QVariant> QueryBuilder::getBindParams() const
{
    return m_bindParams;
}

int QueryBuilder::getQueueSize()
{
    QMutexLocker locker(&m_queueMutex);
    return m_batchQueue.size();
}

void QueryBuilder::addToQueue(const QList<QSharedPointer<AlarmInstance>>& batch)
{
    QMutexLocker locker(&m_queueMutex);
    if (m_abort) {
        m_batchQueue.clear();
        return;
    }
    m_batchQueue.append(batch);
}

QList<QSharedPointer<AlarmInstance>> QueryBuilder::takeFromQueue()
{
    QMutexLocker locker(&m_queueMutex);
    if (m_batchQueue.isEmpty())
        return QList<QSharedPointer<AlarmInstance>>();
    return m_batchQueue.takeFirst();
}

QMap<QString, QStringList> QueryBuilder::findSystemsForDps(const QStringList& dpNames) const
{
    QMap<QString, QStringList> result;
    DpIdentification* identification = Manager::dpIdentificationPtr();
    for (const QString& name : dpNames) {
        DpIdentifier id;
        if (!Manager::getId(CharString(name.toLatin1().constData()), id)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "unknown DP name: " << name;
            continue;
        }
        CharString systemName;
        if (identification->getSystemName(id.getSystem(), systemName) != 0) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "unknown system ID " << id.getSystem() << " for DP name: " << name;
            continue;
        }
        CharString pureName;
        if (identification->getDpName(id.getDp(), pureName, id.getSystem()) != 0) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "failed to find 'pure' DP name for input DP name: " << name;
            continue;
        }
        QStringList& names = result[systemName.toQString()];
        const QString dpName = pureName.toQString();
        if (!names.contains(dpName))
            names.append(dpName);
    }
    return result;
}

QString QueryBuilder::fillQueryFilterTemplate(const QString& key) const
{
    const QString text = m_queryFilter.value(key);
    if (text.isEmpty())
        return text;
    QString filled;
    QString error;
    if (!fillQueryTemplate(key, text, getQueryFilterParams(key), templateLanguage(key), filled, error))
        return QString();
    return filled;
}

bool QueryBuilder::checkQueryFilterTemplates(const QStringList& keys)
{
    for (const QString& key : keys) {
        const QString text = m_queryFilter.value(key);
        if (text.isEmpty())
            continue;
        QString filled;
        QString error;
        if (!fillQueryTemplate(key, text, getQueryFilterParams(key), templateLanguage(key), filled, error)) {
            m_errorText = error;
            MSG_LOG(this, MsgLoggerEnums::Warning) << m_errorText;
            return false;
        }
    }
    return true;
}

QueryBuilder::TemplateLanguage QueryBuilder::templateLanguage(const QString& key)
{
    return key == oracleWhereElements() || key == oracleWhereAlerts() ? SqlTemplate : AlertQueryTemplate;
}

QString QueryBuilder::makeFromClause() const
{
    static const QString defaultFrom = QStringLiteral("FROM '*'");
    // The test is made on the template before filling.
    if (m_queryFilter.value(onlineFrom()).isEmpty())
        return defaultFrom;
    return fillQueryFilterTemplate(onlineFrom());
}

QString QueryBuilder::makeSelectText(const QList<AlarmProp>& props, const QString& fromClause)
{
    QStringList attributes;
    for (const AlarmProp& prop : props)
        attributes << prop.m_alertAttribute;
    return QStringLiteral("SELECT ALERT '%1' %2 ").arg(attributes.join(QStringLiteral("', '"))).arg(fromClause);
}

QString QueryBuilder::makeDpCondition(const QStringList& dpNames)
{
    static const QString dpPattern = QStringLiteral("\"%1\"");
    static const QString dpCondition = QStringLiteral(" (_DP IN (%1)) ");
    QStringList quoted;
    for (const QString& name : dpNames)
        quoted << dpPattern.arg(name);
    return dpCondition.arg(quoted.join(QLatin1Char(',')));
}

bool QueryBuilder::checkDpNames(const QStringList& dpNames)
{
    for (const QString& name : dpNames) {
        if (!isQuotableText(name, QLatin1Char('"'))) {
            m_errorText = QStringLiteral("data point name '%1' refused for query: it holds a double quote, "
                                         "a backslash or a control character")
                              .arg(name);
            MSG_LOG(this, MsgLoggerEnums::Warning) << m_errorText;
            return false;
        }
    }
    return true;
}

bool QueryBuilder::setQueryText(const QString& text)
{
    QString error;
    if (!checkQueryText(text, error)) {
        m_queryText.clear();
        m_errorText = error;
        MSG_LOG(this, MsgLoggerEnums::Critical) << m_errorText;
        return false;
    }
    m_queryText = text;
    m_errorText.clear();
    return true;
}

bool QueryBuilder::isQuotableText(const QString& text, QChar quote)
{
    for (const QChar c : text) {
        if (c == quote || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool QueryBuilder::isBareValue(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (number.match(text).hasMatch())
        return true;
    // The words of the alert query language; a value equal to one of them, in
    // any case, would be read as that word.
    static const QSet<QString> words{
        QStringLiteral("ALERT"), QStringLiteral("ALL"),       QStringLiteral("AND"),    QStringLiteral("ASC"),
        QStringLiteral("BETWEEN"), QStringLiteral("BY"),      QStringLiteral("DESC"),   QStringLiteral("DISTINCT"),
        QStringLiteral("FALSE"), QStringLiteral("FIRST"),     QStringLiteral("FROM"),   QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("IN"),       QStringLiteral("IS"),     QStringLiteral("LAST"),
        QStringLiteral("LIKE"), QStringLiteral("NOT"),        QStringLiteral("NULL"),   QStringLiteral("OR"),
        QStringLiteral("ORDER"), QStringLiteral("REMOTE"),    QStringLiteral("SELECT"), QStringLiteral("TIMERANGE"),
        QStringLiteral("TRUE"), QStringLiteral("WHERE")};
    // A part starting with '_' could be a field (_SYS, _DP, _COMMENT, _ALIAS,
    // the config attributes); only the first part must start with a letter.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[.:]")));
    for (int index = 0; index < parts.size(); ++index) {
        const QString& part = parts.at(index);
        if (part.isEmpty() || part.at(0) == QLatin1Char('_') || (index == 0 && !part.at(0).isLetter()))
            return false;
        for (const QChar c : part) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
                return false;
        }
        if (words.contains(part.toUpper()))
            return false;
    }
    return true;
}

bool QueryBuilder::checkQueryText(const QString& text, QString& error)
{
    QChar openQuote;
    int literalStart = -1;
    int depth = 0;
    for (int position = 0; position < text.size(); ++position) {
        const QChar c = text.at(position);
        if (literalStart >= 0) {
            if (c == openQuote) {
                literalStart = -1;
            } else if (c.category() == QChar::Other_Control) {
                error = QStringLiteral("query text refused: control character in the literal at position %1 of: %2")
                            .arg(literalStart)
                            .arg(text);
                return false;
            } else if (c == QLatin1Char('\\') && openQuote == QLatin1Char('"')) {
                error = QStringLiteral("query text refused: backslash in the literal at position %1 of: %2")
                            .arg(literalStart)
                            .arg(text);
                return false;
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            openQuote = c;
            literalStart = position;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth < 0) {
            error = QStringLiteral("query text refused: unbalanced ')' at position %1 of: %2").arg(position).arg(text);
            return false;
        }
    }
    if (literalStart >= 0) {
        error = QStringLiteral("query text refused: the literal at position %1 is not closed in: %2")
                    .arg(literalStart)
                    .arg(text);
        return false;
    }
    if (depth != 0) {
        error = QStringLiteral("query text refused: %1 unclosed '(' in: %2").arg(depth).arg(text);
        return false;
    }
    return true;
}

bool QueryBuilder::fillQueryTemplate(const QString& name, const QString& text, const QStringList& arguments,
                                     TemplateLanguage language, QString& filled, QString& error, int* unfilled)
{
    const bool sql = language == SqlTemplate;
    QVector<TextContext> contexts;
    QVector<QChar> closings;
    scanContexts(text, language, contexts, closings);
    const QVector<PlaceMarker> markers = findPlaceMarkers(text);
    // The lowest marker number takes the first argument, the next one the second.
    QList<int> numbers;
    for (const PlaceMarker& marker : markers) {
        if (!numbers.contains(marker.number))
            numbers.append(marker.number);
    }
    std::sort(numbers.begin(), numbers.end());

    QString result;
    // Where each character of the template went, to see that no argument changed
    // what the template's own characters are (a literal, a comment or plain text).
    QVector<int> copiedTo(text.size(), -1);
    // The span of each inserted argument and the context its marker stands in.
    struct Inserted
    {
        int start;
        int end;
        TextContext context;
        const QString* argument;
    };
    QVector<Inserted> inserted;
    int copied = 0;
    const auto copyUpTo = [&](int end) {
        for (; copied < end; ++copied) {
            copiedTo[copied] = result.size();
            result.append(text.at(copied));
        }
    };
    for (const PlaceMarker& marker : markers) {
        const int index = numbers.indexOf(marker.number);
        if (index >= arguments.size())
            continue;
        const QString& argument = arguments.at(index);
        const TextContext context = contexts.at(marker.start);
        QString value = argument;
        switch (context) {
        case SingleQuoted:
        case DoubleQuoted: {
            const QChar quote = context == SingleQuoted ? QLatin1Char('\'') : QLatin1Char('"');
            if (sql) {
                value.replace(quote, QString(2, quote));
            } else if (!isQuotableText(argument, quote)) {
                error = refusal(name, argument,
                                QStringLiteral("a quoted text cannot hold its quote character (%1), a backslash "
                                               "or a control character")
                                    .arg(quote));
                return false;
            }
            break;
        }
        case QQuoted:
            if (argument.contains(closings.at(marker.start))) {
                error = refusal(name, argument,
                                QStringLiteral("it holds the character %1 that closes the quoted text")
                                    .arg(closings.at(marker.start)));
                return false;
            }
            break;
        case Plain:
        case LineComment:
        case BlockComment:
            if (!argument.isEmpty() && !isBareValue(argument)) {
                error = refusal(name, argument,
                                QStringLiteral("outside a quoted text only a number or a plain name can stand"));
                return false;
            }
            break;
        }
        copyUpTo(marker.start);
        inserted.append(Inserted{result.size(), result.size() + value.size(), context, &argument});
        result.append(value);
        copied = marker.start + marker.length;
    }
    copyUpTo(text.size());

    // An argument that passed the checks above can still join the characters
    // around it into something else, such as a comment mark out of "-" and "-1".
    QVector<TextContext> resultContexts;
    QVector<QChar> resultClosings;
    scanContexts(result, language, resultContexts, resultClosings);
    const QString* changed = nullptr;
    for (const Inserted& span : inserted) {
        for (int at = span.start; at < span.end && !changed; ++at) {
            if (resultContexts.at(at) != span.context)
                changed = span.argument;
        }
    }
    for (int at = 0; at < text.size() && !changed; ++at) {
        if (copiedTo.at(at) < 0 || resultContexts.at(copiedTo.at(at)) == contexts.at(at))
            continue;
        // Blame the argument inserted last before that character.
        for (const Inserted& span : inserted) {
            if (span.start <= copiedTo.at(at))
                changed = span.argument;
        }
        if (!changed && !inserted.isEmpty())
            changed = inserted.first().argument;
    }
    if (changed) {
        error = refusal(name, *changed, QStringLiteral("it would change the template's text around it"));
        return false;
    }
    filled = result;
    if (unfilled)
        *unfilled = qMax(0, numbers.size() - arguments.size());
    return true;
}
