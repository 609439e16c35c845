// Generated comparison of the relational archive's statements with the filter
// in memory. Every property that a filter can name (each column of the query's
// column table, the names of the element sub-query and properties without a
// column) meets every filter kind that the filter JSON accepts for it, also the
// kinds no editor offers there, in include and exclude sets, with seeded values,
// over seeded archive rows that hold NULL and every value their column can hold.
// Each statement is read by the independent three-valued reference
// (SqlConditionReference) against the rows, and each row's alarm (the row read
// with the statement's result columns) by the filter in memory: the statement
// loses no alarm that the filter passes, and with the row limit in the statement
// it selects no other row. Further cases mix several filters and rule sets.
//
// Times and dates are also drawn around the last changes of local time of the
// zone of the run up to 2024 (the last that set the clocks back and the last that
// set them forward): a date whose local text occurs twice is read by the filter at
// one of its instants, and the statement must bind that one.
//
// Environment:
//   ORACLE_FILTER_SEED    seed of the first round (default 20240701); each
//                         further round takes the next seed.
//   ORACLE_FILTER_ROUNDS  number of rounds (default 1), each a data row of its
//                         own with new rows and new filters: e.g.
//                         ORACLE_FILTER_ROUNDS=200 for a long campaign. Each
//                         round prints its seed and counts.
//   ORACLE_FILTER_REPORT  a file that receives every difference found (the
//                         failure message of a round shows its first three).
// CTest also runs the program in zones with changes of local time
// (tests/oracle/CMakeLists.txt).

#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "MsgLoggingOwner.h"
#include "OracleTestSupport.h"
#include "PropertyId.h"
#include "QueryBuilderOracle.h"
#include "QueryFilterJson.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "WildcardConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QtTest>

#include <functional>

