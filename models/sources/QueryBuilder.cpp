#include "QueryBuilder.h"

#include "CharString.h"
#include "DpIdentification.h"
#include "DpIdentifier.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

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
    QString text = m_queryFilter.value(key);
    if (text.isEmpty())
        return text;
    for (const QString& argument : getQueryFilterParams(key))
        text = text.arg(argument);
    return text;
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
