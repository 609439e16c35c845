#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "OracleValueFilter.h"
#include "ParserMetaDataMIRANT.h"
#include "PluginProject.h"
#include "OracleRows.h"
#include "PropertiesSet.h"
#include "QueryFilterJson.h"
#include "QueryBuilderOracle.h"
#include "QueryBuilderValarch.h"
#include "Sim.h"
#include "SimAlertQuery.h"
#include "TimeRange.h"
#include "ValarchValueFilter.h"
#include "ValueFilter.h"
#include "converterOracle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace PluginTestSupport;

namespace
{
const QString brevoTypes = QStringLiteral("('BREVO_AnalogAlarm', 'BREVO_DigitalAlarm')");
const QString valarchBrevoTypes = QStringLiteral(R"(("BREVO_AnalogAlarm", "BREVO_DigitalAlarm"))");
const QString validAt = QStringLiteral(
    "ah.element_id = %1.element_id and ah.ts between %1.valid_since and NVL(%1.valid_till, "
    "to_timestamp('3099.12.31 23:59:59.999', 'YYYY.MM.DD HH24:MI:SS.FF3'))");

QString itemText(const converterOracle::QueryItem& item)
{
    return QStringList{item.sqlExpression, item.criteriaExpression, item.alias, item.propertyId,
                       item.delayedConversion ? QStringLiteral("late") : QStringLiteral("at once")}
        .join(QLatin1Char('|'));
}

QString sourceText(const OracleCriteriaData::ExtraSource& source)
{
    return source.table + QLatin1Char(' ') + source.alias + QStringLiteral(" ON ") + source.joinCondition;
}

// Whether the text matches the pattern, read with the given characters for any
// run and for one character and with the backslash making the next character
// literal (a final one stands for itself): LIKE with ESCAPE '\' ("%", "_") and
// the value archive's wildcards ("*", "?").
bool patternMatches(const QString& pattern, const QString& text, QChar any, QChar one)
{
    QString expression;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\'))
            expression += QRegularExpression::escape(QString(i + 1 < pattern.size() ? pattern.at(++i) : c));
        else if (c == any)
            expression += QStringLiteral(".*");
        else if (c == one)
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

bool anyLikeMatches(const QStringList& patterns, const QString& text)
{
    for (const QString& pattern : patterns) {
        if (patternMatches(pattern, text, QLatin1Char('%'), QLatin1Char('_')))
            return true;
    }
    return false;
}

// The value archive compares "_DP" with the data point name and with the name
// of the element.
bool anyWildcardMatches(const QStringList& patterns, const QString& fullName)
{
    const QString element = fullName.mid(fullName.indexOf(QLatin1Char(':')) + 1);
    const QString dp = element.left(element.indexOf(QLatin1Char('.')));
    for (const QString& pattern : patterns) {
        for (const QString& name : {dp, element}) {
            if (patternMatches(pattern, name, QLatin1Char('*'), QLatin1Char('?')))
                return true;
        }
    }
    return false;
}

// An alarm element of the archive with the comment and alias valid at its alert
// time (a null text: no history row, the column is NULL) and, for the two alarm
// types, what its device configuration gives.
struct ArchivedElement
{
    QString dp;
    QString type;
    QString comment;
    QString alias;
    QString alarmType;
    QString master;
};

const QVector<ArchivedElement>& archivedElements()
{
    static const QVector<ArchivedElement> elements{
        {"ov-PLC1-WATER-PUMP-0001", "Pump", "D1~N1~PUMP-A~Feed~Valve~P1", "ALIAS-X", {}, {}},
        // No comment: the alias is the one of the alias history.
        {"ov-PLC1-OIL-PUMP-WATER-7", "Pump", {}, "PUMP-B", {}, {}},
        {"su-PLC2-AIR-FAN-0002", "Pump", "D2~N2~FAN~~Motor~", {}, {}, {}},
        {"ov-PLC3-WATER-VALVE", "Pump", "no fields here", {}, {}, {}},
        // Seven fields are not read.
        {"ov-PLC4-GAS-PUMP-4", "Pump", "D1~N1~PUMP-C~x~Valve~P2~extra", "PUMP-D", {}, {}},
        {"xy-pump", "Pump", {}, {}, {}, {}},
        {"ov-B1-GAS-TANK-1", "BREVO_AnalogAlarm", "D3~N3~TANK~Level~Pump~P3", {}, "Valve", "PLC1"},
        {"ov-B2-GAS-TANK-2", "BREVO_AnalogAlarm", {}, {}, "Motor", "PLC2"},
        // An empty alias field is the alias, whatever the alias history holds.
        {"su-PLC5-WATER-PUMP-5", "Pump", "D1~N2~~desc~Valve~P5", "PUMP-E", {}, {}},
        {"ov-PLC6-AIR-FAN-9", "Pump", "[Dx~N9~A9~d~T~", {}, {}, {}},
        // Outside the package's naming the whole comment is the description.
        {"xy-feed", "Pump", "Feed pump", {}, {}, {}},
        // ... also when it has the six fields; the alias is not read either.
        {"xy-PLC1-WATER-PUMP-3", "Pump", "D1~N1~PUMP-F~Feed~Valve~P1", "PUMP-G", {}, {}},
        // Five fields are not read: the alias is the one of the alias history.
        {"ov-PLC7-WATER-PUMPX-7", "Pump", "D1~N1~x~Feed~Valve", "PUMP-H", {}, {}},
        // Too few parts for the name fields; the comment is read.
        {"su-PLC8", "Pump", "D1~N1~PUMP-I~Feed~Valve~P1", {}, {}, {}},
    };
    return elements;
}

QString patternFilterJson(const QString& property, const QString& pattern)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"valueId", property}, {"pattern", pattern}}).toJson(QJsonDocument::Compact));
}

// A rule set's entry of the pattern filter.
QString pattern(const QString& property, const QString& text)
{
    return QStringLiteral(R"({"filter": %1})").arg(patternFilterJson(property, text));
}

