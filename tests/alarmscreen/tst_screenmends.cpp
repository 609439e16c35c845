#include "ScreenFixture.h"

#include "QuickFilterEditor.h"
#include "Sim.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
// Basic configurations that cannot be read (broken JSON, an empty text, one whose
// proxy model part is read before a later part fails, one whose proxy model part
// cannot be read), one that sorts by priority
// and time, and one whose panel comes from the test panel plug-in with its source
// part; two live alarms.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"}},
    "dps": [{"name": "BrokenCfg", "type": "Cfg"},
            {"name": "EmptyCfg", "type": "Cfg", "values": {"ConfigJSON": ""}},
            {"name": "SortedCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "AlarmTime", "title": "Time"},
                                {"id": "Text", "title": "Text"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Prio", "width": 50, "visible": "always"},
                                                    {"columnTitle": "Time", "width": 200, "visible": "always"},
                                                    {"columnTitle": "Text", "width": 150, "visible": "always"}],
                                 "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false},
                                                  {"columnTitle": "Time", "sortAscending": false}]}}}},
            {"name": "PartlyCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "AlarmTime", "title": "Time"},
                                {"id": "Text", "title": "Text"}]},
                "UserSettings": "none"}}},
            {"name": "NoProxyCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1, "ProxyModelConfiguration": "none"}}},
            {"name": "PanelCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "FilterWidget": {"widgetBuilder": "TestPanelPlugin", "builderOptions": {"sourcePart": "yes"}},
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "Text", "title": "Text"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "high", "_prior": 90}},
               {"dpe": "p2.a", "came": -40, "attributes": {"_text": "low", "_prior": 5}}]
})";

// JSON that stops in the middle.
const char* const BrokenConfig = "{\"Version\": 1, \"ProxyModelConfiguration\": {broken";

// The first line of a text file.
QString firstLine(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}
} // namespace

// The alarm screen as an operator and a panel script meet it: a configuration that
// cannot be read is shown as such, exports name columns by their titles whatever the
// sorting, the quick filter's tip about a wrong pattern goes with the mistake, and a
// panel plug-in's source part completes the panel's filter.
class ScreenMendsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unreadableConfigurationIsShown_data();
    void unreadableConfigurationIsShown();
    void unreadableConfigurationExportsNothing_data();
    void unreadableConfigurationExportsNothing();
    void exportsUseColumnTitles();
    void quickFilterTipGoesWithTheMistake();
    void panelSourcePartCompletesTheFilter();

private:
    // Applies the configuration and waits for both alarms.
    bool use(const char* configDp) { return m_screen->showAlarms(QString::fromLatin1(configDp), 2); }
    QLabel* footer() const { return m_screen->child<QLabel>("lblStatus"); }
    QString currentPage() const { return m_screen->child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(); }

    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenMendsTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    QVERIFY(sim::setValue(QStringLiteral("BrokenCfg.ConfigJSON"), QString::fromLatin1(BrokenConfig)));
    const QString target = ScreenFixture::projectFolder() + QStringLiteral("/bin/plugins/TestPanelPlugin.so");
    QFile::remove(target);
    QVERIFY(QFile::copy(QStringLiteral(TEST_PANEL_PLUGIN), target));
}

void ScreenMendsTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
}

void ScreenMendsTest::cleanup()
{
    m_screen.reset();
}

void ScreenMendsTest::unreadableConfigurationIsShown_data()
{
    QTest::addColumn<QString>("configDp");
    QTest::newRow("broken JSON") << "BrokenCfg";
    QTest::newRow("empty text") << "EmptyCfg";
}

void ScreenMendsTest::unreadableConfigurationIsShown()
{
    QFETCH(QString, configDp);
    QWidget* screen = m_screen->widget();
    QVERIFY(m_screen->setProperty("basicConfigDp", configDp));
    // The reason stands where the alarms would be, as logged, and the footer counts nothing.
    QCOMPARE(currentPage(), QStringLiteral("pageError"));
    const QString reason = m_screen->child<QLabel>("labelErrorText")->text();
    QVERIFY2(reason.startsWith(QStringLiteral("Parsing basic config from DP %1 failed: ").arg(configDp)),
             qPrintable(reason));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Critical).contains(reason));
    QVERIFY(!footer()->isVisibleTo(screen));
    QVERIFY(!m_screen->child<QToolButton>("buttonErrorOk")->isVisibleTo(screen));

    // A readable configuration brings the table and its counts back.
    QVERIFY(use("SortedCfg"));
    QCOMPARE(currentPage(), QStringLiteral("pageTable"));
    QVERIFY(footer()->isVisibleTo(screen));
    QTRY_COMPARE_WITH_TIMEOUT(footer()->text(), QStringLiteral("Displaying 2 of 2 alarms"), 30000);
}

void ScreenMendsTest::unreadableConfigurationExportsNothing_data()
{
    QTest::addColumn<QString>("configDp");
    QTest::addColumn<bool>("rowsBehind");
    // Nothing read: the table has the rows of a configuration without columns.
    QTest::newRow("broken JSON") << "BrokenCfg" << true;
    // The proxy model stays: the table keeps its rows, columns and selection.
    QTest::newRow("proxy model part read") << "PartlyCfg" << true;
    // No proxy model at all: the reason, not the missing model, is what the operator hears.
    QTest::newRow("proxy model part unreadable") << "NoProxyCfg" << false;
}

