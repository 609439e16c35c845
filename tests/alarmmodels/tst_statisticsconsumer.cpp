/*
 * Checks a filter statistics consumer against a simulated platform: a test writes a filter's name
 * and JSON to the data point filterA or filterB, lets the simulation go idle and reads the
 * consumer's members. All tests share one model with two alarms, of priority 3 and 7, so the total
 * shown tells which filter is in force. init() writes both saved filters anew before each test,
 * because tests overwrite them. Answers arrive asynchronously, so a check of arrived data has to
 * come after sim::waitForIdle(), while a check of the connection state may come right after the
 * call.
 */
#include "EmptyPluginProject.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "SourcedModel.h"
#include "TestConsumer.h"
#include "TestPlant.h"
#include "TestProjectSource.h"

#include "../core/LogCapture.h"

#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsValue.h"
#include "FilterStatisticsValueConsumer.h"
#include "PropertyId.h"
#include "Sim.h"
#include "TextVar.h"
#include "WildcardConfig.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {
// A consumer that counts the changes of its match with the screen's filter.
class CountingConsumer : public FilterStatisticsValueConsumer
{
public:
    using FilterStatisticsValueConsumer::FilterStatisticsValueConsumer;
    // The base class runs first, so the consumer behaves as it would without the counter; the
    // count rises by one for each notification, whether a match begins or ends.
    void matchCurrentFilterChanged() override
    {
        FilterStatisticsValueConsumer::matchCurrentFilterChanged();
        ++m_matchChanges;
    }
    int m_matchChanges = 0;
};

// Of the two alarms in the shared model, >5 lets only priority 7 through, so statistics of this
// filter total 1.
const char* const highJson =
    R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">5"}}]}]})";
// Both priorities, 3 and 7, are above 0, so the total is 2. The different totals let a test tell
// which of the two filters was applied.
const char* const anyJson =
    R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Priority", "numbers": ">0"}}]}]})";
}

// What a statistics display shows for a saved filter: the filter read from and
// followed in its configuration data point, statistics of it on a model, its
// match with the screen's filter and the value processors of the templates.
class StatisticsConsumerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs this slot with the test of the same name by its _data suffix and runs that
    // test once for each row.
    void processorsOfTemplatesAndColours_data();
    void processorsOfTemplatesAndColours();
    void followsTheSavedFilter();
    void brokenFiltersKeepTheLastStatistics();
    void nothingArrivesAfterLeavingAConnection();
    void nothingArrivesAfterDestruction();
    void connectionErrors();
    void hotLinkGroups();
    void matchWithTheScreenFilter();
    void cleanupTestCase();

private:
    // Gives a new consumer on the shared model, without a filter data point. The caller owns it,
    // so it is normally destroyed at the end of the test function, before cleanup() lets the
    // remaining answers arrive.
    std::unique_ptr<CountingConsumer> consumer()
    {
        std::unique_ptr<CountingConsumer> result(new CountingConsumer(m_wildcards));
        result->setModel(m_model);
        return result;
    }
    // Name and JSON are two separate writes, and the wait follows only when both succeed. On
    // return a connected consumer has had the chance to take both values.
    static bool setSaved(const QString& dp, const QString& name, const QString& json)
    {
        return sim::setValue(dp + QStringLiteral(".FilterName"), name) &&
               sim::setValue(dp + QStringLiteral(".FilterJSON"), json) && sim::waitForIdle();
    }
    // The parse error is dropped, so callers must pass JSON that parses.
    SourceAndFilter filter(const QString& json)
    {
        QString error;
        return FilterRuleContainer::createFromJson(m_wildcards, json, QStringLiteral("screen"), error);
    }
    // Returns -1 while there is no statistics object, which keeps that case apart from 0, the
    // total of statistics that exist but have no model to count.
    static int total(const FilterStatisticsValueConsumer& consumer)
    {
        return consumer.m_statistics ? consumer.m_statistics->getAlarmCount(FilterStatistics::Total) : -1;
    }

    // Declared before the members that take its address: members are built in this order and
    // destroyed in reverse, so the log outlives those that write to it.
    LogCapture m_log;
    WildcardConfig m_wildcards{&m_log};
    EmptyPluginProject m_project;
    QSharedPointer<TestProjectSource> m_source;
    QSharedPointer<AlarmsModel> m_model;
    // Keeps the model its source's target while statistics come and go.
    TestConsumer m_keeper{&m_log};
};

