#include "QueryBuilder.h"

#include "CharString.h"
#include "DpIdentification.h"
#include "DpIdentifier.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "QueryTextLexer.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace
{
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

// The words of the alert query language; a value equal to one of them would be
// read as that word.
const QSet<QString>& alertQueryWords()
{
    static const QSet<QString> words{
        QStringLiteral("alert"),   QStringLiteral("all"),  QStringLiteral("and"),      QStringLiteral("asc"),
        QStringLiteral("between"), QStringLiteral("by"),   QStringLiteral("desc"),     QStringLiteral("distinct"),
        QStringLiteral("false"),   QStringLiteral("first"), QStringLiteral("from"),    QStringLiteral("group"),
        QStringLiteral("having"),  QStringLiteral("in"),   QStringLiteral("is"),       QStringLiteral("last"),
        QStringLiteral("like"),    QStringLiteral("not"),  QStringLiteral("null"),     QStringLiteral("or"),
        QStringLiteral("order"),   QStringLiteral("remote"), QStringLiteral("select"), QStringLiteral("timerange"),
        QStringLiteral("true"),    QStringLiteral("where")};
    return words;
}

// The reserved words of Oracle SQL and its pseudo-columns: no unquoted name of a
// statement may be one of them (a schema or table named so is not read as a name).
const QSet<QString>& oracleReservedNames()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        static const char* const oracle[] = {
            // reserved words
            "access", "add", "all", "alter", "and", "any", "as", "asc", "audit", "between", "by", "char", "check",
            "cluster", "column", "column_value", "comment", "compress", "connect", "create", "current", "date",
            "decimal", "default", "delete", "desc", "distinct", "drop", "else", "exclusive", "exists", "file",
            "float", "for", "from", "grant", "group", "having", "identified", "immediate", "in", "increment", "index",
            "initial", "insert", "integer", "intersect", "into", "is", "level", "like", "lock", "long", "maxextents",
            "minus", "mlslabel", "mode", "modify", "nested_table_id", "noaudit", "nocompress", "not", "nowait",
            "null", "number", "of", "offline", "on", "online", "option", "or", "order", "pctfree", "prior", "public",
            "raw", "rename", "resource", "revoke", "row", "rowid", "rownum", "rows", "select", "session", "set",
            "share", "size", "smallint", "start", "successful", "synonym", "sysdate", "table", "then", "to",
            "trigger", "uid", "union", "unique", "update", "user", "validate", "values", "varchar", "varchar2",
            "view", "whenever", "where", "with",
            // pseudo-columns
            "connect_by_iscycle", "connect_by_isleaf", "currval", "nextval", "object_id", "object_value",
            "ora_rowscn", "xmldata", "versions_startscn", "versions_starttime", "versions_endscn",
            "versions_endtime", "versions_xid", "versions_operation"};
        for (const char* word : oracle)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Oracle's reserved words and pseudo-columns, the values of the session and the
// keywords that change a statement's structure: no value in SQL may be one of
// them, though a name may be one of the keywords that Oracle does not reserve.
const QSet<QString>& oracleWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set = oracleReservedNames();
        static const char* const oracle[] = {
            // the values of the session and an operator of hierarchical queries
            "connect_by_root", "systimestamp", "current_date", "current_timestamp", "localtimestamp", "dbtimezone",
            "sessiontimezone",
            // keywords that change the structure of a statement
            "case", "when", "end", "escape", "join", "inner", "outer", "left", "right", "full", "cross", "natural",
            "using", "over", "partition", "fetch", "offset", "nulls", "some", "except", "interval", "timestamp",
            "model", "pivot", "unpivot", "returning", "sample", "siblings", "nocycle", "keep", "within"};
        for (const char* word : oracle)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// The words that a value in SQL cannot be: Oracle's, and the words of the alert
// query language, which were never taken either.
const QSet<QString>& sqlWords()
{
    static const QSet<QString> words = alertQueryWords() + oracleWords();
    return words;
}

// Whether the word is one of the words, compared as a language may compare
// words: without regard to case, with case folded (the Kelvin sign U+212A is a
// k), and also without accents and compatibility forms (a ligature, a long s or a
// full-width letter is its plain letter).
bool isOneOfWords(const QString& word, const QSet<QString>& words)
{
    static const QRegularExpression marks(QStringLiteral("\\p{M}"));
    QString plain = word.normalized(QString::NormalizationForm_KD);
    plain.remove(marks);
    for (const QString& base : {word, plain}) {
        if (words.contains(base.toCaseFolded()) || words.contains(base.toUpper().toCaseFolded()) ||
            words.contains(base.toLower().toCaseFolded()))
            return true;
    }
    return false;
}

// Whether the word is a word of the language (isOneOfWords).
bool isLanguageWord(const QString& word, QueryBuilder::TemplateLanguage language)
{
    return isOneOfWords(word, language == QueryBuilder::SqlTemplate ? sqlWords() : alertQueryWords());
}

// Whether the token ends an operand, so that a sign behind it reads as a
// subtraction or addition: a name that is not a word of the language, a number,
// a literal, a bind variable, a closing parenthesis or a place marker.
bool endsOperand(const QString& text, const QueryTextLexer::Token& token, QueryBuilder::TemplateLanguage language)
{
    switch (token.kind) {
    case QueryTextLexer::Word:
        return !isLanguageWord(text.mid(token.start, token.end - token.start), language);
    case QueryTextLexer::Symbol:
        return text.at(token.start) == QLatin1Char(')');
    case QueryTextLexer::Blank:
    case QueryTextLexer::LineComment:
    case QueryTextLexer::BlockComment:
        return false;
    default:
        return true;
    }
}

// The index of the token that holds the position.
int tokenAt(const QVector<QueryTextLexer::Token>& tokens, int position)
{
    const auto found = std::upper_bound(tokens.begin(), tokens.end(), position,
                                        [](int at, const QueryTextLexer::Token& token) { return at < token.start; });
    return static_cast<int>(found - tokens.begin()) - 1;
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
    , m_rowsFetched(0)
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

bool QueryBuilder::isBareValue(const QString& text, TemplateLanguage language)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (number.match(text).hasMatch())
        return true;
    // In SQL a ':' would make a bind variable of the statement.
    static const QRegularExpression alertSeparators(QStringLiteral("[.:]"));
    static const QRegularExpression sqlSeparators(QStringLiteral("\\."));
    const bool sql = language == SqlTemplate;
    // A part starting with '_' could be a field (_SYS, _DP, _COMMENT, _ALIAS,
    // the config attributes); in the alert query language only the first part
    // must start with a letter, in SQL each part is a name of its own.
    const QStringList parts = text.split(sql ? sqlSeparators : alertSeparators);
    for (int index = 0; index < parts.size(); ++index) {
        const QString& part = parts.at(index);
        if (part.isEmpty() || part.at(0) == QLatin1Char('_') || ((index == 0 || sql) && !part.at(0).isLetter()))
            return false;
        for (const QChar c : part) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
                return false;
        }
        if (isLanguageWord(part, language))
            return false;
    }
    return true;
}

