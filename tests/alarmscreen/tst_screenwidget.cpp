/*
 * Drives an alarm screen widget from outside, through ScreenFixture, and checks what it shows,
 * logs, answers and raises as events. Project is set up once for the whole run, and each test then
 * gets a screen of its own, so properties written in one test do not carry over to the next. Most
 * tests follow one path: write a property, usually basicConfigDp with a data point of Project,
 * then look at the proxy model, the log texts or the child widgets. Some effects are complete when
 * the property write returns and are compared directly; others arrive through the event loop and
 * are waited for with the QTRY macros.
 */
#include "ScreenFixture.h"

#include "MsgLoggerModel.h"
#include "MsgLoggingOwner.h"
#include "SourceAndFiltersUi.h"
#include "SysConnectMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
// A valid basic configuration, one that does not parse, and one whose proxy model
// configuration names an unknown column property.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}},
    "dps": [{"name": "GoodCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "Text", "title": "Text"}]}}}},
            {"name": "OtherCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "Priority", "title": "Prio"}]}}}},
            {"name": "EmptyCfg", "type": "Cfg", "values": {"ConfigJSON": {"Version": 1}}},
            {"name": "BadCfg", "type": "Cfg", "values": {"ConfigJSON": "not JSON"}},
            {"name": "NoProxyCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "NoSuchProperty", "title": "X"}]}}}}]
})";

// One including rule on numbers of Priority above 10. The tests pass the text through fromLatin1,
// so it has to stay within Latin-1.
const char* const EmbeddedFilter =
    R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
        {"filter": {"valueId": "Priority", "numbers": ">10"}}]}]})";
} // namespace

// The alarm screen widget: its form, the basic configuration and proxy model it
// builds from its data point, embedded filters, critical messages, the area
// splitter and what it leaves behind when it goes.
class ScreenWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formStructure();
    void basicConfigurationFromDataPoint();
    void nothingIsReadInTheEditor();
    void sameConfigurationKeepsTheProxyModel();
    void missingProxyModel();
    void embeddedFilters();
    void timeSpecReachesALaterPanel();
    void criticalMessageInPlaceOfTable();
    void criticalMessageBoxFromTheEventLoop();
    void splitterHandleCollapsesAndRestores();
    void splitterHandleClicksAndDrags();
    void focusWrapsInsideTheScreen();
    void customButtonIcons();
    void destroyedScreenLeavesTheMonitor();

private:
    // Made in init() and released in cleanup(), so it is set in every test body.
    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenWidgetTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

// Runs before every test. A failed placement ends up here with its reason, and the test itself is
// then not run.
void ScreenWidgetTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
    // Several tests search the log for Debug texts, so the screen has to log down to that
    // severity.
    m_screen->setProperty("userLogSeverity", int(MsgLoggerEnums::Debug));
}

void ScreenWidgetTest::cleanup()
{
    // Releases the old screen before the next init(). Without this, init() would construct the new
    // fixture while the old one still exists, because the assignment destroys the old one last.
    m_screen.reset();
}

// Looks at a screen as it is after placement, before any basicConfigDp is written.
void ScreenWidgetTest::formStructure()
{
    QWidget* widget = m_screen->widget();
    QCOMPARE(widget->toolTip(), QStringLiteral("Admin Settings"));
    QCOMPARE(widget->focusPolicy(), Qt::StrongFocus);
    QStackedWidget* pages = m_screen->child<QStackedWidget>("stackedWidget");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pageTable"));
    QSplitter* splitter = m_screen->child<QSplitter>("splitter");
    // The order of the panes matters beyond this test: the splitter tests address them by index,
    // so sizes().at(0) is filterContainer and sizes().at(2) is statusBar.
    QCOMPARE(splitter->count(), 3);
    QCOMPARE(splitter->widget(0)->objectName(), QStringLiteral("filterContainer"));
    QCOMPARE(splitter->widget(1)->objectName(), QStringLiteral("stackedWidget"));
    QCOMPARE(splitter->widget(2)->objectName(), QStringLiteral("statusBar"));
    QCOMPARE(splitter->handleWidth(), 8);
    // The maximum heights cap what setSizes() can give a pane. The 100 and 30 asked for in the
    // splitter tests stay below 210 and 33.
    QCOMPARE(m_screen->child<QWidget>("filterContainer")->maximumHeight(), 210);
    QCOMPARE(m_screen->child<QWidget>("statusBar")->maximumHeight(), 33);
    QTreeView* view = m_screen->child<QTreeView>("treeView");
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!view->header()->sectionsMovable());
    QVERIFY(view->uniformRowHeights());
    // Hidden until the settings configure them.
    QVERIFY(m_screen->child<QWidget>("pauseModeWidget")->isHidden());
    QVERIFY(m_screen->child<QWidget>("spoilerFilter")->isHidden());
    QCOMPARE(m_screen->child<QLabel>("lblRunningState")->text(), QStringLiteral("ONLINE"));
    // The default configuration gives a proxy model, hence no missing-model label.
    QVERIFY(m_screen->model());
    // isHidden() reports the widget's own state, not whether its window or page is on show, so the
    // check does not depend on the parents.
    QVERIFY(m_screen->child<QWidget>("labelMissingProxy")->isHidden());
    QCOMPARE(m_screen->child<QLabel>("lblStatus")->text(), QStringLiteral("Displaying 0 of 0 alarms"));
    QVERIFY(m_screen->widget()->findChild<SourceAndFiltersUi*>());
}