// The JSON array of the rule sets.
QString sets(const QStringList& ruleSets)
{
    return '[' + ruleSets.join(", ") + ']';
}
}

// The criteria builders of the MIRANT plug-in: pattern filters on name and
// comment fields become LIKE conditions (bound in the Oracle archive), filters
// on the alarm type and the master keep every alarm of the two alarm types; the
// Oracle builder joins the alias and comment history and converts the columns
// it adds into the alarm's properties at its alert time.
class MirantCriteriaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void criteria_data();
    void criteria();
    void queryItems();
    void queryItemsWithKnownComment();
    void archivedColumns();
    void oracleStatement();
    void valueArchiveQuery();
    void namePatternsSelectParsedNames_data();
    void namePatternsSelectParsedNames();
    void commentPatternsSelectParsedComments_data();
    void commentPatternsSelectParsedComments();
    void randomNamesAreSelectedByBothArchives();
    void rowsWithNullSelectedAsTheFilterPasses_data();
    void rowsWithNullSelectedAsTheFilterPasses();
    void valueArchiveSelectsWhatMemoryPasses_data();
    void valueArchiveSelectsWhatMemoryPasses();

private:
    // The value of the property that the name or comment parsing gives.
    QVariant parsed(const QString& property, const QString& text) const;

    SourceAndFilter request(const QString& filterJson, Constants::SourceMode mode) const;
    // The plug-in's properties added to the alarm of the element and, for the two
    // alarm types, those of the device configuration delivered.
    void extend(AlarmInstance& alarm, const ArchivedElement& element) const;

    LogCapture m_log;
    PluginProject m_project;
    AlarmSourceConfiguration* m_configuration = nullptr;
};

void MirantCriteriaTest::initTestCase()
{
    QVERIFY(startArchivePlatform());
    QVERIFY(sim::addType(QStringLiteral("BREVO_AnalogAlarm"), {{"alarm", INTEGER_VAR}}));
    QVERIFY(sim::addType(QStringLiteral("Pump"), {{"alarm", INTEGER_VAR}}));
    QVERIFY(sim::addDp(QStringLiteral("x"), QStringLiteral("Pump")));
    QVERIFY(sim::addDp(QStringLiteral("ov-PLC1-WATER-PUMP-0001"), QStringLiteral("Pump")));
    // The elements' comments and aliases are still those valid at the archived alert times.
    for (const ArchivedElement& element : archivedElements()) {
        QVERIFY(element.dp == QLatin1String("ov-PLC1-WATER-PUMP-0001") || sim::addDp(element.dp, element.type));
        const QString dpe = element.dp + QStringLiteral(".alarm");
        QVERIFY(element.comment.isNull() || sim::setComment(dpe, element.comment));
        QVERIFY(element.alias.isNull() || sim::setAlias(dpe, element.alias));
    }
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_configuration = configureForArchives(m_project, &m_log, QStringLiteral("Felsin"));
    QVERIFY(m_configuration);
}

void MirantCriteriaTest::cleanupTestCase()
{
    delete m_configuration;
    sim::reset();
}

void MirantCriteriaTest::init()
{
    m_log.clear();
}

