/*
 * Builds small alarm proxies by hand and checks how they order, map, title and read their columns.
 * Each case makes one proxy of its own from two to four columns, while the log capture and the
 * installed project are shared by all cases. Column states are written as strings of title, width
 * and visibility, so user settings and results can be compared in the same form. Cases that read
 * cells first connect the system "Sys", wait until the simulation is idle, put a came and a went
 * alarm into the alarm model, and disconnect at the end.
 */
#include "EmptyPluginProject.h"
#include "ModelCheck.h"
#include "ModelTestAlarms.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "../core/LogCapture.h"

#include "AlarmViewColumn.h"
#include "AlarmsGroupRule.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "PropertyId.h"
#include "Sim.h"
#include "UserSettings.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

using namespace ProxyTestSupport;

// The proxy's own columns: their order from the configuration and the user's
// settings, the mapping onto the alarm model's columns and value sources, the
// header texts and what each cell answers per role.
class ProxyColumnsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these two by name: initTestCase runs once before the first case, init before
    // each case and before each data row.
    void initTestCase();
    void init();

    // A slot ending in _data fills a table, and the slot of the same name without the suffix runs
    // once per row.
    void userColumnsOrderTheConfiguredOnes_data();
    void userColumnsOrderTheConfiguredOnes();
    void invalidSettingsChangeNothing_data();
    void invalidSettingsChangeNothing();
    void viewChangesReachTheCollectedSettings();
    void columnsMapOntoPropertiesAndHalves();
    void headerShowsSortMarks();
    void cellsAnswerEveryRoleFromTheirSources();

private:
    // The caller owns the proxy; the tester is the proxy's child and is deleted with it. It is
    // attached before the proxy is handed out, so every later change a case makes is also checked
    // against Qt's model rules.
    std::unique_ptr<AlarmsProxyModel> proxy(const ProxyModelConfiguration& configuration)
    {
        std::unique_ptr<AlarmsProxyModel> result(new AlarmsProxyModel(configuration, nullptr));
        new QAbstractItemModelTester(result.get(), ModelCheck::reporting(),
                                     result.get());
        return result;
    }
    // The configured columns A to D as a configuration delivers them (width 50, never visible).
    ProxyModelConfiguration abcd()
    {
        // The position in this list gives the title: index 0 is Priority with title A, index 3 is
        // Comment with title D. Settings and sorting name a column by this title, not by its
        // property ID.
        const QStringList ids{"Priority", "Text", "Abbreviation", "Comment"};
        QList<QSharedPointer<AlarmsModelColumn>> columns;
        for (int i = 0; i < ids.size(); ++i)
            columns << column(&m_log, ids.at(i), QString(QChar('A' + i)), Constants::This, Constants::VisibleNever);
        return configuration(&m_log, columns);
    }
    // "<title>:<width>:<visibility>" of every proxy column.
    static QStringList describe(const AlarmsProxyModel& view)
    {
        QStringList result;
        for (const QSharedPointer<AlarmsModelColumn>& column : view.getColumnsDefinition(false))
            result << QStringLiteral("%1:%2:%3").arg(column->m_title).arg(column->m_width).arg(column->m_visibility);
        return result;
    }
    // Settings whose visible columns are "<title>:<width>:<visibility>" entries.
    UserSettings settings(const QStringList& columns)
    {
        UserSettings result(&m_log);
        for (const QString& entry : columns) {
            // Only the title is required: "C:70:1" gives all three values, a bare "A" gets width 0
            // and visibility 1. A title must not contain a colon, since it would be split there.
            const QStringList parts = entry.split(':');
            result.m_visibleColumns << QSharedPointer<AlarmViewColumn>::create(
                &m_log, parts.at(0), parts.value(1, "0").toInt(),
                static_cast<Constants::ColumnVisibility>(parts.value(2, "1").toInt()));
        }
        return result;
    }
    QSharedPointer<AlarmInstance> alarm(const AlarmSpec& spec, const QVariantMap& values = QVariantMap())
    {
        // The namespace has to be written out: inside the class the plain name finds this method,
        // which hides the helper.
        return ProxyTestSupport::alarm(&m_log, spec, values);
    }

    // Its address is passed to the columns, settings and alarms. The proxies and settings are
    // locals of the test functions, so they are gone before this member is.
    LogCapture m_log;
    EmptyPluginProject m_project;
};

