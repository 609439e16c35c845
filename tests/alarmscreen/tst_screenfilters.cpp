/*
 * Drives a placed alarm screen through its script-callable methods and checks the answers, the
 * filter read back, the table rows and the reported events. The project and the panel plug-in are
 * set up once, while the screen is built and destroyed around every test function and data row. A
 * test first picks a configuration with use(), which replaces the panel and empties the recorded
 * events and log, and only then looks up panel widgets or models. Expected filter texts and parser
 * messages come from running the filter classes themselves, so the tests follow their output
 * instead of repeating it. Alarms reach the table asynchronously, so row counts are waited for
 * before a filter's effect is judged.
 */
#include "ScreenFixture.h"

#include "FilterRuleContainer.h"
#include "QuickFilterEditor.h"
#include "SourceAndFiltersUi.h"
#include "StructuredFilterUi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Screens with the test plug-in's panel (a structured filter part whose page edits
// "Text" and "Priority"), with the built-in panel (a source selector, no structured
// filter part), with no panel and with no proxy model; two live alarms.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"}},
    "dps": [{"name": "PanelCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1, "FilterWidget": {"widgetBuilder": "TestPanelPlugin"},
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "Text", "title": "Text"}]}}}},
            {"name": "LiveCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio"}, {"id": "Text", "title": "Text"}]}}}},
            {"name": "NoPanelCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1, "FilterWidget": {"noSourceFiltersUi": true},
                "ProxyModelConfiguration": {"columns": [{"id": "Priority", "title": "Prio"}]}}}},
            {"name": "NoProxyCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "NoSuchProperty", "title": "X"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "high", "_prior": 90}},
               {"dpe": "p2.a", "came": -40, "attributes": {"_text": "low", "_prior": 5}}]
})";

// Passes priorities above 10. Of the two project alerts, with 90 and 5, only the one with the text
// "high" stays, so applying it takes the table from 2 rows to 1.
const QString HighOnly = QStringLiteral(
    R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
        {"filter": {"valueId": "Priority", "numbers": ">10"}}]}]})");
// A rule that no editor of the test page shows.
const QString NotShown = QStringLiteral(
    R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
        {"filter": {"valueId": "SystemName", "pattern": "Sys*"}}]}]})");

// Comparing objects instead of texts makes key order and white space irrelevant. Text that is not
// a JSON object gives an empty object.
QJsonObject jsonObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The filter text as the filter classes write it.
QJsonObject writtenFilter(const QString& json)
{
    // The configuration keeps working through this logger's address, so the logger is declared
    // first and outlives the filter built below.
    MsgLoggingProducer log;
    QString error;
    // The text goes through the parser and back through the writer, so a comparison with the
    // result does not depend on how the literal above is spelled.
    SourceAndFilter filter = FilterRuleContainer::createFromJson(WildcardConfig(&log), json, QString(), error);
    // A text that the parser refuses gives no filter to dereference, hence the empty object.
    return filter ? filter->toJson(QStringList{QStringLiteral("<root>")}).toObject() : QJsonObject();
}

// Takes the expected message from the parser itself, so the tests need no copy of its wording.
// Callers also check that it is not empty, because an empty answer from the screen means success.
QString parseError(const QString& json)
{
    MsgLoggingProducer log;
    QString error;
    FilterRuleContainer::createFromJson(WildcardConfig(&log), json, QString(), error);
    return error;
}
} // namespace

// The filters of the alarm screen: applied from JSON text and shown in the panel,
// read back as text, embedded filters, fixed data points and query parameters, and
// the panel's own controls of the screen's actions.
class ScreenFiltersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filterFromTextAndBack();
    void filterThatNoEditorShows();
    void filterWithoutStructuredFilterPart();
    void filterWithoutPanel();
    void filterMethodsCheckTheirArguments_data();
    void filterMethodsCheckTheirArguments();
    void twoArgumentsLeaveNoProbeText();
    void embeddedFilter();
    void queryFilterParams();
    void fixedDpNames();
    void sourceSelectorFollowsTheScreensActions();
    void filterMenuFollowsTheScreensActions();
    // The quick filter typed by the operator, kept by a normal filter and cleared by
    // the default filter.
    void quickFilterAndFilterTypes();