namespace
{
// What a column of the archive holds, as its rows give it.
enum class Holds
{
    // A time stamp (QDateTime, UTC); the archive writes the epoch for no time.
    Time,
    // A time stamp that is never NULL (the alert's own time).
    AlertTime,
    // An integer; small ones for the sub-second index.
    Integer,
    Index,
    // An integer column that is never NULL.
    Identifier,
    // 0 (went) or 1 (came).
    Direction,
    // The acknowledgement state, 0 for none.
    AckState,
    // A text; texts of several languages ("'text1','text2'"); a number selected as text.
    Text,
    MultiLanguage,
    NumberText,
    // The names of the element sub-query.
    ElementName,
    TypeName,
    SystemName
};

struct Column
{
    // The row key: the column as the conditions name it.
    QString key;
    Holds holds;
};

// The columns of the archive rows; the element's system and names stay
// consistent with each other and are drawn together.
const QVector<Column>& archiveColumns()
{
    static const QVector<Column> columns{
        {QStringLiteral("ah.ts"), Holds::AlertTime},
        {QStringLiteral("TO_NUMBER(SUBSTR(TO_CHAR(ah.TS,'FF'),4))"), Holds::Index},
        {QStringLiteral("el.element_name"), Holds::ElementName},
        {QStringLiteral("el.dpt_name"), Holds::TypeName},
        {QStringLiteral("el.sys_name"), Holds::SystemName},
        {QStringLiteral("to_char(ah.element_id, 'TM9')"), Holds::NumberText},
        {QStringLiteral("ah.detail"), Holds::Identifier},
        {QStringLiteral("el.dpt_id"), Holds::Identifier},
        {QStringLiteral("el.type_"), Holds::Identifier},
        {QStringLiteral("to_char(ah.value_number, 'TM9')"), Holds::NumberText},
        {QStringLiteral("ah.value_string"), Holds::Text},
        {QStringLiteral("ah.value_timestamp"), Holds::Time},
        {QStringLiteral("ah.dest"), Holds::Integer},
        {QStringLiteral("ah.direction"), Holds::Direction},
        {QStringLiteral("ah.partner"), Holds::Time},
        {QStringLiteral("ah.partn_idx"), Holds::Integer},
        {QStringLiteral("ls.setAsVarchar2(ah.abbr)"), Holds::MultiLanguage},
        {QStringLiteral("ah.ack_state"), Holds::AckState},
        {QStringLiteral("ah.ack_time"), Holds::Time},
        {QStringLiteral("ah.prio"), Holds::Integer},
        {QStringLiteral("ls.setAsVarchar2(ah.text)"), Holds::MultiLanguage},
        {QStringLiteral("ah.alert_color"), Holds::Text},
        {QStringLiteral("ah.alert_fore_color"), Holds::Text},
        {QStringLiteral("ah.alert_font_style"), Holds::Text},
        {QStringLiteral("ah.panel"), Holds::Text},
        {QStringLiteral("ah.comment_"), Holds::Text},
    };
    return columns;
}

// Texts that stand for themselves, for numbers, truth values, the screen's own
// texts, times, the archive's texts for no value, the wildcard, LIKE and
// quoting characters, and texts with blanks at either end.
const QStringList& textPool()
{
    static const QStringList texts{
        "ok",    "Ok later", "ok fine", "OK",  "12",   " 12",   "12.0", "012",   "-3",   "1e1",   "0",     "1",
        "Yes",   "No",       "CAME",    "WENT", "true", "false", "''",   "'<null>'", "'x",  "x'",   "it's", "a%b",
        "a_b",   "x\\y",     "*",       "?",   "[a]",  "P1",    "P2",   "Tank",  "Pump high", "é-É", "a,b",  "a;b",
        " Pump 1", "Tank ", " ok ",
        "2024.05.01 10:30:00.000", "2024-05-01T10:30:00", "1970.01.01 01:00:00.000"};
    return texts;
}

QString randomWord(QRandomGenerator& random)
{
    static const QString letters = QStringLiteral("aAbxX1 2%_\\'*?.éÉ");
    QString word;
    const int length = 1 + random.bounded(5);
    for (int i = 0; i < length; ++i)
        word += letters.at(random.bounded(letters.size()));
    return word;
}

QString oneOf(QRandomGenerator& random, const QStringList& list)
{
    return list.at(random.bounded(list.size()));
}

// The last change of local time up to 2024 that set the clocks back and the last that
// set them forward, in the zone of the run (none where it has no changes).
QVector<QDateTime> lastChangesOfZone()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return {};
    QDateTime back;
    QDateTime forward;
    const QDateTime from(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
        const int before = zone.offsetFromUtc(change.atUtc.addMSecs(-1));
        (change.offsetFromUtc < before ? back : forward) = change.atUtc.toUTC();
    }
    QVector<QDateTime> changes;
    for (const QDateTime& change : {back, forward}) {
        if (change.isValid())
            changes << change;
    }
    return changes;
}

// A seeded set of archive rows and the alarms they become.
struct Archive
{
    QVector<QMap<QString, QVariant>> rows;
    QVector<QSharedPointer<AlarmInstance>> alarms;
    // The times of the rows, for dates near them.
    QVector<QDateTime> times;
};

// One value of a column.
QVariant columnValue(QRandomGenerator& random, Holds holds, const QVector<QDateTime>& times)
{
    const bool nullable = holds != Holds::AlertTime && holds != Holds::Index && holds != Holds::Identifier;
    if (nullable && random.bounded(6) == 0)
        return QVariant();
    switch (holds) {
    case Holds::Time:
        if (random.bounded(6) == 0)
            return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        Q_FALLTHROUGH();
    case Holds::AlertTime:
        return times.at(random.bounded(times.size()));
    case Holds::Integer: {
        static const QList<int> integers{0, 1, -2, 10, 12, 255};
        return random.bounded(2) == 0 ? integers.at(random.bounded(integers.size())) : random.bounded(-5, 300);
    }
    case Holds::Index:
        return random.bounded(1000);
    case Holds::Identifier:
        return random.bounded(2) == 0 ? random.bounded(3) : random.bounded(100000);
    case Holds::Direction:
        return random.bounded(2);
    case Holds::AckState:
        return random.bounded(4);
    case Holds::Text:
        return random.bounded(3) == 0 ? randomWord(random) : oneOf(random, textPool());
    case Holds::MultiLanguage: {
        QString text;
        switch (random.bounded(5)) {
        case 0:
            text = oneOf(random, {"''", "'<null>'", "'','Pumpe'", "'P','xmp'", "'Pump high','Pumpe hoch'", "'12'",
                                  "'Yes'", "'a','b','c'", "' Pump 1'", "'Pump 1 '", "'Pump 1'x", "'ok'\u200B",
                                  "Pump high", "'Tank", "ok'", "''ok'", "'"});
            break;
        case 1:
            text = QStringLiteral("'%1'").arg(oneOf(random, textPool()));
            break;
        default:
            text = QStringLiteral("'%1','%2'").arg(randomWord(random), oneOf(random, textPool()));
        }
        // Now and then stored with blanks around it, which the screen does not show.
        if (random.bounded(4) == 0)
            text = oneOf(random, {" ", "\t", ""}) + text + oneOf(random, {" ", "\n ", ""});
        return text;
    }
    case Holds::NumberText:
        return oneOf(random, {"0", "1.5", "-2", ".5", "12", "100000"});
    case Holds::ElementName:
    case Holds::TypeName:
    case Holds::SystemName:
        break;
    }
    return QVariant();
}

