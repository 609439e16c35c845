#include "PluginTestSupport.h"

#include "../core/LogCapture.h"

#include "AlarmSourceConfiguration.h"
#include "OracleValueFilter.h"
#include "PluginProject.h"
#include "QueryBuilderOracle.h"
#include "QueryBuilderValarch.h"
#include "Sim.h"
#include "SysOracleArchive.h"
#include "TimeRange.h"
#include "ValarchValueFilter.h"
#include "ValueFilter.h"
#include "converterOracle.h"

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

private:
    SourceAndFilter request(const QString& filterJson, Constants::SourceMode mode) const;

    LogCapture m_log;
    PluginProject m_project;
    AlarmSourceConfiguration* m_configuration = nullptr;
};

void MirantCriteriaTest::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, QStringLiteral("Sys"), true));
    QVERIFY(sim::setConnectedSystems({1}));
    QVERIFY(sim::addType(QStringLiteral("_RDBArchive"), {{"schema", DYNTEXT_VAR}}));
    QVERIFY(sim::addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive")));
    QVERIFY(sim::addType(QStringLiteral("BREVO_AnalogAlarm"), {{"alarm", INTEGER_VAR}}));
    QVERIFY(sim::addType(QStringLiteral("Pump"), {{"alarm", INTEGER_VAR}}));
    QVERIFY(sim::addDp(QStringLiteral("x"), QStringLiteral("Pump")));
    QVERIFY(sim::addDp(QStringLiteral("ov-PLC1-WATER-PUMP-0001"), QStringLiteral("Pump")));
    useFreshCopy(m_project, QStringLiteral("project"), QStringLiteral("Felsin"));
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    SysOracleArchive::init(&m_log);
    QVERIFY(sim::waitForIdle());
    m_configuration = new AlarmSourceConfiguration(&m_log);
    QVERIFY(configure(*m_configuration, QStringLiteral("Felsin")));
    // The builders join the chains once the property source exists.
    QVERIFY(!m_configuration->getAllAlarmProps().isEmpty());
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
    QTest::newRow("device type pattern: both prefixes")
        << R"({"valueId": "deviceType", "pattern": "PU*"})" << true << true << 2
        << QStringList{"(" + elementLike.arg(":P1") + " OR " + elementLike.arg(":P2") + ")"}
        << QStringList{":P1=%:ov-%-%-PU%-%", ":P2=%:su-%-%-PU%-%"} << QStringList() << 2
        << QStringList{R"(((_DP LIKE "ov-*-*-PU*-*") OR (_DP LIKE "su-*-*-PU*-*")))"};
    QTest::newRow("application pattern with a LIKE character")
        << R"({"valueId": "application", "pattern": "A_B"})" << true << true << 2
        << QStringList{R"(((el.element_name  LIKE :P1 ESCAPE '\') OR (el.element_name  LIKE :P2 ESCAPE '\')))"}
        << QStringList{R"(:P1=%:ov-%-A\_B-%-%)", R"(:P2=%:su-%-A\_B-%-%)"} << QStringList() << 2
        << QStringList{R"(((_DP LIKE "ov-*-A_B-*-*") OR (_DP LIKE "su-*-A_B-*-*")))"};
    QTest::newRow("device type single value") << R"({"valueId": "deviceType", "singleValue": {"QString": "PUMP"}})"
                                               << true << true << 1 << QStringList() << QStringList()
                                               << QStringList() << 1 << QStringList();
    QTest::newRow("alias, case-insensitive: only the Oracle archive")
        << R"({"valueId": "alias", "pattern": "PUMP*"})" << false << true << 2
        << QStringList{"((mirantDpeComment.comment_ COLLATE BINARY_CI LIKE :P1))"}
        << QStringList{":P1=%~%~PUMP%~%~%~%"}
        << QStringList{"case-insensitive string pattern for filter on alias"} << 1 << QStringList();
    QTest::newRow("description with a double quote: bound, or left to memory")
        << R"({"valueId": "description", "pattern": "say \"hi\""})" << true << true << 2
        << QStringList{"(" + commentLike.arg(":P1") + ")"} << QStringList{R"(:P1=%~%~%~say "hi"~%~%)"}
        << QStringList() << 1 << QStringList();
    QTest::newRow("bracket class: not a LIKE pattern")
        << R"({"valueId": "ovPanel", "pattern": "[AB]*"})" << true << true << 1 << QStringList() << QStringList()
        << QStringList() << 2 << QStringList{R"(((_COMMENT LIKE "*~*~*~*~*~[AB]*")))"};
    QTest::newRow("two patterns, one condition")
        << R"({"valueId": "domain", "pattern": "A*;B"})" << true << true << 2
        << QStringList{"(" + commentLike.arg(":P1") + " OR " + commentLike.arg(":P2") + ")"}
        << QStringList{":P1=A%~%~%~%~%~%", ":P2=B~%~%~%~%~%"} << QStringList() << 2
        << QStringList{R"(((_COMMENT LIKE "A*~*~*~*~*~*") OR (_COMMENT LIKE "B~*~*~*~*~*")))"};
    QTest::newRow("alarm type pattern in an include set")
        << R"({"valueId": "alarmType", "pattern": "Valve*"})" << true << true << 4
        << QStringList{QStringLiteral("((el.dpt_name IN %1) OR ((%2) AND ( NOT (el.dpt_name IN %1))))")
                           .arg(brevoTypes, commentLike.arg(":P1"))}
        << QStringList{":P1=%~%~%~%~Valve%~%"} << QStringList() << 4
        << QStringList{QStringLiteral(R"(((_DPT IN %1) OR (((_COMMENT LIKE "*~*~*~*~Valve*~*")) AND )"
                                      R"(((_DPT != "BREVO_AnalogAlarm") AND (_DPT != "BREVO_DigitalAlarm")))))")
                           .arg(valarchBrevoTypes)};
    QTest::newRow("alarm type pattern in an exclude set")
        << R"({"valueId": "alarmType", "pattern": "Valve*"})" << true << false << 4
        << QStringList{"(" + commentLike.arg(":P1") + ")", "( NOT (el.dpt_name IN " + brevoTypes + "))"}
        << QStringList{":P1=%~%~%~%~Valve%~%"} << QStringList() << 4
        << QStringList{R"(((_COMMENT LIKE "*~*~*~*~Valve*~*")))",
                       R"(((_DPT != "BREVO_AnalogAlarm") AND (_DPT != "BREVO_DigitalAlarm")))"};
    QTest::newRow("alarm type single value")
        << R"({"valueId": "alarmType", "singleValue": {"QString": "Valve"}})" << true << true << 1 << QStringList()
        << QStringList() << QStringList() << 3 << QStringList();
    QTest::newRow("master in an include set")
        << R"({"valueId": "master", "pattern": "PLC*"})" << true << true << 4
        << QStringList{"(el.dpt_name IN " + brevoTypes + ")"} << QStringList() << QStringList() << 4
        << QStringList{"(_DPT IN " + valarchBrevoTypes + ")"};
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
    QCOMPARE(int(chain.first()->processValueFilter(filter, true, warnings)), 2);
    QStringList conditions = chain.first()->getPositiveParts();
    QStringList binds;
    renameParameters(conditions, chain.first()->getBindParameters(), binds);
    QCOMPARE(conditions, QStringList{"((c.text  LIKE :P1))"});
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
    QVERIFY2(conditions.first().contains("(((mirantDpeComment.comment_  LIKE :P1)))"), qPrintable(conditions.first()));
    QCOMPARE(binds, QStringList{":P1=%~%~PUMP%~%~%~%"});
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

QTEST_GUILESS_MAIN(MirantCriteriaTest)
#include "tst_mirantcriteria.moc"
