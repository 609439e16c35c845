/*
 * Pins down the numbers, names and texts that Constants publishes for its enumerations and status
 * displays. Some checks go through Qt's meta-object system, the others through the lookup
 * functions, in both directions where a name and a number belong together. Numbers just outside an
 * enumeration are tried as well, because the lookups answer them differently: with an empty text
 * for source states and with "unknown" plus the number for value sources and column visibilities.
 */
#include <QtTest>

#include "Constants.h"

#include <QMetaEnum>

class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void metaEnums();
    void sourceStateVisibleName_data();
    void sourceStateVisibleName();
    void valueSourceNames_data();
    void valueSourceNames();
    void valueSourceUnknown_data();
    void valueSourceUnknown();
    void valueSourceNamesCaseSensitive();
    void columnVisibilityNames();
    void orderedColumnVisibilityNames();
    void filterStatisticsMap();
    void stateTexts();
};

void TestEnums::metaEnums()
{
    const QMetaEnum mode = QMetaEnum::fromType<Constants::SourceMode>();
    QCOMPARE(QString(mode.name()), QStringLiteral("SourceMode"));
    // Fixing the number of keys makes the test fail as soon as a mode is added or removed, even if
    // the values checked below stay the same.
    QCOMPARE(mode.keyCount(), 4);
    QCOMPARE(mode.keyToValue("None"), 0);
    QCOMPARE(mode.keyToValue("ArchiveValarch"), 3);

    // Configuration readers find the enumeration by name on the gadget's meta-object.
    const int index = Constants::staticMetaObject.indexOfEnumerator("SourceMode");
    QVERIFY(index >= 0);
    QCOMPARE(Constants::staticMetaObject.enumerator(index).keyToValue("ArchiveOracle"), 2);

    const QMetaEnum state = QMetaEnum::fromType<Constants::SourceState>();
    QCOMPARE(state.keyCount(), 10);
    QCOMPARE(state.keyToValue("Prepare"), 2);
    QCOMPARE(state.keyToValue("QueryAborted"), 9);

    // Both can travel in queued signals and variants.
    QVERIFY(QMetaType::isRegistered(qMetaTypeId<Constants::SourceMode>()));
    QVERIFY(QMetaType::isRegistered(qMetaTypeId<Constants::SourceState>()));
    // Storing the value in a QVariant and reading it back requires the type to be known to the
    // meta-type system.
    QCOMPARE(QVariant::fromValue(Constants::QueryFailed).value<Constants::SourceState>(), Constants::QueryFailed);
}

void TestEnums::sourceStateVisibleName_data()
{
    // Held as int so that rows can also contain numbers that are no enumerator; the cast takes
    // place in the test body.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");

    QTest::newRow("Invalid") << 0 << "Invalid";
    QTest::newRow("Idle") << 1 << "Idle";
    // The visible text may differ from the key: the key is "Prepare", the text shown is
    // "Preparing".
    QTest::newRow("Prepare") << 2 << "Preparing";
    QTest::newRow("Connect") << 3 << "Connecting";
    QTest::newRow("Connected") << 4 << "Connected";
    QTest::newRow("Query") << 5 << "Query running";
    QTest::newRow("QueryResult") << 6 << "Processing query results";
    QTest::newRow("QueryFinished") << 7 << "Query completed";
    QTest::newRow("QueryFailed") << 8 << "Query failed";
    QTest::newRow("QueryAborted") << 9 << "Query aborted";
    // 9 is the last state, so 10 and -1 are the nearest values outside; both must give an empty
    // text.
    QTest::newRow("above range") << 10 << "";
    QTest::newRow("below range") << -1 << "";
}

void TestEnums::sourceStateVisibleName()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    const QString result = Constants::getSourceStateVisibleName(static_cast<Constants::SourceState>(state));
    QCOMPARE(result, name);
}

void TestEnums::valueSourceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");

    QTest::newRow("this") << "this" << int(Constants::This);
    QTest::newRow("partner") << "partner" << int(Constants::Partner);
    QTest::newRow("came") << "came" << int(Constants::Came);
    // Written as a number, unlike the rows above, so this row also fixes the value of the
    // enumerator and not just its name.
    QTest::newRow("went") << "went" << 3;
}