void StatisticsConsumerTest::initTestCase()
{
    // Later checks compare log messages as whole texts, so the form of the messages is settled
    // once, before anything is logged.
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    // The type has to exist before the two data points made from it. Its elements are the ones
    // setSaved() writes.
    QVERIFY(sim::addType(QStringLiteral("FilterConfig"),
                         {{QStringLiteral("FilterName"), TEXT_VAR}, {QStringLiteral("FilterJSON"), TEXT_VAR}}));
    QVERIFY(sim::addDp(QStringLiteral("filterA"), QStringLiteral("FilterConfig")));
    QVERIFY(sim::addDp(QStringLiteral("filterB"), QStringLiteral("FilterConfig")));
    m_source.reset(new TestProjectSource(AlarmSourceConfiguration(&m_log), Constants::Online));
    m_model = SourcedModel::create(AlarmModelConfiguration(&m_log), m_source);
    m_model->addConsumer(&m_keeper);
    // Each colour belongs to one priority, which followsTheSavedFilter() uses: under >5 only the
    // alarm with priority 7 is left, so blue counts as used and red does not.
    m_model->updateAlarms(ProxyTestSupport::batch({ProxyTestSupport::alarm(&m_log, AlarmSpec().at(100).prio(3).colors("red")),
                                                   ProxyTestSupport::alarm(&m_log, AlarmSpec().at(110).prio(7).colors("blue"))}),
                          false);
}

void StatisticsConsumerTest::init()
{
    // Tests look for messages in the log, so one left by an earlier test could satisfy a check
    // wrongly.
    m_log.clear();
    QVERIFY(setSaved(QStringLiteral("filterA"), QStringLiteral("High"), QString::fromLatin1(highJson)));
    QVERIFY(setSaved(QStringLiteral("filterB"), QStringLiteral("Any"), QString::fromLatin1(anyJson)));
}

void StatisticsConsumerTest::cleanup()
{
    // By now the consumer of the test function is gone; answers still on their way are handled
    // here and cannot reach into the next test.
    QVERIFY(sim::waitForIdle());
}

void StatisticsConsumerTest::cleanupTestCase()
{
    // The model was given the bare address of m_keeper, so the keeper is taken out while the model
    // still exists. The model is then released before the source it was created on.
    m_model->removeConsumer(&m_keeper);
    m_model.reset();
    m_source.reset();
    // Answer objects of connections whose end the platform refused belong to it.
    sim::reset();
}