Archive makeArchive(QRandomGenerator& random, int rowCount, const MsgLoggingProducer* log)
{
    Archive archive;
    // Times around the query's hour, in another season, at whole and fractional
    // seconds, near the epoch, and (half of them, where the zone has changes) within
    // two hours of the zone's last changes.
    const QDateTime hour(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    static const QVector<QDateTime> changes = lastChangesOfZone();
    while (archive.times.size() < 24) {
        QDateTime time;
        switch (random.bounded(changes.isEmpty() ? 4 : 8)) {
        case 0:
            time = hour.addSecs(random.bounded(3600));
            break;
        case 1:
            time = hour.addMSecs(random.bounded(3600000));
            break;
        case 2:
            time = QDateTime(QDate(2024, 1, 15), QTime(23, 0), Qt::UTC).addMSecs(random.bounded(7200000));
            break;
        case 3:
            time = QDateTime::fromMSecsSinceEpoch(random.bounded(1, 4000), Qt::UTC).addSecs(random.bounded(3) * 3600);
            break;
        default:
            time = changes.at(random.bounded(changes.size())).addSecs(random.bounded(-7200, 7200));
            if (random.bounded(2) == 0)
                time = time.addMSecs(random.bounded(1000));
        }
        archive.times << time;
    }
    static const QList<QStringList> elements{
        {"Sys1", "Sys1:Pump1.state", "Pump"}, {"Sys1", "Sys1:Pump_1.state", "Pump"},
        {"Sys1", "Sys1:P%1.value", "P_1"},    {"Sys2", "Sys2:Valve1.pos", "Valve"},
        {"Sys2", "Sys2:V.x", "Valve"},        {"Sys2", "Sys2:Yes.ack", "Pump"}};
    for (int r = 0; r < rowCount; ++r) {
        QMap<QString, QVariant> row;
        for (const Column& column : archiveColumns()) {
            const QVariant value = columnValue(random, column.holds, archive.times);
            if (value.isValid())
                row.insert(column.key, value);
        }
        const QStringList& element = elements.at(random.bounded(elements.size()));
        row.insert(QStringLiteral("el.sys_name"), element.at(0));
        row.insert(QStringLiteral("el.element_name"), element.at(1));
        row.insert(QStringLiteral("el.dpt_name"), element.at(2));
        archive.rows << row;
        // The alarm that the row becomes: its columns read as the result rows are,
        // its names those of an element that no longer exists.
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(log, Constants::ArchiveOracle));
        OracleRows::convertColumns(QueryBuilderOracle::getBasicQueryItems(), row, *alarm);
        alarm->setNames(element.at(1), element.at(2));
        archive.alarms << alarm;
    }
    return archive;
}