private:
    // Looked up on every call because use() replaces the panel; a pointer kept from before would
    // refer to a deleted widget. Null with NoPanelCfg.
    SourceAndFiltersUi* panel() const { return m_screen->widget()->findChild<SourceAndFiltersUi*>(); }
    // True asks for the text on one line, false for the indented form.
    QString getFilter(bool compact) { return m_screen->call(QStringLiteral("getFilter"), {compact}).toString(); }
    QString activeFilter() const;
    void use(const char* configDp);

    // Built by init() and released by cleanup(), so it is set for the whole of a test function and
    // nothing carries over to the next one.
    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenFiltersTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    // The file name has to match the widgetBuilder entry of PanelCfg, and the project folder
    // exists only after the set-up above.
    const QString target = ScreenFixture::projectFolder() + QStringLiteral("/bin/plugins/TestPanelPlugin.so");
    // QFile::copy() does not overwrite, so a plug-in left by an earlier run would make the copy
    // fail. The result is ignored because there may be nothing to remove.
    QFile::remove(target);
    // TEST_PANEL_PLUGIN has to expand to a string literal, since QStringLiteral accepts nothing
    // else.
    QVERIFY(QFile::copy(QStringLiteral(TEST_PANEL_PLUGIN), target));
}

// Qt Test calls this before every test function, and before every row of a data-driven one, so a
// filter or action state set by one never reaches another.
void ScreenFiltersTest::init()
{
    m_screen = std::make_unique<ScreenFixture>();
    QString error;
    QVERIFY2(m_screen->place(error), qPrintable(error));
}

// Runs after a failed test too, so the old screen is gone before init() places a new one.
void ScreenFiltersTest::cleanup()
{
    m_screen.reset();
}

// Switches the screen to another configuration data point. Deferred deletions normally wait for
// the event loop; delivering them here makes sure that a following findChild() meets only the new
// panel. Calling it again with the same name also builds a new panel.
void ScreenFiltersTest::use(const char* configDp)
{
    QVERIFY(m_screen->setProperty("basicConfigDp", QString::fromLatin1(configDp)));
    // The old panel goes later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Done last, so that whatever was reported while the panels were exchanged is dropped and
    // later checks see only what the test itself causes.
    m_screen->takeEvents();
    m_screen->clearLog();
}

QString ScreenFiltersTest::activeFilter() const
{
    QString name;
    // Called by name through the meta-object, which requires the return type to be exactly
    // QString.
    QMetaObject::invokeMethod(m_screen->widget(), "getFilterName", Q_RETURN_ARG(QString, name));
    return name;
}