bool QueryBuilder::isOracleReservedName(const QString& word)
{
    return isOneOfWords(word, oracleReservedNames());
}

bool QueryBuilder::checkQueryText(const QString& text, QString& error)
{
    int depth = 0;
    for (const QueryTextLexer::Token& token : QueryTextLexer::tokenize(text, AlertQueryTemplate)) {
        if (token.kind == QueryTextLexer::SingleQuoted || token.kind == QueryTextLexer::DoubleQuoted) {
            for (int position = token.bodyStart; position < token.bodyEnd; ++position) {
                const QChar c = text.at(position);
                if (c.category() == QChar::Other_Control) {
                    error = QStringLiteral("query text refused: control character in the literal at position %1 of: %2")
                                .arg(token.start)
                                .arg(text);
                    return false;
                }
                if (c == QLatin1Char('\\') && token.kind == QueryTextLexer::DoubleQuoted) {
                    error = QStringLiteral("query text refused: backslash in the literal at position %1 of: %2")
                                .arg(token.start)
                                .arg(text);
                    return false;
                }
            }
            if (!token.closed) {
                error = QStringLiteral("query text refused: the literal at position %1 is not closed in: %2")
                            .arg(token.start)
                            .arg(text);
                return false;
            }
        } else if (token.kind == QueryTextLexer::Symbol) {
            const QChar c = text.at(token.start);
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') && --depth < 0) {
                error = QStringLiteral("query text refused: unbalanced ')' at position %1 of: %2")
                            .arg(token.start)
                            .arg(text);
                return false;
            }
        }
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
    const QVector<PlaceMarker> markers = findPlaceMarkers(text);
    // The lowest marker number takes the first argument, the next one the second.
    QList<int> numbers;
    QVector<QueryTextLexer::Span> markerSpans;
    for (const PlaceMarker& marker : markers) {
        if (!numbers.contains(marker.number))
            numbers.append(marker.number);
        markerSpans.append(QueryTextLexer::Span{marker.start, marker.length});
    }
    std::sort(numbers.begin(), numbers.end());
    const QVector<QueryTextLexer::Token> tokens = QueryTextLexer::tokenize(text, language, markerSpans);
    const QString outside = QStringLiteral("outside a quoted text only a number or a plain name can stand");
    const QString changes = QStringLiteral("it would change the template's text around it");

    // Each filled marker: where it stood, and where its argument stands in the result.
    struct Filling
    {
        int markerStart;
        int markerEnd;
        int valueStart;
        int valueEnd;
        // The argument stands as tokens of its own, not inside a literal or comment.
        bool plain;
        // The kind of the template's token where the marker stood.
        QueryTextLexer::TokenKind kind;
        const QString* argument;
    };
    QVector<Filling> fillings;
    QString result;
    int copied = 0;
    for (const PlaceMarker& marker : markers) {
        const int index = numbers.indexOf(marker.number);
        if (index >= arguments.size())
            continue;
        const QString& argument = arguments.at(index);
        const QueryTextLexer::Token& token = tokens.at(tokenAt(tokens, marker.start));
        const bool plain = token.kind == QueryTextLexer::PlaceMarker;
        // A marker that runs into the closing marks of a literal or comment (as
        // %1 in q'1...%1') would take them away.
        if (!plain && (marker.start < token.bodyStart || marker.start + marker.length > token.bodyEnd)) {
            error = refusal(name, argument, changes);
            return false;
        }
        QString value = argument;
        switch (token.kind) {
        case QueryTextLexer::SingleQuoted:
            if (sql) {
                value.replace(QLatin1Char('\''), QStringLiteral("''"));
                break;
            }
            Q_FALLTHROUGH();
        case QueryTextLexer::DoubleQuoted: {
            const QChar quote = token.kind == QueryTextLexer::SingleQuoted ? QLatin1Char('\'') : QLatin1Char('"');
            if (sql && argument.contains(quote)) {
                // Oracle has no escape inside a quoted name.
                error = refusal(name, argument, QStringLiteral("a quoted name cannot hold a double quote"));
                return false;
            }
            if (!sql && !isQuotableText(argument, quote)) {
                error = refusal(name, argument,
                                QStringLiteral("a quoted text cannot hold its quote character (%1), a backslash "
                                               "or a control character")
                                    .arg(quote));
                return false;
            }
            break;
        }
        case QueryTextLexer::QQuoted: {
            const QChar closing = token.closing;
            if (argument.contains(closing)) {
                error = refusal(name, argument,
                                QStringLiteral("it holds the character %1 that closes the quoted text").arg(closing));
                return false;
            }
            break;
        }
        case QueryTextLexer::PlaceMarker:
        case QueryTextLexer::LineComment:
        case QueryTextLexer::BlockComment:
            if (!argument.isEmpty() && !isBareValue(argument, language)) {
                error = refusal(name, argument, outside);
                return false;
            }
            break;
        default:
            error = refusal(name, argument, changes);
            return false;
        }
        result += text.midRef(copied, marker.start - copied);
        fillings.append(Filling{marker.start, marker.start + marker.length, result.size(), result.size() + value.size(),
                                plain, token.kind, &argument});
        result += value;
        copied = marker.start + marker.length;
    }
    result += text.midRef(copied);

    // The filled text must read as the template: its tokens away from the
    // arguments where the template's stood, of the same kind, literals and
    // comments with the same boundaries; the arguments outside literals as tokens
    // of their own.
    const auto shifted = [&fillings](int position) {
        int shift = 0;
        for (const Filling& filling : fillings) {
            if (filling.markerEnd > position)
                break;
            shift += (filling.valueEnd - filling.valueStart) - (filling.markerEnd - filling.markerStart);
        }
        return position + shift;
    };
    const auto sameToken = [](const QueryTextLexer::Token& a, const QueryTextLexer::Token& b) {
        return a.kind == b.kind && a.start == b.start && a.end == b.end && a.closed == b.closed;
    };
    QVector<QueryTextLexer::Token> expected;
    for (const QueryTextLexer::Token& token : tokens) {
        if (token.kind == QueryTextLexer::Blank)
            continue;
        if (token.kind == QueryTextLexer::PlaceMarker) {
            const bool filledHere = std::any_of(fillings.begin(), fillings.end(), [&token](const Filling& filling) {
                return filling.markerStart == token.start;
            });
            if (filledHere)
                continue;
        }
        QueryTextLexer::Token moved = token;
        moved.start = shifted(token.start);
        moved.end = shifted(token.end);
        expected.append(moved);
    }
    // The markers of the filled text as anyone reading it later finds them: a
    // marker left must not have become another one (%2 and 1 read as %21).
    QVector<QueryTextLexer::Span> markersLeft;
    for (const PlaceMarker& marker : findPlaceMarkers(result))
        markersLeft.append(QueryTextLexer::Span{marker.start, marker.length});
    const QVector<QueryTextLexer::Token> filledTokens = QueryTextLexer::tokenize(result, language, markersLeft);
    const auto insideArgument = [&fillings](const QueryTextLexer::Token& token) {
        return std::any_of(fillings.begin(), fillings.end(), [&token](const Filling& filling) {
            return filling.plain && token.start >= filling.valueStart && token.end <= filling.valueEnd;
        });
    };
    // The argument next to the tokens at [start, end) of the result, to be named
    // when they differ from the template's.
    const auto blame = [&fillings](int start, int end) {
        const Filling* found = fillings.isEmpty() ? nullptr : &fillings.first();
        for (const Filling& filling : fillings) {
            if (filling.valueStart <= end && filling.valueEnd >= start)
                return *filling.argument;
            if (filling.valueStart <= start)
                found = &filling;
        }
        return found ? *found->argument : QString();
    };
    int next = 0;
    for (const QueryTextLexer::Token& token : filledTokens) {
        if (token.kind == QueryTextLexer::Blank || insideArgument(token))
            continue;
        if (next >= expected.size() || !sameToken(token, expected.at(next))) {
            error = refusal(name, blame(token.start, token.end), changes);
            return false;
        }
        ++next;
    }
    if (next < expected.size()) {
        error = refusal(name, blame(expected.at(next).start, expected.at(next).end), changes);
        return false;
    }
    // In SQL a sign behind an operand would subtract or add instead of signing.
    if (sql) {
        for (const Filling& filling : fillings) {
            if (!filling.plain || filling.valueStart == filling.valueEnd)
                continue;
            const QChar first = result.at(filling.valueStart);
            if (first != QLatin1Char('-') && first != QLatin1Char('+'))
                continue;
            int before = tokenAt(filledTokens, filling.valueStart) - 1;
            while (before >= 0 && (filledTokens.at(before).kind == QueryTextLexer::Blank ||
                                   filledTokens.at(before).kind == QueryTextLexer::LineComment ||
                                   filledTokens.at(before).kind == QueryTextLexer::BlockComment))
                --before;
            if (before >= 0 && endsOperand(result, filledTokens.at(before), language)) {
                error = refusal(name, *filling.argument, changes);
                return false;
            }
        }
    }
    // Nothing in code leaves an operator without its operand, unless the filled
    // template holds no condition at all and so gives none. In SQL a quoted name
    // of no characters is no name.
    for (const Filling& filling : fillings) {
        if (filling.valueStart != filling.valueEnd)
            continue;
        if (filling.plain && !QueryTextLexer::holdsNoCode(result, language)) {
            error = refusal(name, *filling.argument,
                            QStringLiteral("an empty parameter can stand only where the filled template then holds "
                                           "no condition"));
            return false;
        }
        if (sql && filling.kind == QueryTextLexer::DoubleQuoted) {
            const QueryTextLexer::Token& quoted = filledTokens.at(tokenAt(filledTokens, filling.valueStart));
            if (quoted.bodyStart == quoted.bodyEnd) {
                error = refusal(name, *filling.argument, QStringLiteral("a quoted name cannot be empty"));
                return false;
            }
        }
    }
    // Nor may the template itself hold one (ah."" > %1): the database would
    // refuse the statement.
    if (sql) {
        for (const QueryTextLexer::Token& token : filledTokens) {
            if (token.kind == QueryTextLexer::DoubleQuoted && token.closed && token.bodyStart == token.bodyEnd) {
                error = QStringLiteral("query filter template %1 refused: a quoted name cannot be empty").arg(name);
                return false;
            }
        }
    }
    filled = result;
    if (unfilled)
        *unfilled = qMax(0, numbers.size() - arguments.size());
    return true;
}