// The filter kinds that the filter JSON accepts, a single value once per JSON type.
enum class Kind
{
    Pattern,
    Numbers,
    SingleInt,
    SingleDouble,
    SingleBool,
    SingleText,
    Before,
    After,
    Between,
    TextRules,
    Fixed,
    FixedMulti
};
const QList<Kind> allKinds{Kind::Pattern,    Kind::Numbers, Kind::SingleInt, Kind::SingleDouble,
                           Kind::SingleBool, Kind::SingleText, Kind::Before, Kind::After,
                           Kind::Between,    Kind::TextRules, Kind::Fixed,   Kind::FixedMulti};

// Seeded filters of one archive: their values come from what its rows hold and
// what its alarms show, so that they pass some rows and not others.
class FilterMaker
{
public:
    FilterMaker(QRandomGenerator& random, const Archive& archive)
        : m_random(random)
        , m_archive(archive)
    {
        // The column of each property, as the column table and the element
        // sub-query name it; the first column of a property counts.
        for (const converterOracle::QueryItem& item : QueryBuilderOracle::getBasicQueryItems()) {
            if (!m_columns.contains(item.propertyId))
                m_columns.insert(item.propertyId, item.criteriaExpression);
        }
        m_columns.insert(PropertyId::SystemName, QStringLiteral("el.sys_name"));
        m_columns.insert(PropertyId::DpElement, QStringLiteral("el.element_name"));
    }

    // {"filter": {...}}, {"fixedFilter": {...}} or {"fixedMultiFilter": [...]}.
    QJsonObject element(const QString& property, Kind kind)
    {
        if (kind == Kind::Fixed)
            return QJsonObject{{"fixedFilter", fixed(property)}};
        if (kind == Kind::FixedMulti) {
            QJsonArray members;
            const QString source = sourceName();
            const int count = 1 + m_random.bounded(3);
            for (int i = 0; i < count; ++i)
                members << QJsonObject{{"fixedFilter", fixed(property, source)}};
            return QJsonObject{{"fixedMultiFilter", members}};
        }
        return QJsonObject{{"filter", definition(property, kind, sourceName())}};
    }

    Kind anyKind() { return allKinds.at(m_random.bounded(allKinds.size())); }

private:
    QJsonObject fixed(const QString& property, const QString& source = QString())
    {
        // A fixed filter holds a filter of a plain kind.
        Kind inner = anyKind();
        while (inner == Kind::Fixed || inner == Kind::FixedMulti)
            inner = anyKind();
        return QJsonObject{{"kind", QStringLiteral("K%1").arg(m_random.bounded(100))},
                           {"include", m_random.bounded(4) != 0},
                           {"filter", definition(property, inner, source)}};
    }

    // Mostly the alarm's own value; now and then another of the pair.
    QString sourceName()
    {
        if (m_random.bounded(12) != 0)
            return QString();
        return oneOf(m_random, {"this", "partner", "came", "went"});
    }

    QJsonObject definition(const QString& property, Kind kind, const QString& source)
    {
        QJsonObject object{{"valueId", property}};
        if (!source.isEmpty())
            object.insert("source", source);
        switch (kind) {
        case Kind::Pattern:
            object.insert("pattern", patterns(property));
            break;
        case Kind::Numbers:
            object.insert("numbers", numbers(property));
            break;
        case Kind::SingleInt:
            object.insert("singleValue", QJsonObject{{"int", int(number(property))}});
            break;
        case Kind::SingleDouble:
            object.insert("singleValue",
                          QJsonObject{{"double", number(property) + (m_random.bounded(3) == 0 ? 0.5 : 0.0)}});
            break;
        case Kind::SingleBool:
            object.insert("singleValue", QJsonObject{{"bool", m_random.bounded(2) == 0}});
            break;
        case Kind::SingleText:
            object.insert("singleValue", QJsonObject{{"QString", text(property)}});
            break;
        case Kind::Before:
        case Kind::After:
            object.insert("date", QJsonObject{{"method", kind == Kind::Before ? "before" : "after"}, {"date1", date()}});
            break;
        case Kind::Between:
            object.insert("date", QJsonObject{{"method", "between"}, {"date1", date()}, {"date2", date()}});
            break;
        case Kind::TextRules: {
            static const QStringList methods{"exact", "wildcard", "regex"};
            const QString method = oneOf(m_random, methods);
            const QString ruleText = method == QLatin1String("regex") ? QRegularExpression::escape(text(property))
                                                                      : text(property);
            object.insert("textRules", QJsonArray{QJsonObject{
                                           {"text", ruleText}, {"method", method}, {"negate", m_random.bounded(3) == 0}}});
            break;
        }
        case Kind::Fixed:
        case Kind::FixedMulti:
            break;
        }
        return object;
    }