// Follows the row count through the steps: 2 alarms unfiltered, 1 with the priority rule, 2 again
// with the empty filter, and still 2 after the text that does not parse.
void ScreenFiltersTest::filterFromTextAndBack()
{
    use("PanelCfg");
    // Both alarms have to be there first; otherwise a count of 1 further down could mean a table
    // still filling and not a working filter.
    QVERIFY(ScreenFixture::waitFor([this]() { return m_screen->model()->rowCount() == 2; }));
    QString error;
    // Two channels are checked: the answer carries the filter's own failure message and is empty
    // on success, while the error text reports a call that was refused for its arguments.
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {HighOnly, QStringLiteral("high ones")}, error),
             QVariant(QString()));
    QCOMPARE(error, QString());
    // The panel shows it and the table applies it, under its name.
    QCOMPARE(panel()->findChild<QTabWidget*>()->count(), 2);
    QVERIFY(ScreenFixture::waitFor([this]() { return m_screen->model()->rowCount() == 1; }));
    QCOMPARE(activeFilter(), QStringLiteral("high ones"));
    QVERIFY(m_screen->call(QStringLiteral("isViewFiltered")).toBool());

    const QString compact = getFilter(true);
    const QString indented = getFilter(false);
    // The layouts are told apart by their line breaks: the compact text has none, and the indented
    // one starts a key on a new line after four spaces.
    QVERIFY(!compact.contains(QLatin1Char('\n')));
    QVERIFY(indented.contains(QStringLiteral("\n    \"")));
    // Both layouts have to hold the same filter as the classes write for the applied text.
    QCOMPARE(jsonObject(compact), writtenFilter(HighOnly));
    QCOMPARE(jsonObject(indented), writtenFilter(HighOnly));

    // Without a name the active filter has none.
    const QString empty = QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": []})");
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {empty}, error), QVariant(QString()));
    QCOMPARE(activeFilter(), QString());
    // An empty rule set lets every alarm pass. The return to 2 rows shows that the new filter
    // replaces the earlier rule and is not combined with it.
    QVERIFY(ScreenFixture::waitFor([this]() { return m_screen->model()->rowCount() == 2; }));

    // Text that does not parse: the parser's message, nothing changes.
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {QStringLiteral("{\"filterRulesSets\": 5}")}, error),
             QVariant(parseError(QStringLiteral("{\"filterRulesSets\": 5}"))));
    // Without this check the comparison above would also hold if the parser accepted the text,
    // because both sides would then be empty.
    QVERIFY(!parseError(QStringLiteral("{\"filterRulesSets\": 5}")).isEmpty());
    // A text that does not parse is still a valid string argument, so the message comes as the
    // answer and the error text stays empty.
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->model()->rowCount(), 2);
}

void ScreenFiltersTest::filterThatNoEditorShows()
{
    use("PanelCfg");
    QString error;
    // Puts a filter and a name in place first, so that the refused call below has a state to
    // return to.
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {HighOnly, QStringLiteral("high ones")}, error),
             QVariant(QString()));
    const QJsonObject before = jsonObject(getFilter(true));
    // Nothing of it can be shown: a failure, and the panel shows the previous filter again.
    const QVariant answer = m_screen->call(QStringLiteral("applyFilter"), {NotShown}, error);
    // The page edits "Text" and "Priority", while the rule is about "SystemName". Both the content
    // and the name of the earlier filter have to survive the refusal.
    QCOMPARE(answer, QVariant(QStringLiteral("no editor could display the filter")));
    QCOMPARE(jsonObject(getFilter(true)), before);
    QCOMPARE(activeFilter(), QStringLiteral("high ones"));
}

// The refusal depends on the content: a filter with a rule needs the missing part and is answered
// with a message, while one without rules has nothing to display and is accepted.
void ScreenFiltersTest::filterWithoutStructuredFilterPart()
{
    use("LiveCfg");
    const QString before = getFilter(true);
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {HighOnly}, error),
             QVariant(QStringLiteral("there is no editor to display content of structured filter")));
    QCOMPARE(getFilter(true), before);
    // An empty filter is no failure.
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"),
                            {QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": []})")}, error),
             QVariant(QString()));
}

void ScreenFiltersTest::filterWithoutPanel()
{
    use("NoPanelCfg");
    QVERIFY(!panel());
    MsgLoggingProducer log;
    // With no panel to ask, getFilter answers with the text of a filter without rules, so the
    // expected value is built directly instead of parsed.
    FilterRuleContainer empty(WildcardConfig(&log), QList<FilterRuleSet>(), false);
    QCOMPARE(jsonObject(getFilter(true)), empty.toJson(QStringList{QStringLiteral("<root>")}).toObject());
    // Nothing can show a filter: a warning, and the call is no failure.
    QString error;
    // Differs from a panel that merely lacks the structured part: there the answer is a message,
    // here it is empty and only the log tells. use() emptied the log, so the warning cannot stem
    // from an earlier configuration.
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {HighOnly}, error), QVariant(QString()));
    QVERIFY(m_screen->logTexts(MsgLoggerEnums::Warning)
                .contains(QStringLiteral("There is no filter control to display non-empty filter")));
    // Fixed data points need a panel: nothing happens.
    QCOMPARE(m_screen->call(QStringLiteral("setFixedDpNames"), {QStringList{QStringLiteral("p1")}}, error), QVariant());
    QCOMPARE(error, QString());
}