void MirantCriteriaTest::criteria_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("include");
    QTest::addColumn<int>("oracleResult");
    QTest::addColumn<QStringList>("oracleConditions");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<QStringList>("oracleWarnings");
    QTest::addColumn<int>("valarchResult");
    QTest::addColumn<QStringList>("valarchConditions");

    const QString elementLike = QStringLiteral("(el.element_name  LIKE %1)");
    const QString commentLike = QStringLiteral("(mirantDpeComment.comment_  LIKE %1)");
    // A comment condition selects comments of six fields alone; for the alias, a
    // comment without them leaves the alias of the alias history.
    const auto sixFields = [](const QString& likes) {
        return QStringLiteral("(%1 AND mirantDpeComment.comment_ NOT LIKE '%~%~%~%~%~%~%')").arg(likes);
    };
    const QString notSixFields = QStringLiteral(
        "(mirantDpeComment.comment_ IS NULL OR mirantDpeComment.comment_ NOT LIKE '%~%~%~%~%~%' OR "
        "mirantDpeComment.comment_ LIKE '%~%~%~%~%~%~%')");
    // Memory also passes an alarm on its element's comment now, which the statement
    // does not see and which the package's names show.
    const auto orPackageNames = [](const QString& history) {
        return QStringLiteral("(%1 OR (el.element_name LIKE '%:ov-%' OR el.element_name LIKE '%:su-%'))").arg(history);
    };
    // The name forms select more than the field: memory filters too. The
    // relational archive's alarms show the fields of every name of four parts.
    QTest::newRow("device type pattern: any name in one, the package's in the other")
        << R"({"valueId": "deviceType", "pattern": "PU*"})" << true << true << 4
        << QStringList{"(" + elementLike.arg(":P1") + ")"} << QStringList{":P1=%-%-%-PU%%"} << QStringList() << 4
        << QStringList{R"(((_DP LIKE "ov-*-*-PU**") OR (_DP LIKE "su-*-*-PU**")))"};
    QTest::newRow("application pattern with a LIKE character")
        << R"({"valueId": "application", "pattern": "A_B"})" << true << true << 4
        << QStringList{R"(((el.element_name  LIKE :P1 ESCAPE '\')))"} << QStringList{R"(:P1=%-%-A\_B-%)"}
        << QStringList() << 4
        << QStringList{R"(((_DP LIKE "ov-*-A_B-*") OR (_DP LIKE "su-*-A_B-*")))"};
    // Under the NOT of an exclude set a wider condition would drop alarms that the filter passes.
    QTest::newRow("application pattern in an exclude set")
        << R"({"valueId": "application", "pattern": "WATER"})" << true << false << 1 << QStringList()
        << QStringList() << QStringList() << 1 << QStringList();
    QTest::newRow("device type single value") << R"({"valueId": "deviceType", "singleValue": {"QString": "PUMP"}})"
                                               << true << true << 1 << QStringList() << QStringList()
                                               << QStringList() << 1 << QStringList();
    QTest::newRow("alias, case-insensitive: only the Oracle archive")
        << R"({"valueId": "alias", "pattern": "PUMP*"})" << false << true << 4
        << QStringList{orPackageNames("(" + sixFields("((mirantDpeComment.comment_ COLLATE BINARY_CI LIKE :P1))") +
                                      " OR (" + notSixFields +
                                      " AND ((mirantDpeAlias.alias COLLATE BINARY_CI LIKE :P2))))")}
        << QStringList{":P1=%~%~PUMP%~%~%~%", ":P2=PUMP%"}
        << QStringList{"case-insensitive string pattern for filter on alias"} << 1 << QStringList();
    // Every element may show a description now, outside the package's naming its whole comment.
    QTest::newRow("description in an include set: left to memory")
        << R"({"valueId": "description", "pattern": "Feed*"})" << true << true << 1 << QStringList() << QStringList()
        << QStringList() << 4
        << QStringList{R"(((_COMMENT LIKE "*~*~*~Feed*~*~*") OR (_COMMENT LIKE "Feed*")))"};
    // In an exclude set the history's field alone: narrower than the filter.
    QTest::newRow("description with a double quote: bound, or left to memory")
        << R"({"valueId": "description", "pattern": "say \"hi\""})" << true << false << 4
        << QStringList{"(mirantDpeComment.comment_ IS NOT NULL AND " + sixFields("(" + commentLike.arg(":P1") + ")") +
                       ")"}
        << QStringList{R"(:P1=%~%~%~say "hi"~%~%)"} << QStringList() << 1 << QStringList();
    QTest::newRow("bracket class: not a LIKE pattern")
        << R"({"valueId": "ovPanel", "pattern": "[AB]*"})" << true << true << 1 << QStringList() << QStringList()
        << QStringList() << 4 << QStringList{R"(((_COMMENT LIKE "*~*~*~*~*~[AB]*")))"};
    QTest::newRow("two patterns, one condition")
        << R"({"valueId": "domain", "pattern": "A*;B"})" << true << true << 4
        << QStringList{orPackageNames(sixFields("(" + commentLike.arg(":P1") + " OR " + commentLike.arg(":P2") + ")"))}
        << QStringList{":P1=A%~%~%~%~%~%", ":P2=B~%~%~%~%~%"} << QStringList() << 4
        << QStringList{R"(((_COMMENT LIKE "A*~*~*~*~*~*") OR (_COMMENT LIKE "B~*~*~*~*~*")))"};
    QTest::newRow("alarm type pattern in an include set")
        << R"({"valueId": "alarmType", "pattern": "Valve*"})" << true << true << 4
        << QStringList{QStringLiteral("((el.dpt_name IN %1) OR (%2 AND ( NOT (el.dpt_name IN %1))))")
                           .arg(brevoTypes, orPackageNames(sixFields("(" + commentLike.arg(":P1") + ")")))}
        << QStringList{":P1=%~%~%~%~Valve%~%"} << QStringList() << 4
        << QStringList{QStringLiteral(R"(((_DPT IN %1) OR (%2 AND )"
                                      R"(((_DPT != "BREVO_AnalogAlarm") AND (_DPT != "BREVO_DigitalAlarm")))))")
                           .arg(valarchBrevoTypes, R"(((_COMMENT LIKE "*~*~*~*~Valve*~*")))")};
    QTest::newRow("alarm type pattern in an exclude set")
        << R"({"valueId": "alarmType", "pattern": "Valve*"})" << true << false << 4
        << QStringList{"(mirantDpeComment.comment_ IS NOT NULL AND " + sixFields("(" + commentLike.arg(":P1") + ")") +
                           ")",
                       "( NOT (el.dpt_name IN " + brevoTypes + "))"}
        << QStringList{":P1=%~%~%~%~Valve%~%"} << QStringList() << 4
        << QStringList{R"(((_COMMENT LIKE "*~*~*~*~Valve*~*")))",
                       R"(((_DPT != "BREVO_AnalogAlarm") AND (_DPT != "BREVO_DigitalAlarm")))"};
    // The two alarm types have their alarm type once the device configuration is there.
    QTest::newRow("alarm type single value")
        << R"({"valueId": "alarmType", "singleValue": {"QString": "Valve"}})" << true << true << 3 << QStringList()
        << QStringList() << QStringList() << 3 << QStringList();
    QTest::newRow("alarm type passing an alarm without it")
        << R"({"valueId": "alarmType", "pattern": "**"})" << true << true << 3 << QStringList() << QStringList()
        << QStringList() << 3 << QStringList();
    QTest::newRow("master in an include set")
        << R"({"valueId": "master", "pattern": "PLC*"})" << true << true << 4
        << QStringList{"(el.dpt_name IN " + brevoTypes + ")"} << QStringList() << QStringList() << 4
        << QStringList{"(_DPT IN " + valarchBrevoTypes + ")"};
    // Only the two alarm types have a master: the filter passes alarms of every other type too.
    QTest::newRow("master other than one")
        << R"({"valueId": "master", "textRules": [{"text": "PLC9", "method": "exact", "negate": true}]})" << true
        << true << 3 << QStringList() << QStringList() << QStringList() << 3 << QStringList();
    QTest::newRow("master in an exclude set") << R"({"valueId": "master", "pattern": "PLC*"})" << true << false << 3
                                              << QStringList() << QStringList() << QStringList() << 3
                                              << QStringList();
    for (const QString& id : QStringList{"timeUtc", "alarmLevel", "s"}) {
        QTest::addRow("%s: memory only", qPrintable(id))
            << QStringLiteral(R"({"valueId": "%1", "pattern": "x*"})").arg(id) << true << true << 1 << QStringList()
            << QStringList() << QStringList() << 1 << QStringList();
    }
    QTest::newRow("another property") << R"({"valueId": "Priority", "numbers": ">5"})" << true << true << 0
                                      << QStringList() << QStringList() << QStringList() << 0 << QStringList();
}

