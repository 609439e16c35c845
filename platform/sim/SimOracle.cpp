/*
 * Plays the server side of the archive: it checks logins, records each prepared statement and
 * answers executions from a queue of scripted results or, with history serving switched on, from
 * the simulated alerts. prepareStatement gives a statement its number, and executeStatement uses
 * that number to store the bind values, to check the text for refused collations and to apply a
 * row limit. Counters of connections, calls and breaks and the list of statements let a test see
 * what happened. One mutex guards this state, and it is released before the alert history is read.
 */
#include "SimOracle.h"

#include "SimState.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace
{
// The columns of the archive's tables that hold no characters: numbers and time
// stamps. The server knows every column's type; the statements name them after an
// alias ("ah.prio").
const QSet<QString>& nonCharacterColumns()
{
    // Entries are lower case because collationRefusal lowers a name before it looks it up here.
    static const QSet<QString> columns{
        // alerthistory
        QStringLiteral("element_id"), QStringLiteral("ts"), QStringLiteral("detail"), QStringLiteral("value_number"),
        QStringLiteral("value_timestamp"), QStringLiteral("dest"), QStringLiteral("direction"),
        QStringLiteral("partner"), QStringLiteral("partn_idx"), QStringLiteral("ack_state"), QStringLiteral("ack_time"),
        QStringLiteral("prio"),
        // elements_all, dpt and systems
        QStringLiteral("sys_id"), QStringLiteral("type_"), QStringLiteral("valid_since"), QStringLiteral("valid_till"),
        QStringLiteral("dpt_id")};
    return columns;
}

// The text with its literals blanked, so that nothing within them is read as code.
QString withoutLiterals(const QString& text)
{
    QString code = text;
    bool inLiteral = false;
    for (int i = 0; i < code.size(); ++i) {
        // A doubled quote inside a literal closes and reopens it at once: in 'it''s' the flag
        // flips at each quote, so the s is still blanked.
        if (code.at(i) == QLatin1Char('\'')) {
            inLiteral = !inLiteral;
            continue;
        }
        if (inLiteral)
            code[i] = QLatin1Char(' ');
    }
    return code;
}

// What the server answers for a collation on an expression that holds no
// characters (a column of numbers or times, a number, a conversion to either);
// empty when every collation stands on characters.
QString collationRefusal(const QString& text)
{
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Anchored at the end, so it takes the word or number right before COLLATE; a literal ends in
    // a quote and gives no match, which leaves it accepted.
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_$#.]*|[0-9][0-9.]*)\\s*$"));
    static const QRegularExpression conversion(QStringLiteral("(^|\\.)(TO_NUMBER|TO_TIMESTAMP|TO_DATE)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString code = withoutLiterals(text);
    QRegularExpressionMatchIterator found = collate.globalMatch(code);
    while (found.hasNext()) {
        QString before = code.left(found.next().capturedStart()).trimmed();
        // A call: the function's name decides what it gives.
        bool call = false;
        if (before.endsWith(QLatin1Char(')'))) {
            int depth = 0;
            int open = before.size() - 1;
            // Goes back to the bracket that opens the call: for TO_NUMBER(f(x)) the depth runs 1,
            // 2, 1, 0 and the text left is TO_NUMBER.
            for (; open >= 0; --open) {
                if (before.at(open) == QLatin1Char(')'))
                    ++depth;
                else if (before.at(open) == QLatin1Char('(') && --depth == 0)
                    break;
            }
            before = before.left(qMax(0, open));
            call = true;
        }
        const QRegularExpressionMatch operand = name.match(before);
        if (!operand.hasMatch())
            continue;
        const QString word = operand.captured(1);
        // Drops the alias, so ah.prio is looked up as prio; a number such as 1.5 is recognised by
        // its first digit instead.
        const QString column = word.section(QLatin1Char('.'), -1).toLower();
        const bool refused = call ? conversion.match(word).hasMatch()
                                  : (word.at(0).isDigit() || nonCharacterColumns().contains(column));
        if (refused)
            return QStringLiteral("COLLATE on %1, which holds no character data").arg(word);
    }
    return QString();
}

// The rows that "rownum <= :name" lets through, the bound value of the name.
void applyRowLimit(const QString& text, const QMap<QString, QVariant>& binds, sim::OracleResult& result)
{
    static const QRegularExpression rowLimit(QStringLiteral("\\brownum\\s*<=\\s*(:[A-Za-z0-9_]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The limit is searched with the literals blanked, and the captured name keeps its colon
    // because the bind values are keyed with it. A name without a bound value sets no limit.
    const QRegularExpressionMatch limit = rowLimit.match(withoutLiterals(text));
    if (!limit.hasMatch() || !binds.contains(limit.captured(1)))
        return;
    // A value that is negative or no number gives 0 and so no rows; 10 on a result of 25 rows
    // keeps the first 10.
    const int rows = qMax(0, binds.value(limit.captured(1)).toInt());
    if (result.rows.size() > rows)
        result.rows = result.rows.mid(0, rows);
}

// A LIKE pattern with "\\" as its escape character, as an expression that matches the whole text.
QRegularExpression likeExpression(const QString& pattern)
{
    QString expression;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // An escaped character stands for itself, so a\_b% becomes a_b.* and matches a_b1 but not
        // axb. A backslash at the very end has nothing to escape and is taken literally.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size())
            expression += QRegularExpression::escape(QString(pattern.at(++i)));
        else if (c == QLatin1Char('%'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(expression),
                              QRegularExpression::DotMatchesEverythingOption);
}

// The packed element identifier as the archive selects it: system in bits 0-7 (its
// high part in bits 56-63), element in bits 8-23, data point in bits 24-55.
QString packedElementId(const DpIdentifier& id)
{
    // System 1, data point 2 and element 3 give 1 + 3 * 256 + 2 * 16777216 = 33555201.
    const quint64 system = id.getSystem();
    const quint64 packed = (system & 0xFFu) | (quint64(id.getElement()) << 8) | (quint64(id.getDp()) << 24) |
                           ((system >> 8) << 56);
    // Printed as a signed number: a system number with bit 15 set reaches bit 63 and gives a
    // negative text.
    return QString::number(static_cast<qlonglong>(packed));
}

// The alert history as the archive answers a statement: the halves of the elements
// whose names match one of its name patterns, in its time range, oldest first.
sim::OracleResult historyAnswer(const QMap<QString, QVariant>& binds)
{
    static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
    sim::OracleResult result;
    QDateTime from = QDateTime::fromString(binds.value(QStringLiteral(":tStart")).toString(), format);
    QDateTime to = QDateTime::fromString(binds.value(QStringLiteral(":tEnd")).toString(), format);
    // The bound texts carry no zone, so the parsed values are only relabelled as UTC; converting
    // them would shift the range by the local offset.
    from.setTimeSpec(Qt::UTC);
    to.setTimeSpec(Qt::UTC);
    QList<QRegularExpression> names;
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind) {
        // The prefix test admits numbered binds such as :dpName1 and :dpName2, each adding one
        // pattern.
        if (bind.key().startsWith(QLatin1String(":sysName")) || bind.key().startsWith(QLatin1String(":dpName")))
            names << likeExpression(bind.value().toString());
    }
    // A missing or unreadable time, or no pattern at all, gives an empty result and no error.
    if (!from.isValid() || !to.isValid() || names.isEmpty())
        return result;
    QList<SimAlert> history = sim::alertHistory();
    std::stable_sort(history.begin(), history.end(), [](const SimAlert& a, const SimAlert& b) {
        return a.time < b.time || (a.time == b.time && a.index < b.index);
    });
    for (const SimAlert& alert : history) {
        const QDateTime time = alert.time.toUTC();
        // The range includes its start and excludes its end, so ranges that follow each other
        // never give an alert twice.
        if (time < from || time >= to)
            continue;
        const DpIdentifier id = sim::id(alert.dpe);
        QString system;
        QString typeName;
        if (id.isNull() || !SimState::instance().systemName(id.getSystem(), system))
            continue;
        SimState::instance().typeName(id.getDpType(), typeName);
        // Puts the system name in front whether or not the alert's name has one, because the
        // patterns are matched against system and element together.
        const QString element = system + QLatin1Char(':') + alert.dpe.section(QLatin1Char(':'), -1);
        if (std::none_of(names.begin(), names.end(),
                         [&element](const QRegularExpression& name) { return name.match(element).hasMatch(); }))
            continue;
        const QVariantMap& attributes = alert.attributes;
        const QDateTime partner = attributes.value(QStringLiteral("_partner")).toDateTime();
        const QDateTime ackTime = attributes.value(QStringLiteral("_ack_time")).toDateTime();
        QVariantList row;
        for (int column = 0; column < 26; ++column)
            row << QVariant();
        row[0] = time.toString(format);
        row[1] = alert.index;
        row[2] = element;
        row[3] = typeName;
        row[4] = packedElementId(id);
        row[5] = 0;
        row[6] = int(id.getDpType());
        row[8] = 0x70000;
        row[9] = QStringLiteral("1.5");
        row[12] = 1;
        row[13] = attributes.value(QStringLiteral("_direction")).toBool() ? 1 : 0;
        // A partner time at or before the start of the epoch counts as none and leaves the cell
        // null.
        if (partner.isValid() && partner.toSecsSinceEpoch() > 0)
            row[14] = partner.toUTC().toString(format);
        row[15] = attributes.value(QStringLiteral("_partn_idx")).toInt();
        row[17] = attributes.value(QStringLiteral("_ack_state")).toInt();
        if (ackTime.isValid())
            row[18] = ackTime.toUTC().toString(format);
        row[19] = attributes.value(QStringLiteral("_prior")).toInt();
        // The text comes with its single quotes, so high is given as 'high'.
        row[20] = QStringLiteral("'%1'").arg(attributes.value(QStringLiteral("_text")).toString());
        result.rows << row;
    }
    return result;
}
}

SimOracle& SimOracle::instance()
{
    static SimOracle oracle;
    return oracle;
}

void SimOracle::reset()
{
    QMutexLocker locker(&m_mutex);
    m_userName.clear();
    m_password.clear();
    m_results.clear();
    m_historyAnswers = false;
    m_openFailure.clear();
    m_prepareFailure.clear();
    m_statements.clear();
    m_breaks = 0;
    m_interrupted = 0;
    m_holdCloses = false;
    // Closings held at this moment go on, each taking itself off the waiting count.
    m_closesReleased.wakeAll();
    // Connections still open and calls in progress stay counted until they end.
}

// An empty user name switches the check off: openConnection then accepts any login.
void SimOracle::setAccount(const QString& userName, const QString& password)
{
    QMutexLocker locker(&m_mutex);
    m_userName = userName;
    m_password = password;
}

// Results are used in the order added, one per execution, even when the statement is then refused
// for its collation.
void SimOracle::addResult(const sim::OracleResult& result)
{
    QMutexLocker locker(&m_mutex);
    m_results.append(result);
}

void SimOracle::serveHistory(bool on)
{
    QMutexLocker locker(&m_mutex);
    m_historyAnswers = on;
}

// The next open fails with this text whatever the account, and uses the text up; an empty text
// cancels the fault.
void SimOracle::failNextOpen(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    m_openFailure = text;
}

void SimOracle::failNextPrepare(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    m_prepareFailure = text;
}

// The connection is counted only on success, so closeConnection belongs to a successful open
// alone.
bool SimOracle::openConnection(const QString& userName, const QString& password, QString& error)
{
    QMutexLocker locker(&m_mutex);
    if (!m_openFailure.isEmpty()) {
        error = m_openFailure;
        m_openFailure.clear();
        return false;
    }
    if (!m_userName.isEmpty() && (userName != m_userName || password != m_password)) {
        error = QStringLiteral("ORA-01017: invalid username/password; logon denied");
        return false;
    }
    ++m_openConnections;
    return true;
}

// Waiting releases the mutex, so other threads go on using the simulation. The condition is
// checked again after each wake, because closings may be held anew before this thread runs.
void SimOracle::closeConnection()
{
    QMutexLocker locker(&m_mutex);
    while (m_holdCloses) {
        ++m_closesWaiting;
        m_closesReleased.wait(&m_mutex);
        --m_closesWaiting;
    }
    --m_openConnections;
}

void SimOracle::holdCloses(bool hold)
{
    QMutexLocker locker(&m_mutex);
    m_holdCloses = hold;
    if (!hold)
        m_closesReleased.wakeAll();
}

int SimOracle::closesWaiting()
{
    QMutexLocker locker(&m_mutex);
    return m_closesWaiting;
}

// The statement is recorded before the fault is looked at, so a failed preparation shows up in
// statements() too and takes up a number.
int SimOracle::prepareStatement(const QString& databaseName, const QString& userName, const QString& connectOptions,
                                const QString& text, QString& error)
{
    QMutexLocker locker(&m_mutex);
    sim::OracleStatement statement;
    statement.databaseName = databaseName;
    statement.userName = userName;
    statement.connectOptions = connectOptions;
    statement.text = text;
    m_statements.append(statement);
    if (!m_prepareFailure.isEmpty()) {
        error = m_prepareFailure;
        m_prepareFailure.clear();
        return -1;
    }
    return m_statements.size() - 1;
}

sim::OracleResult SimOracle::executeStatement(int statement, const QMap<QString, QVariant>& binds)
{
    QMutexLocker locker(&m_mutex);
    // A reset between preparation and execution forgets the statement.
    if (statement >= 0 && statement < m_statements.size()) {
        m_statements[statement].binds = binds;
        m_statements[statement].executed = true;
    }
    // Noted before the result is taken, since taking the last one empties the queue and the
    // history must not replace it then.
    const bool scripted = !m_results.isEmpty();
    sim::OracleResult result = scripted ? m_results.takeFirst() : sim::OracleResult();
    if (statement < 0 || statement >= m_statements.size())
        return result;
    // The server reads the statement before it runs it: one it refuses gives no rows.
    const QString text = m_statements.at(statement).text;
    const QString refusal = collationRefusal(text);
    if (!refusal.isEmpty()) {
        sim::OracleResult refused;
        refused.execError = refusal;
        return refused;
    }
    if (!scripted && m_historyAnswers) {
        // The history is read without the lock: the platform's store has its own.
        locker.unlock();
        // Works on locals and arguments only, which is why the lock need not be taken again for
        // the row limit.
        result = historyAnswer(binds);
    }
    applyRowLimit(text, binds, result);
    return result;
}

void SimOracle::countBreak(bool interrupted)
{
    QMutexLocker locker(&m_mutex);
    ++m_breaks;
    if (interrupted)
        ++m_interrupted;
}

void SimOracle::callStarted()
{
    QMutexLocker locker(&m_mutex);
    ++m_callsInProgress;
}

void SimOracle::callEnded()
{
    QMutexLocker locker(&m_mutex);
    --m_callsInProgress;
}

int SimOracle::callsInProgress()
{
    QMutexLocker locker(&m_mutex);
    return m_callsInProgress;
}

QList<sim::OracleStatement> SimOracle::statements()
{
    QMutexLocker locker(&m_mutex);
    return m_statements;
}

int SimOracle::openConnections()
{
    QMutexLocker locker(&m_mutex);
    return m_openConnections;
}

int SimOracle::breakCount()
{
    QMutexLocker locker(&m_mutex);
    return m_breaks;
}

int SimOracle::interruptedCount()
{
    QMutexLocker locker(&m_mutex);
    return m_interrupted;
}