// If a check fails here, Qt Test skips all the cases, which need the plant and the project.
void ProxyColumnsTest::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
}

// Messages of an earlier case or row must not satisfy a later check of the log.
void ProxyColumnsTest::init()
{
    m_log.clear();
}

// The expected orders fit one rule: the first named column keeps its place, and each later one
// moves directly behind the one named before it. With C, A the configured A B C D becomes B C A D.
// Named columns take width and visibility from the user, the others keep 50 and 0.
void ProxyColumnsTest::userColumnsOrderTheConfiguredOnes_data()
{
    QTest::addColumn<QStringList>("user");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no user columns") << QStringList() << QStringList{"A:50:0", "B:50:0", "C:50:0", "D:50:0"};
    QTest::newRow("user order first") << QStringList{"C:70:1", "A:0:2"}
                                      << QStringList{"B:50:0", "C:70:1", "A:0:2", "D:50:0"};
    QTest::newRow("all reordered") << QStringList{"D:10:1", "B:20:1", "A:30:1"}
                                   << QStringList{"C:50:0", "D:10:1", "B:20:1", "A:30:1"};
    // The first entry of a title wins: C keeps 70:1, and the later 5:3 has no effect on values or
    // order.
    QTest::newRow("a title twice counts once") << QStringList{"C:70:1", "A:60:1", "C:5:3"}
                                               << QStringList{"B:50:0", "C:70:1", "A:60:1", "D:50:0"};
    // X matches no column and adds none, yet it changes the result: A goes behind B, C and D
    // instead of keeping the first place.
    QTest::newRow("unknown title moves the unclaimed ones") << QStringList{"X:1:1", "A:60:1"}
                                                            << QStringList{"B:50:0", "C:50:0", "D:50:0", "A:60:1"};
}

// The rules are built directly because applyUserSettings would refuse the row with the unknown
// title before any column is arranged.
void ProxyColumnsTest::userColumnsOrderTheConfiguredOnes()
{
    QFETCH(QStringList, user);
    QFETCH(QStringList, expected);
    const auto view = proxy(abcd());
    // The proxy builds its columns from the settings (validation is the caller's).
    view->buildIndexConversionRules(settings(user));
    QCOMPARE(describe(*view), expected);
    QCOMPARE(view->columnCount(), 4);
    // The configuration's own definitions are not touched.
    QCOMPARE(view->getColumnsDefinition(false).size(), 4);
}

// An empty error marks the settings as valid; otherwise it is the exact reason expected. Positions
// in the reasons count from 0, so "Old A" as second entry is # 1.
void ProxyColumnsTest::invalidSettingsChangeNothing_data()
{
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("sorting");
    QTest::addColumn<QString>("groupBy");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown visible title")
        << QStringList{"A", "Old A"} << QStringList() << QString()
        << "title in visible column # 1 is not valid: title 'Old A' is not known to proxy model";
    QTest::newRow("empty sorting title") << QStringList{"A"} << QStringList{""} << QString()
                                         << "title in sorting column # 0 is not valid: title is empty";
    // Both titles are known here, so only the grouping rule can cause the refusal.
    QTest::newRow("unknown grouping property") << QStringList{"A"} << QStringList{"B"} << "Nope"
                                               << "unknown alarm property ID 'Nope' in grouping rules";
    QTest::newRow("valid") << QStringList{"B", "A"} << QStringList{"A"} << "Priority" << QString();
}