void ScreenFiltersTest::filterMethodsCheckTheirArguments_data()
{
    // Qt Test needs the columns before the first row. A row gives the method, its arguments, the
    // expected answer and the expected error text.
    ScreenFixture::addCallColumns();

    // A mapping converts neither to a string, nor to a bool, nor to a string list, so it triggers
    // the type check in every method that gets it here.
    const QVariant map(QVariantMap{{QStringLiteral("a"), 1}});
    const QString missing = QStringLiteral("Missing argument");
    const QString invalid = QStringLiteral("Invalid argument");
    // Marks the rows in which the number of arguments is wrong, in place of a message text.
    const QString count = QStringLiteral("<count>");

    QTest::newRow("getFilter without arguments") << "getFilter" << QVariantList() << QVariant(missing) << count;
    QTest::newRow("getFilter with a mapping")
        << "getFilter" << QVariantList{map} << QVariant(invalid) << QStringLiteral("getFilter: the argument is not bool");

    QTest::newRow("applyFilter without arguments") << "applyFilter" << QVariantList() << QVariant(missing) << count;
    // All three values have a fitting type, so only their number can be the reason for the
    // refusal.
    QTest::newRow("applyFilter with three arguments")
        << "applyFilter" << QVariantList{HighOnly, QString(), QString()} << QVariant(missing) << count;
    QTest::newRow("applyFilter with a mapping")
        << "applyFilter" << QVariantList{map} << QVariant(invalid)
        << QStringLiteral("applyFilter: the first argument is not string");
    QTest::newRow("applyFilter with a mapping as name")
        << "applyFilter" << QVariantList{HighOnly, map} << QVariant(invalid)
        << QStringLiteral("applyFilter: the second argument is not string");

    // Here a missing argument is reported like an empty value, with the method's own message and
    // not the one about the count; the next row expects the same text.
    QTest::newRow("applyEmbeddedFilter without arguments")
        << "applyEmbeddedFilter" << QVariantList() << QVariant(missing)
        << QStringLiteral("applyEmbeddedFilter: the jsonText argument cannot be empty");
    QTest::newRow("applyEmbeddedFilter with an empty value")
        << "applyEmbeddedFilter" << QVariantList{QVariant(), true} << QVariant(missing)
        << QStringLiteral("applyEmbeddedFilter: the jsonText argument cannot be empty");

    QTest::newRow("setQueryFilterParams without arguments")
        << "setQueryFilterParams" << QVariantList() << QVariant(missing) << count;
    QTest::newRow("setQueryFilterParams with one argument")
        << "setQueryFilterParams" << QVariantList{QStringLiteral("key")} << QVariant(missing) << count;
    QTest::newRow("setQueryFilterParams with a mapping as key")
        << "setQueryFilterParams" << QVariantList{map, QStringList()} << QVariant(invalid)
        << QStringLiteral("setQueryFilterParams: 1st argument (filterKey) is not string");
    QTest::newRow("setQueryFilterParams with a mapping as arguments")
        << "setQueryFilterParams" << QVariantList{QStringLiteral("key"), map} << QVariant(invalid)
        << QStringLiteral("setQueryFilterParams: 2nd argument (arguments) is not dyn_string");
    // Accepted, because a number converts to a string, unlike the mapping above. The empty answer
    // and empty error text both mean success.
    QTest::newRow("setQueryFilterParams with a number as key")
        << "setQueryFilterParams" << QVariantList{5, QStringList{QStringLiteral("a")}} << QVariant(QString())
        << QString();

    // This method answers nothing on success, and nothing for a wrong count either, so only the
    // error text tells the two apart.
    QTest::newRow("setFixedDpNames without arguments")
        << "setFixedDpNames" << QVariantList() << QVariant() << count;
    // Expected twice, as the answer and as the error text, with the refused value 7 at its end.
    const QString notList = QStringLiteral("The argument (dpNames) is not dyn_string: 7");
    QTest::newRow("setFixedDpNames with a number") << "setFixedDpNames" << QVariantList{7} << QVariant(notList) << notList;
    QTest::newRow("setFixedDpNames accepted")
        << "setFixedDpNames" << QVariantList{QStringList{QStringLiteral("p1")}} << QVariant() << QString();
}