void ScreenWidgetTest::basicConfigurationFromDataPoint()
{
    QAbstractItemModel* defaultModel = m_screen->model();
    // Drops what placement logged, so that the texts found below come from the write that follows.
    m_screen->clearLog();
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    QCOMPARE(m_screen->widget()->property("basicConfigDp").toString(), QStringLiteral("GoodCfg"));
    QVERIFY(m_screen->model() != defaultModel);
    // The title "Text" comes from the column in GoodCfg, which shows that the value of the data
    // point reached the new model.
    QCOMPARE(m_screen->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Text"));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Debug).contains(QStringLiteral("Change basic config DP from '' to 'GoodCfg'")));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Debug).contains(QStringLiteral("New proxy model config is valid")));
    const QList<ScreenFixture::Event> applied = m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.at(0).args.value(QStringLiteral("sAction")).toString(), QStringLiteral("basicConfigApplied"));

    // A configuration that does not parse is applied all the same, and reported.
    m_screen->clearLog();
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("BadCfg")));
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical).size(), 1);
    // The event is raised once for the unreadable configuration too, so a listener cannot take it
    // as a sign that the configuration was good.
    QCOMPARE(m_screen->takeEvents(QStringLiteral("ctrlActionRequested")).size(), 1);
}

void ScreenWidgetTest::nothingIsReadInTheEditor()
{
    QAbstractItemModel* model = m_screen->model();
    // Throws away the events raised so far; the isEmpty() check at the end then covers just the
    // two writes below.
    m_screen->takeEvents();
    // Has to come before basicConfigDp: outside the editor the same write replaces the model and
    // raises ctrlActionRequested. In the editor the property keeps its new value, but model and
    // events stay untouched.
    QVERIFY(m_screen->setProperty("inGedi", true));
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    QCOMPARE(m_screen->widget()->property("basicConfigDp").toString(), QStringLiteral("GoodCfg"));
    QCOMPARE(m_screen->model(), model);
    QVERIFY(m_screen->takeEvents().isEmpty());
}

void ScreenWidgetTest::sameConfigurationKeepsTheProxyModel()
{
    // EmptyCfg parses but has no ProxyModelConfiguration, so writing it twice gives the comparison
    // nothing that differs.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("EmptyCfg")));
    QAbstractItemModel* model = m_screen->model();
    // An outgoing panel can still be a child for a while. Waiting for exactly one makes sure that
    // findChild() returns the current one.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->findChildren<SourceAndFiltersUi*>().size(), 1, 30000);
    // QPointer turns null when the panel is destroyed, so the wait below can see the deletion
    // without touching a dead object.
    QPointer<SourceAndFiltersUi> panel = m_screen->widget()->findChild<SourceAndFiltersUi*>();
    m_screen->clearLog();
    // Writing the name already set is not skipped: the configuration is applied again, which is
    // why the log line appears and the panel is rebuilt while the model stays.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("EmptyCfg")));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Debug).contains(QStringLiteral("No changes in proxy model configuration")));
    QCOMPARE(m_screen->model(), model);
    // The panel is always built anew; the old one goes later.
    QTRY_VERIFY_WITH_TIMEOUT(!panel, 30000);
    QVERIFY(m_screen->widget()->findChild<SourceAndFiltersUi*>());
    // Another configuration replaces the proxy model.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    QVERIFY(m_screen->model() != model);
}