// Validating and applying must agree in result and reason. Refused settings must leave no trace,
// not even of their valid parts.
void ProxyColumnsTest::invalidSettingsChangeNothing()
{
    QFETCH(QStringList, visible);
    QFETCH(QStringList, sorting);
    QFETCH(QString, groupBy);
    QFETCH(QString, error);
    const auto view = proxy(abcd());
    UserSettings user = settings(visible);
    for (const QString& title : sorting)
        user.m_sortingOrder << QSharedPointer<SortingColumn>::create(&m_log, title, true);
    if (!groupBy.isEmpty()) {
        // The grouping is read from JSON into separate settings and only that part is taken over,
        // so the columns and sorting entered above stay as they are.
        UserSettings parsed(&m_log);
        QVERIFY(parsed.parseJsonText(
            QStringLiteral(R"({"GroupingConfiguration": {"groupingRules": [{"alarmPropId": "%1"}]}})").arg(groupBy)));
        user.m_groupingConfig = parsed.m_groupingConfig;
    }
    // Set in every row, also the invalid ones, so that settings applied in part would show up in
    // the pair mode.
    user.m_singleRowPerPair = true;
    QString reason;
    QCOMPARE(view->validateUserSettings(user, reason), error.isEmpty());
    QCOMPARE(reason, error);
    // Without this, the reason left by the validation could pass for the one of the apply call.
    reason.clear();
    QCOMPARE(view->applyUserSettings(user, reason), error.isEmpty());
    QCOMPARE(reason, error);
    if (error.isEmpty()) {
        // The entries were bare titles, hence width 0 and visibility 1. Only the two named columns
        // are compared.
        QCOMPARE(describe(*view).mid(0, 2), (QStringList{"B:0:1", "A:0:1"}));
        QVERIFY(view->isSingleRowPerPair());
    } else {
        QCOMPARE(describe(*view), (QStringList{"A:50:0", "B:50:0", "C:50:0", "D:50:0"}));
        QVERIFY(!view->isSingleRowPerPair());
    }
}

void ProxyColumnsTest::viewChangesReachTheCollectedSettings()
{
    const auto view = proxy(abcd());
    QString error;
    QVERIFY(view->applyUserSettings(settings({"C:70:1", "A:60:1"}), error));
    // The columns now stand as B, C, A, D. Column 1 is C and gets width 120. The widths 0 and -5
    // are ignored, so B keeps 50 and A keeps 60, and the indexes 9 and -1 hit no column. Showing
    // column 3 and hiding column 1 then gives D:50:1 and C:120:0.
    view->modifyColumnWidth(1, 120);
    view->modifyColumnWidth(0, 0);
    view->modifyColumnWidth(2, -5);
    view->modifyColumnWidth(9, 30);
    view->modifyColumnVisibility(3, true);
    view->modifyColumnVisibility(1, false);
    view->modifyColumnVisibility(-1, true);
    // Kept in a variable so that the end of the case can check that the view never turned this
    // object itself.
    const auto sorting = QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("A"), false);
    view->setSort({sorting});
    view->setSingleRowPerPair(true);

    // Starts from fresh settings, so what is checked below was written by collectUserSettings.
    UserSettings collected(&m_log);
    view->collectUserSettings(collected);
    QStringList columns;
    for (const QSharedPointer<AlarmViewColumn>& column : qAsConst(collected.m_visibleColumns))
        columns << QStringLiteral("%1:%2:%3").arg(column->m_title).arg(column->m_width).arg(column->m_visibility);
    QCOMPARE(columns, (QStringList{"B:50:0", "C:120:0", "A:60:1", "D:50:1"}));
    QCOMPARE(collected.m_sortingOrder.size(), 1);
    QCOMPARE(collected.m_sortingOrder.first()->m_title, QStringLiteral("A"));
    QVERIFY(!collected.m_sortingOrder.first()->m_ascending);
    QVERIFY(collected.m_singleRowPerPair);
    QVERIFY(collected.m_groupingConfig.getGroupingRules().isEmpty());
    QCOMPARE(view->getGroupingConfiguration().getColumnWidth(), 50);

    // Applying them again gives the same columns.
    QVERIFY(view->applyUserSettings(collected, error));
    QCOMPARE(describe(*view), columns);

    // Old values are not shown by the live model; switching them on changes nothing else.
    QVERIFY(!view->setOldDataVisibility(false));
    QVERIFY(view->setOldDataVisibility(true));
    QCOMPARE(describe(*view), columns);

    // A header click turns the view's own sort entry, not the one of the settings given.
    view->modifySort(2, false);
    // Column 2 is A, the one sorted column: its entry goes from descending to ascending.
    QVERIFY(view->getSort().first()->m_ascending);
    QVERIFY(!sorting->m_ascending);
}