void MirantCriteriaTest::criteria()
{
    QFETCH(QString, filter);
    QFETCH(bool, matchCase);
    QFETCH(bool, include);
    QFETCH(int, oracleResult);
    QFETCH(QStringList, oracleConditions);
    QFETCH(QStringList, binds);
    QFETCH(QStringList, oracleWarnings);
    QFETCH(int, valarchResult);
    QFETCH(QStringList, valarchConditions);

    const QSharedPointer<ValueFilter> valueFilter = PluginTestSupport::valueFilter(&m_log, filter, matchCase);
    QVERIFY(valueFilter);

    OracleCriteriaData oracleRoot(*m_configuration, QueryBuilderOracle::getBasicQueryItems());
    const QueryValueFilterChain<OracleValueFilter> oracleChain = m_configuration->getOracleCriteriaPlugins(&oracleRoot);
    QCOMPARE(oracleChain.size(), 2);
    OracleValueFilter* oracle = oracleChain.first().data();
    QStringList warnings;
    QCOMPARE(int(oracle->processValueFilter(valueFilter, include, warnings)), oracleResult);
    QStringList conditions = oracle->getPositiveParts();
    QStringList bound;
    renameParameters(conditions, oracle->getBindParameters(), bound);
    QCOMPARE(conditions, oracleConditions);
    QCOMPARE(bound, binds);
    QCOMPARE(warnings, oracleWarnings);

    ValarchCriteriaData valarchRoot(*m_configuration, m_configuration->getAllAlarmProps().toList());
    const QList<QSharedPointer<ValarchValueFilter>> valarchChain =
        m_configuration->getValarchCriteriaPlugins(&valarchRoot);
    ValarchValueFilter* valarch = valarchChain.first().data();
    warnings.clear();
    QCOMPARE(int(valarch->processValueFilter(valueFilter, include, warnings)), valarchResult);
    QCOMPARE(valarch->getPositiveParts(), valarchConditions);
    QCOMPARE(warnings, QStringList());
    QCOMPARE(messagesOf(m_log.messages(), {2, 3}), QStringList());
}