void ScreenFiltersTest::filterMethodsCheckTheirArguments()
{
    use("PanelCfg");
    const QString before = getFilter(true);
    // Kept to compare addresses later: a refused call must not even replace the model by an equal
    // one.
    QAbstractItemModel* model = m_screen->model();
    const QString error = m_screen->verifyCallRow();
    // A failed check inside the helper leaves only the helper, so the test has to stop here by
    // itself.
    if (QTest::currentTestFailed())
        return;
    // A refused call forwards nothing.
    if (!error.isEmpty()) {
        // Checked for refused rows only, as an accepted call may well change the filter.
        QCOMPARE(getFilter(true), before);
        QCOMPARE(m_screen->model(), model);
    }
}

void ScreenFiltersTest::twoArgumentsLeaveNoProbeText()
{
    use("PanelCfg");
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("applyFilter"), {HighOnly, QStringLiteral("named")}, error),
             QVariant(QString()));
    QCOMPARE(error, QString());
    // A text the call came with stays as it was.
    QList<QVariant> arguments{HighOnly, QStringLiteral("named")};
    // Starting from a text that is not empty tells "left alone" from "cleared". The call goes
    // straight to the object with this variable, so the text is there when the method runs.
    error = QStringLiteral("earlier");
    QCOMPARE(m_screen->object()->invokeMethod(QStringLiteral("applyFilter"), arguments, error), QVariant(QString()));
    QCOMPARE(error, QStringLiteral("earlier"));
}

// The configuration has no structured filter part, so applyFilter would refuse this rule. The
// embedded filter works there because it goes into the proxy model and not into the panel.
void ScreenFiltersTest::embeddedFilter()
{
    use("LiveCfg");
    QVERIFY(ScreenFixture::waitFor([this]() { return m_screen->model()->rowCount() == 2; }));
    QAbstractItemModel* before = m_screen->model();
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("applyEmbeddedFilter"), {HighOnly, true}, error), QVariant(QString()));
    QCOMPARE(error, QString());
    // A new proxy model, which keeps the connected systems and shows only what passes.
    QVERIFY(m_screen->model() != before);
    QVERIFY(ScreenFixture::waitFor([this]() { return m_screen->model()->rowCount() == 1; }));
    // The address is taken again from the new model, because the repeated call with the same
    // filter has to keep that one.
    before = m_screen->model();
    QCOMPARE(m_screen->call(QStringLiteral("applyEmbeddedFilter"), {HighOnly, true}, error), QVariant(QString()));
    QCOMPARE(m_screen->model(), before);

    const QString bad = QStringLiteral("not JSON");
    // The text is refused before anything is rebuilt: the answer is the parser's message and the
    // model stays the same object.
    QCOMPARE(m_screen->call(QStringLiteral("applyEmbeddedFilter"), {bad}, error), QVariant(parseError(bad)));
    QVERIFY(!parseError(bad).isEmpty());
    QCOMPARE(error, QString());
    QCOMPARE(m_screen->model(), before);
}