// NoProxyCfg is valid JSON, but its column id is unknown, so the screen ends up with no proxy
// model at all. The test then checks the calls that would need one, and the way back.
void ScreenWidgetTest::missingProxyModel()
{
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("NoProxyCfg")));
    QVERIFY(!m_screen->model());
    QVERIFY(!m_screen->child<QWidget>("labelMissingProxy")->isHidden());
    for (const char* hidden : {"lblStatus", "connectedSystemsLabel", "systemsButton"})
        QVERIFY2(m_screen->child<QWidget>(hidden)->isHidden(), hidden);
    // Operations that need the proxy model answer without it.
    QCOMPARE(m_screen->call(QStringLiteral("getSourceMode")), QVariant(0));
    QCOMPARE(m_screen->call(QStringLiteral("getForAcknowledgementAll")), QVariant(QVariantList()));
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {QStringLiteral("{}")}, error),
             QVariant(QStringLiteral("Attempt to apply user settings without proxy model")));
    // The two calls report failure differently: applyUserSettings returns the reason as its
    // result, while connectSystem returns false and leaves the reason in error.
    QCOMPARE(m_screen->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys1")}, error), QVariant(false));
    QCOMPARE(error, QStringLiteral("Could not connect to 'Sys1'"));

    // A valid configuration afterwards brings everything back.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    QVERIFY(m_screen->model());
    QVERIFY(m_screen->child<QWidget>("labelMissingProxy")->isHidden());
    for (const char* shown : {"lblStatus", "connectedSystemsLabel", "systemsButton"})
        QVERIFY2(!m_screen->child<QWidget>(shown)->isHidden(), shown);
}

// applyEmbeddedFilter answers with an empty string on success and with the reason on failure.
// Comparing model pointers tells whether the proxy model was replaced or kept.
void ScreenWidgetTest::embeddedFilters()
{
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    QAbstractItemModel* model = m_screen->model();
    QCOMPARE(m_screen->call(QStringLiteral("applyEmbeddedFilter"), {QString::fromLatin1(EmbeddedFilter)}),
             QVariant(QString()));
    // Kept for the two checks that follow: the repeated filter and the unreadable text both have
    // to leave this very model in place.
    QAbstractItemModel* filtered = m_screen->model();
    QVERIFY(filtered && filtered != model);
    // The same filter once more changes nothing.
    QCOMPARE(m_screen->call(QStringLiteral("applyEmbeddedFilter"), {QString::fromLatin1(EmbeddedFilter)}),
             QVariant(QString()));
    QCOMPARE(m_screen->model(), filtered);
    // Text that does not parse keeps the proxy model and tells why.
    const QString answer = m_screen->call(QStringLiteral("applyEmbeddedFilter"), {QStringLiteral("no JSON")}).toString();
    QVERIFY(!answer.isEmpty());
    QCOMPARE(m_screen->model(), filtered);
}

void ScreenWidgetTest::timeSpecReachesALaterPanel()
{
    // The panel shown now and the one built later both take it.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->findChildren<SourceAndFiltersUi*>().size(), 1, 30000);
    QVERIFY(m_screen->setProperty("timeSpec", QStringLiteral("UTC")));
    QCOMPARE(m_screen->widget()->findChild<SourceAndFiltersUi*>()->getTimeSpec(), Qt::UTC);
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    // The outgoing panel already has UTC from the first write. If it were still a child,
    // findChild() could return it and the check would pass without looking at the new panel.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->widget()->findChildren<SourceAndFiltersUi*>().size(), 1, 30000);
    QCOMPARE(m_screen->widget()->findChild<SourceAndFiltersUi*>()->getTimeSpec(), Qt::UTC);
}

void ScreenWidgetTest::criticalMessageInPlaceOfTable()
{
    // Set before the faulty configuration is written, so that its critical message already finds
    // this way of display.
    QVERIFY(m_screen->setProperty("displayCriticalMsg", QStringLiteral("InPlaceOfTable")));
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("BadCfg")));
    QStackedWidget* pages = m_screen->child<QStackedWidget>("stackedWidget");
    // The error page may come only after the write has returned, hence the wait. The way back to
    // pageTable at the end is compared at once, so it has to happen inside the property write.
    QTRY_COMPARE_WITH_TIMEOUT(pages->currentWidget()->objectName(), QStringLiteral("pageError"), 30000);
    QCOMPARE(m_screen->child<QLabel>("labelErrorText")->text(), m_screen->logTexts(MsgLoggerEnums::Critical).last());
    QTest::mouseClick(m_screen->child<QAbstractButton>("buttonErrorOk"), Qt::LeftButton);
    // The configuration still cannot be read: its reason stays in place of the table
    // until a readable one is applied.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pageError"));
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("GoodCfg")));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("pageTable"));
}