void TestEnums::valueSourceNames()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    const auto& rules = Constants::getValueSourceNameRules();
    QCOMPARE(rules.size(), 4);
    QVERIFY(rules.contains(name));
    // The name is looked up to get the number, and the number is then turned back into the name,
    // so the two directions cannot drift apart.
    QCOMPARE(int(rules.value(name)), value);
    QCOMPARE(Constants::getValueSourceName(rules.value(name)), name);
}

void TestEnums::valueSourceUnknown_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // A number without a name stays visible in the text, which keeps it recognisable in output: 7
    // gives "unknown 7".
    QTest::newRow("7") << 7 << "unknown 7";
    QTest::newRow("-1") << -1 << "unknown -1";
}

void TestEnums::valueSourceUnknown()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(Constants::getValueSourceName(static_cast<Constants::ValueSource>(value)), name);
}

void TestEnums::valueSourceNamesCaseSensitive()
{
    QVERIFY(!Constants::getValueSourceNameRules().contains(QStringLiteral("This")));
    QVERIFY(!Constants::getValueSourceNameRules().contains(QStringLiteral("WENT")));
}

void TestEnums::columnVisibilityNames()
{
    const auto& rules = Constants::getColumnVisibilityNameRules();
    QCOMPARE(rules.size(), 5);
    QCOMPARE(rules.value(QStringLiteral("never")), Constants::VisibleNever);
    QCOMPARE(rules.value(QStringLiteral("always")), Constants::VisibleAlways);
    QCOMPARE(rules.value(QStringLiteral("online")), Constants::VisibleOnline);
    QCOMPARE(rules.value(QStringLiteral("history")), Constants::VisibleHistory);
    QCOMPARE(rules.value(QStringLiteral("oldmeta")), Constants::VisibleOldMeta);

    // 4 is the last named visibility and 5 the first number beyond it, so this pair marks the
    // upper edge of the range.
    QCOMPARE(Constants::getColumnVisibilityName(static_cast<Constants::ColumnVisibility>(4)),
             QStringLiteral("oldmeta"));
    QCOMPARE(Constants::getColumnVisibilityName(static_cast<Constants::ColumnVisibility>(5)),
             QStringLiteral("unknown 5"));
}

void TestEnums::orderedColumnVisibilityNames()
{
    // The sequence itself is under test: it follows neither the alphabet nor the order of a sorted
    // map, so it cannot be taken from the rules' keys.
    QCOMPARE(Constants::getOrderedColumnVisibilityNames(),
             QStringList({"always", "never", "online", "history", "oldmeta"}));
    // The reduced list leaves out three names and keeps the remaining two in the same relative
    // order.
    QCOMPARE(Constants::getOrderedReducedColumnVisibilityNames(), QStringList({"never", "online"}));
}

void TestEnums::filterStatisticsMap()
{
    const auto& statistics = Constants::getFilterStatisticsMap();
    // The keys come back in alphabetical order, which is not the order of their numbers:
    // "total_alarms_count" is fourth here but has the value 0.
    QCOMPARE(statistics.keys(),
             QStringList({"filter_name", "filtered_alarms_count", "force_filtered_count", "total_alarms_count",
                          "unack_total_count"}));
    QCOMPARE(int(statistics.value(QStringLiteral("total_alarms_count"))), 0);
    QCOMPARE(int(statistics.value(QStringLiteral("filtered_alarms_count"))), 1);
    QCOMPARE(int(statistics.value(QStringLiteral("unack_total_count"))), 2);
    QCOMPARE(int(statistics.value(QStringLiteral("force_filtered_count"))), 3);
    QCOMPARE(int(statistics.value(QStringLiteral("filter_name"))), 4);
}

void TestEnums::stateTexts()
{
    QCOMPARE(Constants::ALARMSCREENWIDGET_RUNNING_STATE, QStringLiteral("ONLINE"));
    // The constant contains a placeholder, so it has to be completed with arg() before display; 12
    // gives "PAUSED - 12".
    QCOMPARE(Constants::ALARMSCREENWIDGET_PAUSED_STATE.arg(12), QStringLiteral("PAUSED - 12"));
}

QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