void ScreenFiltersTest::queryFilterParams()
{
    use("LiveCfg");
    QString error;
    QCOMPARE(m_screen->call(QStringLiteral("setQueryFilterParams"),
                            {QStringLiteral("key"), QStringList{QStringLiteral("a")}}, error),
             QVariant(QString()));
    use("NoProxyCfg");
    // The only column of this configuration names an unknown property, which leaves the screen
    // without a model. The message expected below depends on that.
    QVERIFY(!m_screen->model());
    QCOMPARE(m_screen->call(QStringLiteral("setQueryFilterParams"),
                            {QStringLiteral("key"), QStringList{QStringLiteral("a")}}, error),
             QVariant(QStringLiteral("attempt to set arguments for FROM clause of source without proxy model")));
    // The arguments themselves were fine, so the failure shows in the answer and not in the error
    // text.
    QCOMPARE(error, QString());
}

void ScreenFiltersTest::fixedDpNames()
{
    use("LiveCfg");
    // Has to come after use(), since the spy listens to one particular panel and use() replaces
    // it.
    QSignalSpy applied(panel(), &SourceAndFiltersUi::applyStructuredFilter);
    QString error;
    m_screen->call(QStringLiteral("setFixedDpNames"), {QStringList{QStringLiteral("p1"), QStringLiteral("p2")}}, error);
    QCOMPARE(error, QString());
    QCOMPARE(applied.size(), 1);
    // Read back from the panel, which has to hold the list in the given order and be switched to
    // using it.
    const SourceAndFilter filter = panel()->getFilter();
    QVERIFY(filter.useDpList);
    QCOMPARE(filter.dpNames, QStringList({QStringLiteral("p1"), QStringLiteral("p2")}));
    // The same list again still asks for an Apply.
    m_screen->call(QStringLiteral("setFixedDpNames"), {QStringList{QStringLiteral("p1"), QStringLiteral("p2")}}, error);
    // One signal for each call makes 2; a shortcut for an unchanged list would leave the count at
    // 1.
    QCOMPARE(applied.size(), 2);
}

void ScreenFiltersTest::sourceSelectorFollowsTheScreensActions()
{
    use("LiveCfg");
    QWidget* strip = panel()->findChild<QWidget*>(QStringLiteral("SourceUiLong"));
    QComboBox* mode = panel()->findChild<QComboBox*>(QStringLiteral("comboBoxSourceMode"));
    QVERIFY(strip && mode);
    QVERIFY(mode->isEnabled());
    QString error;
    // For this method 1 disables the action and 0 enables it again, as the end of the test shows.
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("switchSourceMode"), 1}, error);
    QVERIFY(!mode->isEnabled());
    // The value 2 hides. It is set on another action, whose widget is the whole strip and not just
    // the mode box.
    m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("sourceControl"), 2}, error);
    // isHidden() looks at the widget's own state, so the check does not depend on whether the
    // screen around it is visible.
    QVERIFY(strip->isHidden());
    m_screen->call(QStringLiteral("resetFixedActionState"), {QStringLiteral("sourceControl")}, error);
    QVERIFY(!strip->isHidden());

    // A panel built later starts with the screen's states.
    use("LiveCfg");
    // The earlier pointer belonged to the panel that use() has just deleted.
    mode = panel()->findChild<QComboBox*>(QStringLiteral("comboBoxSourceMode"));
    QVERIFY(!mode->isEnabled());
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("switchSourceMode"), 0}, error);
    QVERIFY(mode->isEnabled());
}