void MirantCriteriaTest::queryItems()
{
    OracleCriteriaData root(*m_configuration, QueryBuilderOracle::getBasicQueryItems());
    const QueryValueFilterChain<OracleValueFilter> chain = m_configuration->getOracleCriteriaPlugins(&root);
    QString error = QStringLiteral("untouched");
    QVERIFY(chain.first()->buildQueryItems(error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QStringList items;
    for (const converterOracle::QueryItem& item : chain.first()->m_extraQueryItems) {
        items << itemText(item);
        QVERIFY(item.converterFunction != nullptr);
    }
    QCOMPARE(items, QStringList({"0|0|mirantDummyForDpName|application|late",
                                 "mirantDpeAlias.alias|mirantDpeAlias.alias|dpeAliasForMirant|dpeAliasForMirant|at once",
                                 "mirantDpeComment.comment_|mirantDpeComment.comment_|dpeCommentForMirant|"
                                 "dpeCommentForMirant|at once"}));
    QStringList sources;
    for (const OracleCriteriaData::ExtraSource& source : chain.first()->m_alertSources) {
        sources << sourceText(source);
        QVERIFY(source.items.isEmpty());
    }
    QCOMPARE(sources, QStringList({"aliases_all mirantDpeAlias ON " + validAt.arg("mirantDpeAlias"),
                                   "comments_all mirantDpeComment ON " + validAt.arg("mirantDpeComment")}));
    QVERIFY(chain.first()->m_elementSources.isEmpty());
}

void MirantCriteriaTest::queryItemsWithKnownComment()
{
    // The query already has a comment column under that property: no second join.
    OracleCriteriaData root(*m_configuration, QueryBuilderOracle::getBasicQueryItems());
    root.m_extraQueryItems.append(converterOracle::QueryItem(QStringLiteral("c.text"), QString(),
                                                             QStringLiteral("c_text"),
                                                             QStringLiteral("dpeCommentForMirant"), nullptr, true));
    const QueryValueFilterChain<OracleValueFilter> chain = m_configuration->getOracleCriteriaPlugins(&root);
    QString error;
    QVERIFY(chain.first()->buildQueryItems(error));
    QCOMPARE(chain.first()->m_extraQueryItems.size(), 2);
    QCOMPARE(chain.first()->m_alertSources.size(), 1);
    QCOMPARE(chain.first()->m_alertSources.first().table, QStringLiteral("aliases_all"));

    // A comment filter then uses the known column.
    QStringList warnings;
    const QSharedPointer<ValueFilter> filter =
        valueFilter(&m_log, R"({"valueId": "nature", "pattern": "N1"})");
    QCOMPARE(int(chain.first()->processValueFilter(filter, true, warnings)), 4);
    QStringList conditions = chain.first()->getPositiveParts();
    QStringList binds;
    renameParameters(conditions, chain.first()->getBindParameters(), binds);
    QCOMPARE(conditions, QStringList{"((((c.text  LIKE :P1)) AND c.text NOT LIKE '%~%~%~%~%~%~%') OR "
                                     "(el.element_name LIKE '%:ov-%' OR el.element_name LIKE '%:su-%'))"});
    QCOMPARE(chain.first()->m_alertSources.size(), 1);
}

void MirantCriteriaTest::archivedColumns()
{
    OracleCriteriaData root(*m_configuration, QueryBuilderOracle::getBasicQueryItems());
    const QueryValueFilterChain<OracleValueFilter> chain = m_configuration->getOracleCriteriaPlugins(&root);
    QString error;
    QVERIFY(chain.first()->buildQueryItems(error));
    QVector<converterOracle::QueryItem> items = QueryBuilderOracle::getBasicQueryItems();
    const int dummyColumn = items.size();
    items += chain.first()->m_extraQueryItems;
    const converterOracle::QueryItem& alias = items.at(dummyColumn + 1);
    const converterOracle::QueryItem& comment = items.at(dummyColumn + 2);

    // While the row is read the alarm has no identity; its type is a raw column value.
    const QDateTime time(QDate(2024, 5, 1), QTime(10, 0));
    const auto rowAlarm = [&](const QString& dpType) {
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, AlarmIdent(time, 0, 0), Constants::ArchiveOracle));
        alarm->addPendingValue(QueryBuilderOracle::idxDptName(), dpType);
        return alarm;
    };
    QSharedPointer<AlarmInstance> alarm = rowAlarm(QStringLiteral("Pump"));
    alarm->copyProperties(alias.converterFunction(alias, QStringLiteral("Historic alias"), *alarm));
    alarm->copyProperties(comment.converterFunction(comment, QStringLiteral("D~N~A~De~T~"), *alarm));
    QStringList values;
    for (const QString& id : QStringList{"alias", "domain", "nature", "description", "alarmType", "ovPanel", "s"}) {
        QVERIFY(!alarm->getPropertyForced(id, Qt::DisplayRole, false).isValid());
        const QVariant value = alarm->getPropertyForced(id, Qt::DisplayRole, true);
        if (value.isValid())
            values << id + QLatin1Char('=') + value.toString();
    }
    QCOMPARE(values, QStringList({"alias=A", "domain=D", "nature=N", "description=De", "alarmType=T"}));

    QSharedPointer<AlarmInstance> brevo = rowAlarm(QStringLiteral("BREVO_AnalogAlarm"));
    brevo->copyProperties(alias.converterFunction(alias, QString(), *brevo));
    brevo->copyProperties(comment.converterFunction(comment, QStringLiteral("D~N~A~De~T~P"), *brevo));
    QVERIFY(!brevo->getPropertyForced(QStringLiteral("alarmType"), Qt::DisplayRole, true).isValid());
    QCOMPARE(brevo->getPropertyForced(QStringLiteral("s"), Qt::DisplayRole, true), QVariant(QStringLiteral("S")));

    // Without identity and without row values the type cannot be told.
    const AlarmInstance bare(&m_log, AlarmIdent(time, 0, 0), Constants::ArchiveOracle);
    comment.converterFunction(comment, QStringLiteral("a~b~c~d~e~f"), bare);
    QCOMPARE(messagesOf(m_log.messages(), {3}), QStringList{"3|finalizeAlarm(): alarm has no pending values!!!"});

    // The name fields are read once the alarm has its identity.
    const DpIdentifier element = sim::id(QStringLiteral("ov-PLC1-WATER-PUMP-0001.alarm"));
    const qulonglong packed = element.getSystem() | (qulonglong(element.getElement()) << 8) |
                              (qulonglong(element.getDp()) << 24);
    alarm->addPendingValue(QueryBuilderOracle::idxElementId(), QString::number(packed));
    alarm->addPendingValue(QueryBuilderOracle::idxDpeName(), QStringLiteral("Sys:ov-PLC1-WATER-PUMP-0001.alarm"));
    alarm->addPendingValue(QueryBuilderOracle::idxDptId(), int(element.getDpType()));
    alarm->addPendingValue(dummyColumn, 0);
    QVERIFY(converterOracle::finalizeAlarm(items, alarm));
    QCOMPARE(alarm->getPropertyForced(QStringLiteral("application"), Qt::DisplayRole, true),
             QVariant(QStringLiteral("WATER")));
    QCOMPARE(alarm->getPropertyForced(QStringLiteral("deviceType"), Qt::DisplayRole, true),
             QVariant(QStringLiteral("PUMP")));
    QCOMPARE(alarm->getPropertyForced(QStringLiteral("alias"), Qt::DisplayRole, true), QVariant(QStringLiteral("A")));
}

SourceAndFilter MirantCriteriaTest::request(const QString& filterJson, Constants::SourceMode mode) const
{
    SourceAndFilter request = selection(&m_log, filterJson);
    request.sourceMode = mode;
    request.systems = QStringList{QStringLiteral("Sys")};
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    range.setEndTime(QDateTime(QDate(2024, 5, 1), QTime(11, 0), Qt::UTC));
    request.timeRange = range;
    return request;
}

void MirantCriteriaTest::oracleStatement()
{
    QueryBuilderOracle builder(*m_configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request(R"({"valueId": "alias", "pattern": "PUMP*"})", Constants::ArchiveOracle),
                                 QString(), warnings));
    const QString text = builder.getQueryText();
    QVERIFY2(text.contains("\n,      0 as mirantDummyForDpName\n,      mirantDpeAlias.alias as dpeAliasForMirant\n"
                           ",      mirantDpeComment.comment_ as dpeCommentForMirant\n"),
             qPrintable(text));
    QVERIFY(text.contains("LEFT JOIN aliases_all mirantDpeAlias\n     ON " + validAt.arg("mirantDpeAlias") + "\n"));
    QCOMPARE(text.count("LEFT JOIN comments_all mirantDpeComment\n     ON " + validAt.arg("mirantDpeComment") + "\n"), 1);
    QStringList conditions{text.mid(text.indexOf("WHERE 1 = 1"))};
    QStringList binds;
    QMap<QString, QVariant> patternBinds;
    for (auto it = builder.getBindParams().constBegin(); it != builder.getBindParams().constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String(":Par_")))
            patternBinds.insert(it.key(), it.value());
    }
    renameParameters(conditions, patternBinds, binds);
    QVERIFY2(conditions.first().contains(
                 "((((((mirantDpeComment.comment_  LIKE :P1)) AND "
                 "mirantDpeComment.comment_ NOT LIKE '%~%~%~%~%~%~%') OR "
                 "((mirantDpeComment.comment_ IS NULL OR mirantDpeComment.comment_ NOT LIKE '%~%~%~%~%~%' OR "
                 "mirantDpeComment.comment_ LIKE '%~%~%~%~%~%~%') AND ((mirantDpeAlias.alias  LIKE :P2)))) OR "
                 "(el.element_name LIKE '%:ov-%' OR el.element_name LIKE '%:su-%')))"),
             qPrintable(conditions.first()));
    QCOMPARE(binds, QStringList({":P1=%~%~PUMP%~%~%~%", ":P2=PUMP%"}));
    QCOMPARE(builder.m_queryItems.size(), QueryBuilderOracle::getBasicQueryItems().size() + 3);
}