// The numbers in back and fore are values of StatsColorSource. keys lists every processor expected
// after the setters ran, and backKey and foreKey name the processor each colour must point to.
void StatisticsConsumerTest::processorsOfTemplatesAndColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("fore");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("textHasColor");
    QTest::addColumn<QString>("backKey");
    QTest::addColumn<QString>("foreKey");
    // The key %{name} is expected even with empty templates, and so it appears in every row.
    QTest::newRow("new consumer") << "" << "" << 0 << 0 << QStringList{"%{name}"} << false << "" << "";
    // Expected keys stand in code unit order, not in the order of the template. In the last row
    // %{newFg} therefore precedes %{new}}: at the first difference F sorts before the closing
    // brace.
    QTest::newRow("count keys") << "%{came} of %{total}" << "" << 0 << 0
                                << QStringList{"%{came}", "%{name}", "%{total}"} << false << "" << "";
    // Keys are collected from text and tooltip alike. %{Total} adds none, as case counts, and the
    // colour key %{wentBg} in the text makes textHasColor true.
    QTest::newRow("keys of the went type") << "%{wentBg}" << "%{wentFg} %{wentTime} %{Total}" << 0 << 0
                                           << QStringList{"%{name}", "%{wentBg}", "%{wentFg}", "%{wentTime}"} << true
                                           << "" << "";
    // Both colours use the same source, so one processor is created and both pointers lead to it.
    QTest::newRow("one source for both colours") << "" << "" << 3 << 3 << QStringList{"%{cameBg}", "%{name}"} << false
                                                 << "%{cameBg}" << "%{cameBg}";
    // Neither colour key occurs in the templates; the processors %{notAckBg} and %{newFg} come
    // from the colour sources 7 and 10 alone.
    QTest::newRow("back and fore sources") << "%{new}" << "" << 7 << 10
                                           << QStringList{"%{name}", "%{newFg}", "%{new}", "%{notAckBg}"} << false
                                           << "%{notAckBg}" << "%{newFg}";
}

void StatisticsConsumerTest::processorsOfTemplatesAndColours()
{
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(int, back);
    QFETCH(int, fore);
    QFETCH(QStringList, keys);
    QFETCH(bool, textHasColor);
    QFETCH(QString, backKey);
    QFETCH(QString, foreKey);
    const auto display = consumer();
    QCOMPARE(display->m_text, QStringLiteral("???"));
    QCOMPARE(display->m_toolTip, QStringLiteral("Filter statistics consumer is not configured"));
    display->setTextTemplate(text);
    display->setTooTipTemplate(toolTip);
    display->setBackColorSource(static_cast<FilterViewItemConfiguration::StatsColorSource>(back));
    display->setForeColorSource(static_cast<FilterViewItemConfiguration::StatsColorSource>(fore));
    QCOMPARE(display->m_statProcessors.keys(), keys);
    QCOMPARE(display->m_textHasColorKey, textHasColor);
    // Colour processors must carry the alarm type of their key: in the row with the went keys all
    // of them are of type Went, in the other rows none is.
    for (const FilterStatisticsValue* processor : qAsConst(display->m_statProcessors)) {
        if (processor->isColor())
            QCOMPARE(processor->m_type == FilterStatistics::Went, text.contains("went"));
    }
    // value() yields a null pointer for a key the map does not hold, so rows without a colour
    // source require the pointer to be null.
    QCOMPARE(display->m_backColorSourceProcessor, display->m_statProcessors.value(backKey));
    QCOMPARE(display->m_foreColorSourceProcessor, display->m_statProcessors.value(foreKey));
    // A colour processor cannot be made without a colour source: the call returns false and logs
    // the reason.
    QVERIFY(!display->addStatProcessorColor(QStringLiteral("%{came}"), FilterStatistics::Came,
                                            FilterViewItemConfiguration::None));
    QVERIFY(m_log.messages().contains(QStringLiteral("3|unexpected call of addStatProcessorColor() with empty colorSource")));
}