    // What a random alarm shows for the property, what its row holds in the
    // property's column or in any column (a time as the archive's UTC text), or a
    // text of the pool.
    QString text(const QString& property)
    {
        const int row = m_random.bounded(m_archive.rows.size());
        QVariant value;
        switch (m_random.bounded(5)) {
        case 0:
        case 1:
            value = m_archive.alarms.at(row)->getProperty(Constants::This, property, Qt::DisplayRole, false);
            break;
        case 2:
            value = m_archive.rows.at(row).value(m_columns.value(property));
            break;
        case 3: {
            const QList<QVariant> values = m_archive.rows.at(row).values();
            value = values.at(m_random.bounded(values.size()));
            break;
        }
        default:
            break;
        }
        if (value.type() == QVariant::DateTime)
            value = OracleRows::archiveTime(value.toDateTime());
        if (!value.toString().isEmpty())
            return value.toString();
        return m_random.bounded(3) == 0 ? randomWord(m_random) : oneOf(m_random, textPool());
    }

    double number(const QString& property)
    {
        bool isNumber = false;
        const double shown = text(property).toDouble(&isNumber);
        if (isNumber && qAbs(shown) < 1e6)
            return qRound(shown) + m_random.bounded(3) - 1;
        return m_random.bounded(-3, 300);
    }

    QString patterns(const QString& property)
    {
        // Now and then patterns that pass every text, the missing value too.
        if (m_random.bounded(8) == 0)
            return oneOf(m_random, {"**", "*, x", "x; ***"});
        QStringList list;
        const int count = 1 + (m_random.bounded(4) == 0 ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            QString source = text(property);
            QString pattern;
            switch (m_random.bounded(7)) {
            case 0:
                pattern = source;
                break;
            case 1:
                pattern = source.left(m_random.bounded(source.size() + 1)) + '*';
                break;
            case 2:
                pattern = '*' + source.mid(m_random.bounded(source.size() + 1));
                break;
            case 3:
                pattern = '*' + source.mid(m_random.bounded(source.size() + 1), 2) + '*';
                break;
            case 4:
                if (!source.isEmpty())
                    source[m_random.bounded(source.size())] = '?';
                pattern = source;
                break;
            case 5:
                pattern = oneOf(m_random, {"?*", "Y*", "N*", "W*", "C*", "1*", "0*", "*1*", "2024.05.01*",
                                           "*:00.000", "[YN]*", "'*", "ok*", "\\*", "*é*", "Sys1*", "*Pump*"});
                break;
            default:
                pattern = source + '*';
            }
            // A separator in a text stays one of its characters.
            pattern.replace(',', "\\,").replace(';', "\\;");
            list << pattern;
        }
        return list.join(',');
    }

    QString numbers(const QString& property)
    {
        QStringList items;
        const int count = 1 + m_random.bounded(3);
        for (int i = 0; i < count; ++i) {
            const QString negation = m_random.bounded(5) == 0 ? QStringLiteral("!") : QString();
            const double value = number(property) + (m_random.bounded(5) == 0 ? 0.5 : 0.0);
            switch (m_random.bounded(4)) {
            case 0:
                items << negation + '>' + QString::number(value);
                break;
            case 1:
                items << negation + '<' + QString::number(value);
                break;
            case 2:
                items << negation + QString::number(qAbs(value)) + '-' + QString::number(qAbs(value) + m_random.bounded(20));
                break;
            default:
                items << negation + QString::number(value);
            }
        }
        return items.join(", ");
    }