void MirantCriteriaTest::valueArchiveQuery()
{
    QueryBuilderValarch builder(*m_configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(builder.prepareQuery(request(R"({"valueId": "master", "pattern": "PLC1"})", Constants::ArchiveValarch),
                                 QStringLiteral("Sys"), warnings));
    QVERIFY2(builder.getQueryText().contains(R"( WHERE  (((_DPT IN ("BREVO_AnalogAlarm", "BREVO_DigitalAlarm")))) TIMERANGE)"),
             qPrintable(builder.getQueryText()));
    // The wider condition leaves the filter to memory too, once the properties are there.
    QVERIFY(builder.m_delayedPostFiltering);
}

QVariant MirantCriteriaTest::parsed(const QString& property, const QString& text) const
{
    PropertiesSet properties(&m_log, Constants::Online);
    if (property == QLatin1String("application") || property == QLatin1String("deviceType"))
        ParserMetaDataMIRANT::parseDpName(&m_log, text, properties, false);
    else
        ParserMetaDataMIRANT::parseDpeComment(&m_log, text, false, properties, false);
    return properties.getProperty(property, Qt::DisplayRole, false);
}

void MirantCriteriaTest::namePatternsSelectParsedNames_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("pattern");
    // What the Oracle conversion makes of the pattern.
    QTest::addColumn<QString>("likePattern");

    const QString four = QStringLiteral("Sys:ov-PLC1-WATER-PUMP.alarm");
    const QString five = QStringLiteral("Sys:ov-PLC1-WATER-PUMP-0001.alarm");
    QTest::newRow("four parts, application") << four << "application" << "WATER" << "WATER";
    QTest::newRow("four parts, device type") << four << "deviceType" << "PUMP*" << "PUMP%";
    QTest::newRow("four parts, empty ones") << "Sys:su--a-" << "application" << "a" << "a";
    QTest::newRow("five parts, application") << five << "application" << "WAT*" << "WAT%";
    QTest::newRow("five parts, device type") << five << "deviceType" << "PUMP" << "PUMP";
    QTest::newRow("six parts, device type") << "Sys:su-A-B-C-D-E.x" << "deviceType" << "?" << "_";
    QTest::newRow("application ending in a backslash")
        << "Sys:ov-PLC1-a\\-PUMP.alarm" << "application" << "a\\" << "a\\\\";
    QTest::newRow("device type ending in a backslash") << "Sys:su-P-A-b\\" << "deviceType" << "b\\" << "b\\\\";
}

void MirantCriteriaTest::namePatternsSelectParsedNames()
{
    QFETCH(QString, fullName);
    QFETCH(QString, property);
    QFETCH(QString, pattern);
    QFETCH(QString, likePattern);

    // The filter in memory accepts the name...
    const QSharedPointer<ValueFilter> filter = valueFilter(&m_log, patternFilterJson(property, pattern));
    QVERIFY(filter);
    QVERIFY(filter->isValueMatch(parsed(property, fullName)));
    // ...so both archive conditions must select it.
    const QStringList oracle = ParserMetaDataMIRANT::combineDpNameCriteriaOracle(&m_log, property, likePattern);
    QCOMPARE(oracle.size(), 1);
    QVERIFY2(anyLikeMatches(oracle, fullName), qPrintable(oracle.join(QLatin1Char(' '))));
    const QStringList valarch = ParserMetaDataMIRANT::combineDpNameCriteriaValarch(&m_log, property, pattern);
    QCOMPARE(valarch.size(), 2);
    QVERIFY2(anyWildcardMatches(valarch, fullName), qPrintable(valarch.join(QLatin1Char(' '))));
    QCOMPARE(messagesOf(m_log.messages(), {2, 3}), QStringList());
}

void MirantCriteriaTest::commentPatternsSelectParsedComments_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("likePattern");

    QTest::newRow("plain") << "D~N~A~De~T~P" << "alias" << "A*" << "A%";
    QTest::newRow("description ending in a backslash") << "D~N~A~x\\~T~P" << "description" << "x\\" << "x\\\\";
    QTest::newRow("panel ending in a backslash") << "D~N~A~x~T~P\\" << "ovPanel" << "P\\" << "P\\\\";
}

void MirantCriteriaTest::commentPatternsSelectParsedComments()
{
    QFETCH(QString, comment);
    QFETCH(QString, property);
    QFETCH(QString, pattern);
    QFETCH(QString, likePattern);

    const QSharedPointer<ValueFilter> filter = valueFilter(&m_log, patternFilterJson(property, pattern));
    QVERIFY(filter);
    QVERIFY(filter->isValueMatch(parsed(property, comment)));
    const QString oracle =
        ParserMetaDataMIRANT::combineCommentCriteria(&m_log, property, likePattern, QStringLiteral("%"));
    QVERIFY2(patternMatches(oracle, comment, QLatin1Char('%'), QLatin1Char('_')), qPrintable(oracle));
    const QString valarch = ParserMetaDataMIRANT::combineCommentCriteria(&m_log, property, pattern, QStringLiteral("*"));
    QVERIFY2(patternMatches(valarch, comment, QLatin1Char('*'), QLatin1Char('?')), qPrintable(valarch));
}