void StatisticsConsumerTest::followsTheSavedFilter()
{
    const auto display = consumer();
    display->setBackColorSource(FilterViewItemConfiguration::TotalBg);
    display->setFilterDpName(QStringLiteral("filterA"));
    // The connection counts as made as soon as the request is accepted. The statistics exist only
    // after the first answer, hence the wait before they are read.
    QVERIFY(display->m_connected);
    QVERIFY(sim::waitForIdle());
    QVERIFY(display->m_statistics);
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("High"));
    QCOMPARE(total(*display), 1);

    // The colour in use, as the processor saw it.
    FilterStatisticsValue* back = display->m_backColorSourceProcessor;
    // isChanged() hands the processor the current statistics, and the colour checks after it ask
    // about what the processor saw then, so the order matters.
    QVERIFY(back->isChanged(display->m_statistics));
    QVERIFY(display->isColorUsed(QStringLiteral("blue")));
    QVERIFY(!display->isColorUsed(QStringLiteral("red")));
    QVERIFY(!display->isColorUsed(QString()));

    // A change of one element brings both: a new statistics object for the new filter.
    QVERIFY(sim::setValue(QStringLiteral("filterA.FilterJSON"), QString::fromLatin1(anyJson)));
    QVERIFY(sim::waitForIdle());
    // Only the JSON was written, so the name stays High while the total rises from 1 to 2.
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("High"));
    QCOMPARE(total(*display), 2);
    QVERIFY(sim::setValue(QStringLiteral("filterA.FilterName"), QStringLiteral("Every")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("Every"));

    // The pair mode and the model reach each new statistics object.
    display->setSingleRowPerPair(true);
    display->setModel(QSharedPointer<AlarmsModel>());
    // Without a model the statistics object is still there but has nothing to count, so the total
    // is 0 and not -1.
    QCOMPARE(total(*display), 0);
    display->setModel(m_model);
    QCOMPARE(total(*display), 2);
}

// A filter that cannot be read changes the text and the tooltip only; the statistics of the last
// good filter stay in use.
void StatisticsConsumerTest::brokenFiltersKeepTheLastStatistics()
{
    const auto display = consumer();
    display->setFilterDpName(QStringLiteral("filterA"));
    QVERIFY(sim::waitForIdle());
    // Kept to compare addresses later: the check is that the very same object remains, not an
    // equal new one.
    const FilterStatistics* counting = display->m_statistics;
    QVERIFY(counting);
    // This is well-formed JSON with a number where a boolean belongs, so it fails when the filter
    // is read, not in the JSON parser. Text that is no JSON at all is tried at the end through
    // setDpData().
    QVERIFY(sim::setValue(QStringLiteral("filterA.FilterJSON"), QStringLiteral(R"({"matchCase": 1})")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(display->m_statistics, counting);
    QCOMPARE(total(*display), 1);
    QCOMPARE(display->m_text, QStringLiteral("???"));
    const QString parseError = QStringLiteral("Error parsing filter JSON string: The value of <root>.matchCase is not a boolean.");
    QCOMPARE(display->m_toolTip, QStringLiteral("Error parsing filter config: %1").arg(parseError));
    QVERIFY(m_log.messages().contains(
        QStringLiteral("3|error parsing filter definition for filter High: %1").arg(parseError)));
    QVERIFY(!display->setDpData(QStringLiteral("x"), QStringLiteral("no json")));
}

void StatisticsConsumerTest::nothingArrivesAfterLeavingAConnection()
{
    const auto display = consumer();
    display->setFilterDpName(QStringLiteral("filterA"));
    QVERIFY(sim::waitForIdle());

    // An empty name ends the connection.
    display->setFilterDpName(QString());
    QVERIFY(!display->m_connected);
    QCOMPARE(display->m_toolTip, QStringLiteral("Empty filter config DP name"));
    // Leaving the data point clears the name but still leaves a statistics object, so it can be
    // read here.
    QCOMPARE(display->m_statistics->m_name, QString());
    // This write must not reach the consumer now, but it also prepares the next step: connecting
    // to filterA again has to bring the name Late.
    QVERIFY(setSaved(QStringLiteral("filterA"), QStringLiteral("Late"), QString::fromLatin1(anyJson)));
    QCOMPARE(display->m_statistics->m_name, QString());

    // A disconnection the platform refuses: the old connection's changes are ignored.
    display->setFilterDpName(QStringLiteral("filterA"));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("Late"));
    // One refusal is enough: switching first asks to disconnect from filterA, which is refused,
    // and then to connect to filterB, which goes through.
    sim::refuseRequests(1);
    display->setFilterDpName(QStringLiteral("filterB"));
    QVERIFY(m_log.messages().contains(QStringLiteral("3|Failed to disconnect in FilterStatisticsValueConsumer destructor")));
    QVERIFY(sim::waitForIdle());
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("Any"));
    // If the old connection still counted, the name would become Stale and the total 1. Any and 2
    // show that filterB alone is followed.
    QVERIFY(setSaved(QStringLiteral("filterA"), QStringLiteral("Stale"), QString::fromLatin1(highJson)));
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("Any"));
    QCOMPARE(total(*display), 2);
}