    // The local text of an instant near a row's time, or near the epoch.
    QString date()
    {
        static const QList<qint64> offsets{0, 1, -1, 999, -999, 1000, -1000, 60000, -3600000, 86400000};
        QDateTime time = m_archive.times.at(m_random.bounded(m_archive.times.size()));
        if (m_random.bounded(10) == 0)
            time = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        time = time.addMSecs(offsets.at(m_random.bounded(offsets.size())));
        return time.toLocalTime().toString(JsonParser::DateTimeFormat);
    }

    QRandomGenerator& m_random;
    const Archive& m_archive;
    QMap<QString, QString> m_columns;
};
}

class OracleGeneratedFiltersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void statementsSelectWhatTheFilterPasses_data();
    void statementsSelectWhatTheFilterPasses();

private:
    // Compares one request's statement with the filter over the archive; a
    // description of what differs, empty when nothing does.
    QString compare(const Archive& archive, const QString& sets, bool matchCase, bool& rowLimit);
    // The properties that a filter can name.
    static QStringList filterProperties();

    MsgLoggingOwner m_log;
};

void OracleGeneratedFiltersTest::initTestCase()
{
    m_log.setLogThreshold(MsgLoggerEnums::Disabled);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Disabled);
    OracleTestSupport::addArchivedSystems();
    if (QTest::currentTestFailed())
        return;
    SysOracleArchive::init(&m_log);
    QVERIFY(sim::waitForIdle());
    QVERIFY(sim::setValue(QStringLiteral("_RDBArchive.schema"), QVariant(QStringList())));
    QVERIFY(sim::waitForIdle());
}

void OracleGeneratedFiltersTest::cleanupTestCase()
{
    sim::reset();
}

QStringList OracleGeneratedFiltersTest::filterProperties()
{
    // Every property of the column table (the internal keys too), the names of
    // the element sub-query, and properties that no column holds.
    QStringList properties{PropertyId::SystemName, PropertyId::DpElement, PropertyId::AlarmTime, PropertyId::Value,
                           PropertyId::Index};
    for (const converterOracle::QueryItem& item : QueryBuilderOracle::getBasicQueryItems()) {
        if (!item.propertyId.isEmpty() && !properties.contains(item.propertyId))
            properties << item.propertyId;
    }
    return properties;
}

QString OracleGeneratedFiltersTest::compare(const Archive& archive, const QString& sets, bool matchCase,
                                            bool& rowLimit)
{
    const AlarmSourceConfiguration configuration(&m_log);
    const SourceAndFilter request = QueryFilterJson::hourRequest(&m_log, {"Sys1", "Sys2"}, sets, matchCase);
    const OracleRows::RowSelection selection = OracleRows::selectRows(
        configuration, request, archive.rows,
        [&archive](int row, const QVector<converterOracle::QueryItem>&) { return archive.alarms.at(row); });
    rowLimit = selection.rowLimit;
    QStringList differences;
    if (!selection.error.isEmpty())
        differences << QStringLiteral("statement not read: ") + selection.error;
    const auto describe = [&archive](int row) {
        QStringList values;
        const QMap<QString, QVariant>& columns = archive.rows.at(row);
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
            const QString value = it.value().type() == QVariant::DateTime
                                      ? it.value().toDateTime().toString(Qt::ISODateWithMs)
                                      : it.value().toString();
            values << it.key() + '=' + value;
        }
        return QStringLiteral("row %1 {%2}").arg(row).arg(values.join(QStringLiteral("; ")));
    };
    for (const int row : selection.passed) {
        if (!selection.selected.contains(row))
            differences << QStringLiteral("lost ") + describe(row);
    }
    if (selection.rowLimit) {
        for (const int row : selection.selected) {
            if (!selection.passed.contains(row))
                differences << QStringLiteral("extra row under the row limit: ") + describe(row);
        }
    }
    if (differences.isEmpty())
        return QString();
    return QStringLiteral("sets %1 (matchCase %2)\n  conditions: %3\n  %4")
        .arg(sets)
        .arg(matchCase)
        .arg(selection.conditions.simplified(), differences.mid(0, 3).join(QStringLiteral("\n  ")));
}