void MirantCriteriaTest::randomNamesAreSelectedByBothArchives()
{
    // Names of four to six parts, some empty, with LIKE characters in them; the
    // filter on one name field goes through both criteria chains as a query would.
    QRandomGenerator random(36);
    const QString alphabet = QStringLiteral("ab1_%.");
    const auto randomText = [&](int maxLength) {
        QString text;
        for (int length = random.bounded(maxLength + 1); length > 0; --length)
            text += alphabet.at(random.bounded(alphabet.size()));
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        QStringList parts{random.bounded(2) ? QStringLiteral("Sys:ov") : QStringLiteral("Sys:su")};
        for (int count = 3 + random.bounded(3); count > 0; --count)
            parts << randomText(3);
        const QString fullName = parts.join(QLatin1Char('-')) + (random.bounded(2) ? QStringLiteral(".alarm") : QString());
        const QString property = random.bounded(2) ? QStringLiteral("application") : QStringLiteral("deviceType");
        const QString field = parsed(property, fullName).toString();
        if (field.isEmpty())
            continue;
        QString pattern = field;
        switch (random.bounded(3)) {
        case 0: pattern = field.left(1 + random.bounded(field.size())) + QLatin1Char('*'); break;
        case 1: pattern[random.bounded(field.size())] = QLatin1Char('?'); break;
        default: break;
        }
        const QString json = patternFilterJson(property, pattern);
        const QSharedPointer<ValueFilter> filter = valueFilter(&m_log, json);
        QVERIFY2(filter && filter->isValueMatch(QVariant(field)), qPrintable(json));

        OracleCriteriaData oracleRoot(*m_configuration, QueryBuilderOracle::getBasicQueryItems());
        const QueryValueFilterChain<OracleValueFilter> oracleChain =
            m_configuration->getOracleCriteriaPlugins(&oracleRoot);
        QStringList warnings;
        QCOMPARE(int(oracleChain.first()->processValueFilter(filter, true, warnings)), 4);
        QStringList likes;
        for (const QVariant& value : oracleChain.first()->getBindParameters())
            likes << value.toString();
        QVERIFY2(anyLikeMatches(likes, fullName), qPrintable(fullName + QLatin1Char(' ') + likes.join(' ')));

        ValarchCriteriaData valarchRoot(*m_configuration, m_configuration->getAllAlarmProps().toList());
        const QList<QSharedPointer<ValarchValueFilter>> valarchChain =
            m_configuration->getValarchCriteriaPlugins(&valarchRoot);
        QCOMPARE(int(valarchChain.first()->processValueFilter(filter, true, warnings)), 4);
        QStringList wildcards;
        static const QRegularExpression condition(QStringLiteral("_DP LIKE \"([^\"]*)\""));
        for (const QString& part : valarchChain.first()->getPositiveParts()) {
            QRegularExpressionMatchIterator matches = condition.globalMatch(part);
            while (matches.hasNext())
                wildcards << matches.next().captured(1);
        }
        QVERIFY2(anyWildcardMatches(wildcards, fullName), qPrintable(fullName + QLatin1Char(' ') + wildcards.join(' ')));
    }
}

void MirantCriteriaTest::rowsWithNullSelectedAsTheFilterPasses_data()
{
    QTest::addColumn<QString>("sets");
    // The statement limits its rows (none here: the conditions are wider than the
    // filter, whose rows memory decides), and its conditions select exactly what
    // the filter passes.
    QTest::addColumn<bool>("rowLimit");
    QTest::addColumn<bool>("exact");

    using QueryFilterJson::ruleSet;
    // Under the NOT of an exclude set an alarm without comment, or with one that is
    // not read, stays: it shows none of the fields.
    QTest::newRow("exclude domain") << sets({ruleSet({pattern("domain", "D1")}, false)}) << false << true;
    QTest::newRow("exclude alias") << sets({ruleSet({pattern("alias", "PUMP*")}, false)}) << false << true;
    QTest::newRow("exclude panel") << sets({ruleSet({pattern("ovPanel", "P*")}, false)}) << false << true;
    QTest::newRow("exclude domain and nature")
        << sets({ruleSet({pattern("domain", "D1"), pattern("nature", "N1")}, false)}) << false << true;
    QTest::newRow("exclude domain, a pattern the filter cannot read")
        << sets({ruleSet({pattern("domain", "[D*;X*")}, false)}) << false << true;
    // The two alarm types are decided in memory once their configurations are there.
    QTest::newRow("exclude alarm type") << sets({ruleSet({pattern("alarmType", "Valve*")}, false)}) << false << false;
    // A name pattern selects more than the field it is about.
    QTest::newRow("exclude application") << sets({ruleSet({pattern("application", "WATER")}, false)}) << false
                                         << false;
    // Without comment of six fields the alias of the alias history is shown. Memory
    // also passes the alarms of the package's names on their element's comment now.
    QTest::newRow("include alias") << sets({ruleSet({pattern("alias", "PUMP*")})}) << false << false;
    QTest::newRow("include domain") << sets({ruleSet({pattern("domain", "D1")})}) << false << false;
    QTest::newRow("include description") << sets({ruleSet({pattern("description", "Feed*")})}) << false << false;
    QTest::newRow("exclude description") << sets({ruleSet({pattern("description", "Feed*")}, false)}) << false
                                         << false;
    // A filter that passes an alarm without the field passes alarms that no
    // condition on the name or comment selects.
    QTest::newRow("include any description") << sets({ruleSet({pattern("description", "**")})}) << false << false;
    QTest::newRow("include any application") << sets({ruleSet({pattern("application", "**")})}) << false << false;
    QTest::newRow("include master other than one")
        << sets({ruleSet({R"({"filter": {"valueId": "master", "textRules": [{"text": "PLC9", "method": "exact", )"
                          R"("negate": true}]}})"})})
        << false << false;
}