void StatisticsConsumerTest::nothingArrivesAfterDestruction()
{
    // One consumer is left normally, one while the platform refuses the disconnection.
    for (bool refuse : {false, true}) {
        auto display = consumer();
        display->setFilterDpName(QStringLiteral("filterB"));
        QVERIFY(sim::waitForIdle());
        // There is no wait after this write, so the change is still under way when the consumer is
        // destroyed.
        QVERIFY(sim::setValue(QStringLiteral("filterB.FilterName"), QStringLiteral("Changing")));
        // Armed right before the destruction, so that the disconnection is the request it hits.
        if (refuse)
            sim::refuseRequests(1);
        display.reset();
        // Drops what the destruction itself logged, such as the refused disconnection; only
        // messages that come later are judged.
        m_log.clear();
        QVERIFY(sim::waitForIdle());
        QVERIFY(setSaved(QStringLiteral("filterB"), QStringLiteral("After"), QString::fromLatin1(anyJson)));
        // The model's live-value timer may tick meanwhile on a slow machine; its Debug
        // lines are not about the consumer.
        const QStringList left = m_log.messages().filter(QRegularExpression(QStringLiteral(
            "^(?!0\\|(start flusing requests|no pending requests|period expired for live DPE values|"
            "no live DPE values required))")));
        // The lookahead in the pattern removes just the lines that start with 0| and one of the
        // four timer texts. Any other line fails the test and is printed.
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }
}

void StatisticsConsumerTest::connectionErrors()
{
    const auto display = consumer();
    // This fails while the element name is resolved, so the tooltip names the element and not the
    // connection.
    display->setFilterDpName(QStringLiteral("nope"));
    QVERIFY(!display->m_connected);
    QCOMPARE(display->m_toolTip, QStringLiteral("Failed to find DpIdentifier for DPE 'nope.FilterName:_online.._value'"));

    // The consumer has no connection to end at this point, so the refused request is the connect
    // itself and no hot link object may remain.
    sim::refuseRequests(1);
    display->setFilterDpName(QStringLiteral("filterA"));
    QVERIFY(!display->m_connected);
    QVERIFY(!display->m_hotLink);
    QCOMPARE(display->m_toolTip, QStringLiteral("Connection to DP filterA failed"));

    // The same name as in the failed attempt has to work now: a failure must not leave filterA
    // noted as the current data point.
    display->setFilterDpName(QStringLiteral("filterA"));
    QVERIFY(display->m_connected);
    display->disconnect();
    QVERIFY(!display->m_connected);
    QCOMPARE(display->m_toolTip, QStringLiteral("Disconnected from config DP"));
}