void ScreenWidgetTest::criticalMessageBoxFromTheEventLoop()
{
    QVERIFY(m_screen->setProperty("displayCriticalMsg", QStringLiteral("PopupDialog")));
    // The message is logged inside the property write, which returns before any box
    // opens; the box opens from the event loop, one at a time.
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("BadCfg")));
    QVERIFY(!QApplication::activeModalWidget());
    QList<QString> titles;
    int secondMessages = 0;
    // Fires inside the event loop that the wait below spins, when the box should be open. Without
    // a box it returns early, titles stays empty and the wait fails. The lambda holds references
    // to locals, which the long wait keeps alive well past the 200 ms.
    QTimer::singleShot(200, [&] {
        QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        titles << box->windowTitle();
        // A second critical message while the box is open shows nothing more.
        m_screen->setProperty("basicConfigDp", QStringLiteral("BadCfg"));
        // Counts the boxes while the first is still open, so 1 means the second message added
        // none. The starting value 0 would fail the comparison later.
        secondMessages = m_screen->widget()->findChildren<QMessageBox*>().size();
        box->accept();
    });
    QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 1, 30000);
    QCOMPARE(titles.at(0), QStringLiteral("ERROR"));
    QCOMPARE(secondMessages, 1);
    // Gives a box queued behind the first one time to open, so that its absence means something.
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());

    // A hidden screen shows no box.
    m_screen->widget()->hide();
    QVERIFY(m_screen->setProperty("basicConfigDp", QStringLiteral("BadCfg")));
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
}

void ScreenWidgetTest::splitterHandleCollapsesAndRestores()
{
    QSplitter* splitter = m_screen->child<QSplitter>("splitter");
    m_screen->widget()->window()->resize(800, 600);
    splitter->setSizes({100, 400, 30});
    // Read back instead of assuming 100, because the splitter scales the requested sizes to the
    // height it really has.
    const int before = splitter->sizes().at(0);
    QVERIFY(before > 0);
    // handle(1) lies between panes 0 and 1, and handle(2) between panes 1 and 2. Index 0 is no
    // usable handle, as Qt keeps it hidden.
    QSplitterHandle* upper = splitter->handle(1);
    const QPoint middle = upper->rect().center();
    QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(splitter->sizes().at(0), 0);
    QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, middle);
    // The other panes give the room back as the splitter distributes it.
    QVERIFY(qAbs(splitter->sizes().at(0) - before) <= before / 10);
    // The lower handle controls the status bar.
    const int statusBar = splitter->sizes().at(2);
    QTest::mouseClick(splitter->handle(2), Qt::LeftButton, Qt::NoModifier, splitter->handle(2)->rect().center());
    QCOMPARE(splitter->sizes().at(2), 0);
    QVERIFY(statusBar > 0);
}

void ScreenWidgetTest::focusWrapsInsideTheScreen()
{
    QWidget* screen = m_screen->widget();
    QWidget* window = screen->window();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
    window->activateWindow();
    // The screen passes the focus on to a control inside it: isAncestorOf(first) below is false
    // for the screen itself.
    screen->setFocus(Qt::TabFocusReason);
    // Window activation is asynchronous, so the focus widget may still be null at this point.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), 30000);
    QWidget* first = QApplication::focusWidget();
    QVERIFY(screen->isAncestorOf(first));
    // Tab walks the controls of the screen and comes back to the first one.
    QWidget* last = nullptr;
    // Stops when the focus is back on the first control; last is then the control that Tab left.
    // With controls A, B and C it takes the values A, B, C and the loop ends with the focus on A.
    // The null check lets the first step run, and the limit of 50 ends a walk that never returns,
    // which the comparison after the loop then reports.
    for (int step = 0; step < 50 && (!last || QApplication::focusWidget() != first); ++step) {
        last = QApplication::focusWidget();
        QTest::keyClick(last, Qt::Key_Tab);
        QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
    }
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(last->objectName(), QStringLiteral("systemsButton"));
    // Backtab on the first control goes to the last one.
    QTest::keyClick(first, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), last);
}