void OracleGeneratedFiltersTest::statementsSelectWhatTheFilterPasses_data()
{
    QTest::addColumn<quint32>("seed");
    bool seeded = false;
    const quint32 firstSeed = qEnvironmentVariable("ORACLE_FILTER_SEED").toUInt(&seeded);
    const int rounds = qMax(1, qEnvironmentVariableIntValue("ORACLE_FILTER_ROUNDS"));
    for (int round = 0; round < rounds; ++round) {
        const quint32 seed = (seeded ? firstSeed : 20240701u) + quint32(round);
        QTest::addRow("seed %u", seed) << seed;
    }
    // The report starts empty; each round adds its differences.
    const QString report = qEnvironmentVariable("ORACLE_FILTER_REPORT");
    if (!report.isEmpty())
        QFile(report).open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void OracleGeneratedFiltersTest::statementsSelectWhatTheFilterPasses()
{
    QFETCH(quint32, seed);
    const QStringList properties = filterProperties();
    int compared = 0;
    int limited = 0;
    int refused = 0;
    QStringList failures;
    QRandomGenerator random(seed);
    const Archive archive = makeArchive(random, 40, &m_log);
    FilterMaker maker(random, archive);
    // Mostly matching case; case-insensitive where caseInsensitive says so.
    const auto check = [&](const QJsonArray& sets, bool caseInsensitive = false) {
        const bool matchCase = random.bounded(4) != 0 && !caseInsensitive;
        bool rowLimit = false;
        const QString text = QString::fromUtf8(QJsonDocument(sets).toJson(QJsonDocument::Compact));
        // A value that the filter JSON refuses (a blank pattern) makes no case.
        const WildcardConfig wildcards(&m_log);
        QString error;
        const QString json = QStringLiteral(R"({"Version": 1, "matchCase": true, "filterRulesSets": %1})").arg(text);
        if (FilterRuleContainer::createFromJson(wildcards, json, QStringLiteral("test"), error).isNull()) {
            ++refused;
            return;
        }
        const QString difference = compare(archive, text, matchCase, rowLimit);
        ++compared;
        limited += rowLimit ? 1 : 0;
        if (!difference.isEmpty())
            failures << QStringLiteral("seed %1: %2").arg(seed).arg(difference);
    };
    const auto set = [](const QJsonArray& filters, bool include) {
        return QJsonObject{{"include", include}, {"filters", filters}};
    };
    // Every property with every kind, alone in an include or an exclude set.
    for (const QString& property : properties) {
        for (const Kind kind : allKinds) {
            for (const bool include : {true, false})
                check(QJsonArray{set(QJsonArray{maker.element(property, kind)}, include)});
        }
    }
    // Every property with a pattern that does not heed case: the database takes a
    // collation on character data only.
    for (const QString& property : properties) {
        for (const bool include : {true, false})
            check(QJsonArray{set(QJsonArray{maker.element(property, Kind::Pattern)}, include)}, true);
    }
    // Several filters in several sets.
    for (int mixed = 0; mixed < 150; ++mixed) {
        QJsonArray sets;
        const int setCount = 1 + random.bounded(3);
        for (int s = 0; s < setCount; ++s) {
            QJsonArray filters;
            const int filterCount = 1 + random.bounded(3);
            for (int f = 0; f < filterCount; ++f)
                filters << maker.element(properties.at(random.bounded(properties.size())), maker.anyKind());
            sets << set(filters, random.bounded(3) != 0);
        }
        check(sets);
    }
    qInfo("seed %u: %d statements compared, %d with the row limit, %d differ, %d filters refused", seed, compared,
          limited, int(failures.size()), refused);
    const QString report = qEnvironmentVariable("ORACLE_FILTER_REPORT");
    if (!report.isEmpty() && !failures.isEmpty()) {
        QFile file(report);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write((failures.join(QStringLiteral("\n")) + QStringLiteral("\n")).toUtf8());
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 3).join(QStringLiteral("\n"))));
    // The comparison means something only when both ways are common.
    QVERIFY(limited > compared / 20 && limited < compared - compared / 20);
}

QTEST_GUILESS_MAIN(OracleGeneratedFiltersTest)
#include "tst_oraclegeneratedfilters.moc"