// Calls the callback object directly, without a data point, to feed it groups of the wrong size
// and errors.
void StatisticsConsumerTest::hotLinkGroups()
{
    const auto display = consumer();
    // Declared after display and thus destroyed before it, so the object does not outlive its
    // owner.
    FilterStatisticsValueConsumer::FilterConfigHotLink hotLink(display.get());
    DpHLGroup single;
    single.appendItem(DpIdentifier(), new TextVar(CharString("x")));
    hotLink.hotLinkCallBack(single);
    DpHLGroup three;
    // The first two values would make a valid filter, so it is the count of 3 alone that causes
    // the refusal.
    for (const char* text : {"Three", highJson, "z"})
        three.appendItem(DpIdentifier(), new TextVar(CharString(text)));
    hotLink.hotLinkCallBack(three);
    DpHLGroup failed;
    failed.setError(ErrClass(144, CharString("connection lost")));
    hotLink.hotLinkCallBack(failed);
    // Errors reach the object on two paths: in a hot link group, as above, and in the answer to
    // the connect request, as here. Each has its own message.
    DpMsgAnswer answer;
    AnswerGroup* broken = new AnswerGroup;
    broken->setError(ErrClass(7, CharString("no such element")));
    answer.appendGroup(broken);
    hotLink.hotLinkCallBack(answer);
    // The whole list is compared, so each of the four bad inputs has to log exactly one such
    // message, in the order of the calls.
    QCOMPARE(m_log.messages().filter(QStringLiteral("3|")),
             (QStringList{"3|[FilterStatisticsValueConsumer::FilterConfigHotLink]: list of variables contains 1, while 2 items are expected",
                          "3|[FilterStatisticsValueConsumer::FilterConfigHotLink]: list of variables contains 3, while 2 items are expected",
                          "3|[FilterConfigHotLink] error arrived: connection lost",
                          "3|[FilterStatisticsValueConsumer::FilterConfigHotLink] Receiving DpMsgAnswer error: Error 7: no such element"}));
    QVERIFY(!display->m_statistics);

    // Two values make the filter current.
    DpHLGroup two;
    // The position decides what a value means: first the name, then the filter JSON. The
    // identifiers are left empty.
    for (const char* text : {"Two", highJson})
        two.appendItem(DpIdentifier(), new TextVar(CharString(text)));
    hotLink.hotLinkCallBack(two);
    QCOMPARE(display->m_statistics->m_name, QStringLiteral("Two"));

    // An object without owner does nothing.
    FilterStatisticsValueConsumer::FilterConfigHotLink orphan(nullptr);
    QVERIFY(orphan.m_consumerGone);
    // The group is the valid one from above, so only the missing owner can keep it from being
    // applied.
    orphan.hotLinkCallBack(two);
}

// compareWithCurrentFilter() returns whether the match changed, not whether there is one; the
// match itself is in m_matchCurrentFilter.
void StatisticsConsumerTest::matchWithTheScreenFilter()
{
    const auto display = consumer();
    // Without statistics an empty filter is compared.
    QVERIFY(display->getFilter().isNull());
    QVERIFY(display->compareWithCurrentFilter(SourceAndFilter(&m_log, QString())));
    QCOMPARE(display->m_matchChanges, 1);
    // True again, although the filters differ: the match between two empty filters ends here, and
    // that is a change.
    QVERIFY(display->compareWithCurrentFilter(filter(QString::fromLatin1(highJson))));
    QCOMPARE(display->m_matchChanges, 2);
    QVERIFY(!display->m_matchCurrentFilter);

    // A saved filter equal to the screen's one matches when it arrives.
    display->setFilterDpName(QStringLiteral("filterA"));
    QVERIFY(sim::waitForIdle());
    QVERIFY(display->m_matchCurrentFilter);
    // The screen's filter was handed over before the saved one arrived, so the consumer has to
    // remember it and compare again by itself.
    QCOMPARE(display->m_matchChanges, 3);
    QVERIFY(!display->compareWithCurrentFilter(filter(QString::fromLatin1(highJson))));
    QCOMPARE(display->m_matchChanges, 3);
    QVERIFY(display->getFilter().isFilterEqual(filter(QString::fromLatin1(highJson))));

    // Leaving the data point ends the match.
    display->setFilterDpName(QStringLiteral("filterB"));
    // Checked without waiting: the match ends with the switch, before any value of filterB has
    // arrived.
    QVERIFY(!display->m_matchCurrentFilter);
    QCOMPARE(display->m_matchChanges, 4);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(StatisticsConsumerTest)
#include "tst_statisticsconsumer.moc"