void ScreenFiltersTest::filterMenuFollowsTheScreensActions()
{
    use("PanelCfg");
    StructuredFilterUi* part = panel()->findChild<StructuredFilterUi*>();
    QVERIFY(part);
    QString error;
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("saveFilter"), 1}, error);
    m_screen->call(QStringLiteral("setFixedActionState"), {QStringLiteral("loadFilter"), 2}, error);
    // The same values as for the source selector, read here as states of the part: 1 gives
    // Disabled and 2 gives Hidden.
    QCOMPARE(part->getActionState(QStringLiteral("saveFilter")), ActionAccess::Disabled);
    QCOMPARE(part->getActionState(QStringLiteral("loadFilter")), ActionAccess::Hidden);

    // The operator opens the filter menu: Save is there but disabled, Load is gone.
    QStringList entries;
    // Started before the click, because the open menu keeps the click from returning. The timer
    // fires while the menu is open, notes its entries and closes it, and only then does the test
    // go on.
    QTimer::singleShot(50, m_screen->widget(), [&entries]() {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the list stays empty and the check for the Save entry fails.
        if (!menu)
            return;
        // A disabled entry gets a suffix, so one string comparison covers both its presence and
        // its state, as in "Save Filter... (disabled)".
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        menu->close();
    });
    QTest::mouseClick(part->findChild<QToolButton*>(QStringLiteral("buttonFilterMenu")), Qt::LeftButton);
    QVERIFY2(entries.contains(QStringLiteral("Save Filter... (disabled)")), qPrintable(entries.join(QLatin1Char('|'))));
    QVERIFY(!entries.contains(QStringLiteral("Load Filter...")));

    // A request of a disabled action is not passed on; an enabled one is.
    emit part->filterActionRequested(QStringLiteral("saveFilter"));
    // The signal is emitted directly, past the disabled menu entry, so this shows that the screen
    // itself holds the request back.
    QVERIFY(m_screen->takeEvents(QStringLiteral("ctrlActionRequested")).isEmpty());
    m_screen->call(QStringLiteral("setActionEnabled"), {QStringLiteral("saveFilter"), 0}, error);
    emit part->filterActionRequested(QStringLiteral("saveFilter"));
    const QList<ScreenFixture::Event> events = m_screen->takeEvents(QStringLiteral("ctrlActionRequested"));
    // Exactly one, and it has to come from the second request, since the events were taken after
    // the first.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).args.value(QStringLiteral("sAction")).toString(), QStringLiteral("saveFilter"));
}

void ScreenFiltersTest::quickFilterAndFilterTypes()
{
    use("LiveCfg");
    QVERIFY(ScreenFixture::waitFor([this]() { return m_screen->model()->rowCount() == 2; }));
    // The quick filter looks into the cells of the visible columns.
    QString error;
    // Makes both columns visible, so that the Text column, where the typed word occurs, is among
    // the searched cells.
    m_screen->call(QStringLiteral("applyUserSettings"),
                   {QStringLiteral(R"({"visibleColumns": [{"columnTitle": "Prio", "visible": "always"},
                                                          {"columnTitle": "Text", "visible": "always"}]})")},
                   error);
    QCOMPARE(error, QString());
    QuickFilterEditor* editor = panel()->findChild<QuickFilterEditor*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("high"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Column 1 is Text, as Priority comes first in the configuration. Of "high" and "low" only the
    // first contains the typed word.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->sortedColumnTexts(1), QStringList{"high"}, 30000);
    QVERIFY(m_screen->call(QStringLiteral("isViewFiltered")).toBool());

    // The panel's own filter is sent back unchanged, so the filter type is the only thing that
    // differs between this request and the one below.
    emit panel()->applyStructuredFilter(panel()->getFilter(), StructuredFilterUi::Normal);
    QCOMPARE(editor->text(), QStringLiteral("high"));
    QCOMPARE(m_screen->sortedColumnTexts(1), QStringList{"high"});

    emit panel()->applyStructuredFilter(panel()->getFilter(), StructuredFilterUi::Default);
    QCOMPARE(editor->text(), QString());
    // The parentheses keep the comma inside the list from splitting the macro's arguments.
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->sortedColumnTexts(1), (QStringList{"high", "low"}), 30000);
    QVERIFY(!m_screen->call(QStringLiteral("isViewFiltered")).toBool());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it; without that the meta-object code would be missing.
QTEST_MAIN(ScreenFiltersTest)
#include "tst_screenfilters.moc"