void ScreenMendsTest::unreadableConfigurationExportsNothing()
{
    QFETCH(QString, configDp);
    QFETCH(bool, rowsBehind);
    QVERIFY(use("SortedCfg"));
    QVERIFY(m_screen->setProperty("basicConfigDp", configDp));
    QCOMPARE(currentPage(), QStringLiteral("pageError"));
    const QString reason = m_screen->child<QLabel>("labelErrorText")->text();
    QVERIFY2(reason.startsWith(QStringLiteral("Parsing basic config from DP %1 failed: ").arg(configDp)),
             qPrintable(reason));
    // Behind the reason the table has the alarms, unless there is no proxy model.
    if (rowsBehind)
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->model()->rowCount(), 2, 30000);
    else
        QVERIFY(!m_screen->model());

    // The footer is hidden: its text is empty.
    QCOMPARE(m_screen->call(QStringLiteral("getFooterText")), QVariant(QString()));

    // The method and the button refuse the export with the reason, and write nothing.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("alarms.csv"));
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), {fileName, true}), QVariant(reason));
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), {fileName, true, true, false, QStringList{"Prio"}}),
             QVariant(reason));
    QVERIFY(!QFile::exists(fileName));
    QStringList shown;
    auto* watch = new QTimer(m_screen->widget());
    connect(watch, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + ": " + box->text();
            box->close();
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            shown << other->objectName();
            other->close();
        }
    });
    watch->start(20);
    QTest::mouseClick(m_screen->child<QToolButton>("buttonExportToCsv"), Qt::LeftButton);
    delete watch;
    QCOMPARE(shown, QStringList{"Export to CSV: " + reason});

    // Ctrl+C copies nothing, not even rows selected behind the reason.
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    const QModelIndex first = rowsBehind ? m_screen->model()->index(0, 0) : QModelIndex();
    if (first.isValid())
        view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(view, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void ScreenMendsTest::exportsUseColumnTitles()
{
    QVERIFY(use("SortedCfg"));
    // The header view marks the sorted columns.
    const QAbstractItemModel* model = m_screen->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("\u2193 Prio"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("\u2193[2] Time"));

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("alarms.csv"));
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"),
                            {fileName, true, true, false, QStringList{"Prio", "Time"}}, error),
             QVariant(QString()));
    QCOMPARE(error, QString());
    QCOMPARE(firstLine(fileName), QStringLiteral("Prio,Time"));
    QCOMPARE(m_screen->call(QStringLiteral("exportToCsv"), {fileName, true}), QVariant(QString()));
    QCOMPARE(firstLine(fileName), QStringLiteral("Prio,Time,Text"));

    // Ctrl+C on a selected row copies the same titles.
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    const QRect row = view->visualRect(model->index(0, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTRY_COMPARE_WITH_TIMEOUT(view->selectionModel()->selectedRows().size(), 1, 30000);
    QApplication::clipboard()->clear();
    QTest::keySequence(view, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Prio\tTime\tText"));
    QVERIFY2(lines.value(1).endsWith(QStringLiteral("\thigh")), qPrintable(lines.value(1)));
}

void ScreenMendsTest::quickFilterTipGoesWithTheMistake()
{
    QVERIFY(use("SortedCfg"));
    QuickFilterEditor* editor = m_screen->widget()->findChild<QuickFilterEditor*>();
    QVERIFY(editor);
    QApplication::setActiveWindow(editor->window());
    editor->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(editor), 30000);

    // An unclosed bracket is no wildcard pattern.
    QTest::keyClicks(editor, QStringLiteral("hi[gh"));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 30000);
    QCOMPARE(QToolTip::text(), QStringLiteral("Incorrect pattern: hi[gh"));
    // The pattern becomes valid: the tip goes, long before it would expire by itself
    // (after ten seconds), and the pattern applies.
    QTest::keyClick(editor, Qt::Key_BracketRight);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->sortedColumnTexts(2), QStringList{"high"}, 30000);
    QVERIFY(!QToolTip::isVisible());
}

void ScreenMendsTest::panelSourcePartCompletesTheFilter()
{
    QVERIFY(use("PanelCfg"));
    QToolButton* apply = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (apply = m_screen->widget()->findChild<QToolButton*>(QStringLiteral("sourceApplyButton"))) != nullptr, 30000);
    // The source part of the plug-in overrides addToFilter: the filter applied from the
    // panel carries what it added.
    QTest::mouseClick(apply, Qt::LeftButton);
    QString name;
    QTRY_VERIFY_WITH_TIMEOUT(QMetaObject::invokeMethod(m_screen->widget(), "getFilterName", Q_RETURN_ARG(QString, name))
                                 && name == QStringLiteral("<Source part>"),
                             30000);
}

QTEST_MAIN(ScreenMendsTest)
#include "tst_screenmends.moc"