void MirantCriteriaTest::rowsWithNullSelectedAsTheFilterPasses()
{
    QFETCH(QString, sets);
    QFETCH(bool, rowLimit);
    QFETCH(bool, exact);

    const QString name = QStringLiteral("el.element_name");
    const QString type = QStringLiteral("el.dpt_name");
    const QString comment = QStringLiteral("mirantDpeComment.comment_");
    const QString alias = QStringLiteral("mirantDpeAlias.alias");
    QVector<QMap<QString, QVariant>> rows;
    for (const ArchivedElement& element : archivedElements()) {
        QMap<QString, QVariant> row{{name, QStringLiteral("Sys:%1.alarm").arg(element.dp)}, {type, element.type}};
        if (!element.comment.isNull())
            row.insert(comment, element.comment);
        if (!element.alias.isNull())
            row.insert(alias, element.alias);
        rows << row;
    }
    // The alarm of a row as the archive source makes it: the columns converted,
    // the plug-in's properties added and, for the two alarm types, those of the
    // device configuration delivered.
    const auto alarmOfRow = [&](int row, const QVector<converterOracle::QueryItem>& columns) {
        const ArchivedElement& element = archivedElements().at(row);
        const QSharedPointer<AlarmInstance> alarm =
            alarmOf(&m_log, QStringLiteral("Sys:%1.alarm").arg(element.dp),
                    QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC), Constants::ArchiveOracle);
        OracleRows::convertColumns(columns, rows.at(row), *alarm);
        extend(*alarm, element);
        return alarm;
    };
    OracleRows::compareWithFilter(
        OracleRows::selectRows(*m_configuration, QueryFilterJson::hourRequest(&m_log, {QStringLiteral("Sys")}, sets),
                               rows, alarmOfRow),
        rowLimit, exact);
}

void MirantCriteriaTest::extend(AlarmInstance& alarm, const ArchivedElement& element) const
{
    m_configuration->extendAlarm(alarm);
    if (!element.alarmType.isEmpty())
        alarm.setProperty(QStringLiteral("alarmType"), element.alarmType, Qt::DisplayRole, false);
    if (!element.master.isEmpty())
        alarm.setProperty(QStringLiteral("master"), element.master, Qt::DisplayRole, false);
}

void MirantCriteriaTest::valueArchiveSelectsWhatMemoryPasses_data()
{
    QTest::addColumn<QString>("sets");
    // The query ends with FIRST: its conditions select exactly what the filter passes.
    QTest::addColumn<bool>("exact");

    using QueryFilterJson::ruleSet;
    // A comment condition selects more than six-field comments of names of the
    // package's naming: a "*" also takes a "~", and other names show no comment field.
    QTest::newRow("domain") << sets({ruleSet({pattern("domain", "D1")})}) << false;
    QTest::newRow("panel") << sets({ruleSet({pattern("ovPanel", "P*")})}) << false;
    QTest::newRow("nature, two patterns") << sets({ruleSet({pattern("nature", "N1;N?")})}) << false;
    // Other names show the whole comment as description; without six fields the
    // alias is the element's alias.
    QTest::newRow("description") << sets({ruleSet({pattern("description", "Feed*")})}) << false;
    QTest::newRow("alias") << sets({ruleSet({pattern("alias", "PUMP*")})}) << false;
    QTest::newRow("alias or domain")
        << sets({ruleSet({pattern("alias", "PUMP-?")}), ruleSet({pattern("domain", "D2")})}) << false;
    // A filter that passes an alarm without the field passes alarms that no
    // condition on the comment selects.
    QTest::newRow("any description") << sets({ruleSet({pattern("description", "**")})}) << false;
    QTest::newRow("any alias") << sets({ruleSet({pattern("alias", "**")})}) << false;
    // A "*" of a name form also takes a "-": the name filters stay in memory too.
    QTest::newRow("application") << sets({ruleSet({pattern("application", "WATER")})}) << false;
    QTest::newRow("device type") << sets({ruleSet({pattern("deviceType", "PUMP")})}) << false;
    QTest::newRow("any application") << sets({ruleSet({pattern("application", "**")})}) << false;
}

void MirantCriteriaTest::valueArchiveSelectsWhatMemoryPasses()
{
    QFETCH(QString, sets);
    QFETCH(bool, exact);

    SourceAndFilter filter = QueryFilterJson::hourRequest(&m_log, {QStringLiteral("Sys")}, sets);
    filter.sourceMode = Constants::ArchiveValarch;
    QueryBuilderValarch builder(*m_configuration, QueryFilterParams());
    QStringList warnings;
    QVERIFY(builder.prepareQuery(filter, QStringLiteral("Sys"), warnings));
    const QString text = builder.getQueryText();
    SimAlertQuery query;
    QString error;
    QVERIFY2(query.parse(text, error), qPrintable(error + QStringLiteral(" in ") + text));

    const QDateTime time(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC);
    QStringList selected;
    QStringList passed;
    for (const ArchivedElement& element : archivedElements()) {
        SimAlertQuery::Subject subject;
        subject.systemName = QStringLiteral("Sys");
        subject.dpName = element.dp;
        subject.elementPath = QStringLiteral("alarm");
        subject.time = time;
        subject.comment = element.comment;
        subject.alias = element.alias;
        if (query.matches(subject))
            selected << element.dp;
        // The alarm as the value-archive source makes it.
        const QSharedPointer<AlarmInstance> alarm =
            alarmOf(&m_log, QStringLiteral("Sys:%1.alarm").arg(element.dp), time, Constants::ArchiveValarch);
        extend(*alarm, element);
        if (filter.alarmMatches(alarm))
            passed << element.dp;
    }
    for (const QString& dp : qAsConst(passed))
        QVERIFY2(selected.contains(dp), qPrintable(dp + QStringLiteral(" lost by: ") + text));
    QCOMPARE(text.contains(QLatin1String(" FIRST ")), exact);
    if (exact)
        QCOMPARE(selected, passed);
}

QTEST_GUILESS_MAIN(MirantCriteriaTest)
#include "tst_mirantcriteria.moc"