void ScreenWidgetTest::splitterHandleClicksAndDrags()
{
    QWidget* window = m_screen->widget()->window();
    window->resize(800, 600);
    QSplitter* splitter = m_screen->child<QSplitter>("splitter");
    QSplitterHandle* upper = splitter->handle(1);
    const QPoint middle = upper->rect().center();

    // A pane dragged shut before any click has nothing to come back to.
    splitter->setSizes({0, 500, 30});
    // Two clicks, because the first could count as closing and the second as reopening. With no
    // size remembered, both leave the pane at 0.
    QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(splitter->sizes().at(0), 0);
    QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(splitter->sizes().at(0), 0);

    // Pressed and released elsewhere: the handle only moves.
    splitter->setSizes({100, 400, 30});
    const QList<int> before = splitter->sizes();
    QTest::mousePress(upper, Qt::LeftButton, Qt::NoModifier, middle);
    // Released one pixel below the press, so this is not a click and must not collapse the pane.
    // The tolerance of 2 leaves room for that small move.
    QTest::mouseRelease(upper, Qt::LeftButton, Qt::NoModifier, middle + QPoint(0, 1));
    QVERIFY(splitter->sizes().at(0) > 0);
    QVERIFY(qAbs(splitter->sizes().at(0) - before.at(0)) <= 2);
}

void ScreenWidgetTest::customButtonIcons()
{
    // The icon is named relative to the pictures folder of the project, so the file has to be
    // there and closed before addCustomButton is called.
    QFile icon(ScreenFixture::projectFolder() + QStringLiteral("/pictures/go.svg"));
    QVERIFY(icon.open(QIODevice::WriteOnly));
    icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
    icon.close();
    QCOMPARE(m_screen->call(QStringLiteral("addCustomButton"),
                            {QStringLiteral("go"), QString(), QStringLiteral("go.svg"), QString()}),
             QVariant(QString()));
    QToolButton* button = nullptr;
    // addCustomButton returns only a text, so the button is found by the action name it carries as
    // a property.
    for (QToolButton* candidate : m_screen->widget()->findChildren<QToolButton*>()) {
        if (candidate->property("ctrlActionName") == QStringLiteral("go"))
            button = candidate;
    }
    QVERIFY(button);
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->text().isEmpty());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The button takes the height of the first button of the bar.
    QCOMPARE(button->maximumHeight(), m_screen->child<QWidget>("buttonExportToCsv")->height());

    const QString folder = QDir(ScreenFixture::projectFolder()).filePath(QStringLiteral("pictures/"));
    const QString answer = m_screen->call(QStringLiteral("addCustomButton"),
                                          {QStringLiteral("x"), QString(), QStringLiteral("none.svg"), QString()})
                               .toString();
    // Compared as a prefix, since the answer may go on after the first folder. The log check below
    // takes the whole answer.
    QVERIFY2(answer.startsWith(QStringLiteral("file 'none.svg' is not found in: ") + folder), qPrintable(answer));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Warning).contains(QStringLiteral("failed to add custom button: ") + answer));
}

void ScreenWidgetTest::destroyedScreenLeavesTheMonitor()
{
    // The monitor writes into the log buffer of every producer that asked for it; a
    // screen that goes takes itself and its proxy models out.
    static MsgLoggingOwner observer;
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(&observer);
    // A screen of its own, so that it can be removed here while m_screen is left to cleanup().
    ScreenFixture second;
    QString error;
    QVERIFY2(second.place(error), qPrintable(error));
    // Holding the shared pointer keeps the buffer alive after the screen is gone. Its address
    // cannot be reused meanwhile, so the final lookup really asks for this buffer.
    const QSharedPointer<MsgLoggerModel> buffer =
        dynamic_cast<const MsgLoggingProducer*>(second.widget())->getLogBuffer();
    // value() gives 0 for a buffer the monitor does not know, so at least 1 proves that the screen
    // was registered before it is removed.
    const int producers = monitor->getUniqueLogBuffers().value(buffer);
    QVERIFY(producers >= 1);
    second.remove();
    QVERIFY(!monitor->getUniqueLogBuffers().contains(buffer));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and must be complete by then.
QTEST_MAIN(ScreenWidgetTest)
#include "tst_screenwidget.moc"