void ProxyColumnsTest::columnsMapOntoPropertiesAndHalves()
{
    const auto view = proxy(configuration(
        &m_log, {column(&m_log, "Priority", "Prio"), column(&m_log, "Text", "Text"),
                 column(&m_log, "Text", "Partner text", Constants::Partner), column(&m_log, "NoSuchId", "Missing")}));
    // The whole log entry has to match, including the level in front. An unknown ID is only
    // logged; the column stays in the view as column 3.
    QVERIFY(m_log.messages().contains(
        QStringLiteral("3|column definition not found in alarms model: ID NoSuchId, old: 0, source 0, title Missing")));
    QVERIFY(view->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(sim::waitForIdle());
    const QSharedPointer<AlarmsModel> alarms = view->getAlarmsModel();
    // The two alarms name each other's time as partner, 100 and 120, which makes them halves of
    // one pair. Different texts show which half a cell was read from.
    alarms->updateAlarms(batch({alarm(AlarmSpec().at(100).partner(120), {{PropertyId::Text, "came"}}),
                                alarm(AlarmSpec().at(120).went().partner(100), {{PropertyId::Text, "went"}})}),
                         false);
    QCOMPARE(view->rowCount(), 2);

    int textColumn = -1;
    // A property's position in this list is its column in the alarm model, which is why both sizes
    // must be equal below.
    const QVector<AlarmProp> properties = view->getAlarmProperties();
    for (int index = 0; index < properties.size() && textColumn < 0; ++index) {
        if (properties.at(index).m_id == PropertyId::Text)
            textColumn = index;
    }
    QCOMPARE(properties.size(), alarms->columnCount());

    // Both text columns show the model's text column, each with its own value source.
    const QModelIndex own = view->mapToSource(view->index(0, 1));
    const QModelIndex partner = view->mapToSource(view->index(0, 2));
    QCOMPARE(own.column(), textColumn);
    QCOMPARE(partner.column(), textColumn);
    // Both cells map to the same model column, so the source index carries the half to read in its
    // internal ID. Without it the two could not be told apart.
    QCOMPARE(own.internalId(), quintptr(Constants::This));
    QCOMPARE(partner.internalId(), quintptr(Constants::Partner));
    QCOMPARE(view->data(view->index(0, 1)), QVariant("came"));
    QCOMPARE(view->data(view->index(0, 2)), QVariant("went"));
    // Back from the model, the lower of the two proxy columns.
    const QModelIndex mapped = view->mapFromSource(alarms->index(1, textColumn));
    QCOMPARE(mapped.row(), 1);
    QCOMPARE(mapped.column(), 1);
    // Model column 0 is shown by none of the four proxy columns.
    QCOMPARE(view->mapFromSource(alarms->index(1, 0)).column(), -1);

    // A column without model column shows nothing.
    QCOMPARE(view->mapToSource(view->index(0, 3)).column(), -1);
    QVERIFY(!view->data(view->index(0, 3)).isValid());

    QCOMPARE(view->flags(QModelIndex()), Qt::NoItemFlags);
    // 33 is 1 plus 32, Qt's flags for selectable and enabled. The cell has them even though its
    // column has no model column.
    QCOMPARE(int(view->flags(view->index(1, 3))), 33);
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
}

// Header texts need no alarms, so no system is connected here.
void ProxyColumnsTest::headerShowsSortMarks()
{
    const auto view = proxy(configuration(&m_log, {column(&m_log, "Priority", "Prio"), column(&m_log, "AlarmTime", "Time"),
                                                   column(&m_log, "Text", "Text"),
                                                   column(&m_log, "Priority", "Prio again")}));
    QCOMPARE(view->headerData(0, Qt::Horizontal), QVariant("Prio"));
    // The place in the list is the sort rank: Time comes first and gets a bare arrow, Prio comes
    // second and gets the arrow with [2].
    view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Time"), true),
                   QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Prio"), false)});
    // Every column of the sorted property and half is marked.
    QCOMPARE(view->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("\u2191 Time"));
    QCOMPARE(view->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("\u2193[2] Prio"));
    QCOMPARE(view->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("\u2193[2] Prio again"));
    QCOMPARE(view->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Text"));
    // Anything else is the base proxy's.
    QVERIFY(!view->headerData(0, Qt::Vertical).isValid());
    // Neither another role nor a column past the end, here 7 of 4, may yield a title.
    QVERIFY(!view->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!view->headerData(7, Qt::Horizontal).isValid());
}

// The two alarms differ in text, colours and font, so a value taken from the wrong half cannot
// pass unnoticed. The priority is 2 in both.
void ProxyColumnsTest::cellsAnswerEveryRoleFromTheirSources()
{
    QSharedPointer<AlarmsModelColumn> text = column(&m_log, "Text", "Text");
    // The back colour is tied to the came half whichever row is drawn; the other two sources name
    // no half.
    text->m_backColor = styling(&m_log, PropertyId::AlertColor, Constants::Came);
    text->m_foreColor = styling(&m_log, PropertyId::AlertForeColor);
    text->m_fontStyle = styling(&m_log, PropertyId::AlertFontStyle);
    const auto view = proxy(configuration(&m_log, {text, column(&m_log, "Priority", "Prio")}));
    QVERIFY(view->connectToSystem(QStringLiteral("Sys")));
    QVERIFY(sim::waitForIdle());
    // Descending by text puts "went" above "came", so row 0 is the went alarm that the checks
    // below rely on.
    view->setSort({QSharedPointer<SortingColumn>::create(&m_log, QStringLiteral("Text"), false)});
    view->getAlarmsModel()->updateAlarms(
        batch({alarm(AlarmSpec().at(100).partner(120).colors("red", "white").prio(2),
                     {{PropertyId::Text, "came"}, {PropertyId::AlertFontStyle, "bold"}}),
               alarm(AlarmSpec().at(120).went().partner(100).colors("green", "black").prio(2),
                     {{PropertyId::Text, "went"}, {PropertyId::AlertFontStyle, "italic"}})}),
        false);
    const QModelIndex went = view->index(0, 0);
    QCOMPARE(ModelTestAlarms::name(view->getAlarmAtRow(went)), QStringLiteral("pump.a@120"));

    // The back colour of the came half; fore colour and font of the alarm itself.
    QCOMPARE(view->data(went, Qt::BackgroundRole), QVariant("red"));
    // White would be the came half's colour, just as green would be the went half's own
    // background.
    QCOMPARE(view->data(went, Qt::ForegroundRole), QVariant("black"));
    QCOMPARE(view->data(went, Qt::FontRole), QVariant("italic"));
    QCOMPARE(view->data(went, Qt::DisplayRole), QVariant("went"));
    // A column without styling sources answers the styling roles like any other role.
    const QModelIndex priority = view->index(0, 1);
    QCOMPARE(view->data(priority, Qt::DisplayRole), QVariant(2));
    QVERIFY(!view->data(priority, Qt::FontRole).isValid());
    QVERIFY(!view->data(priority, Qt::BackgroundRole).isValid());

    // Read without an index, as grouped tables do, cells are styled alike.
    const QSharedPointer<AlarmInstance> wentAlarm = view->getAlarmAtRow(went);
    // The edit role stands for a role without any styling source; both ways of reading must agree
    // there too.
    for (int role : {Qt::DisplayRole, Qt::FontRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::EditRole}) {
        QCOMPARE(view->data(wentAlarm, 0, role), view->data(went, role));
        QCOMPARE(view->data(wentAlarm, 1, role), view->data(priority, role));
    }
    // The proxy has columns 0 and 1 only, and a column past them gives an invalid value.
    QVERIFY(!view->data(wentAlarm, 2, Qt::DisplayRole).isValid());

    // The cells of a blinking colour.
    QCOMPARE(view->getColoredColumns().keys(), QList<int>{0});
    // Red counts although the went alarm's own colour is green, because the cell takes its
    // background from the came half. Black counts as its text colour.
    QVERIFY(view->colorUsedByCell(went, *text, QStringLiteral("red")));
    QVERIFY(view->colorUsedByCell(went, *text, QStringLiteral("black")));
    // Colour names are compared with their case.
    QVERIFY(!view->colorUsedByCell(went, *text, QStringLiteral("Red")));
    QVERIFY(!view->colorUsedByCell(went, *view->getColumnsDefinition(false).at(1), QStringLiteral("red")));
    QVERIFY(!view->colorUsedByCell(QModelIndex(), *text, QStringLiteral("red")));
    QVERIFY(view->disconnectFromSystem(QStringLiteral("Sys")));
}

QTEST_MAIN(ProxyColumnsTest)
#include "tst_proxycolumns.moc"
