/*
 * Drives the filter editor widgets with simulated keys and clicks and compares the value filters
 * they hand out with expected ones. A test builds an editor on the stack, finds its inner widgets
 * by object name, acts on them, then checks getFilter, the filterChanged signals and what the
 * widgets show. The opposite way goes through setFilter: a fitting filter must appear in the
 * widgets and come back equal as JSON, an unfitting one must be refused and leave the editor as it
 * was. The tests share one log capture, renewed before each run, which the wildcard configuration
 * receives by pointer.
 */
#include "FilterEditTestSupport.h"
#include "TestAnimationDriver.h"

#include "ValueFilterDate.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"
#include "WEditFilterRuleDate.h"
#include "WEditFilterRuleNumbers.h"
#include "WEditFilterRuleSingleValue.h"
#include "WEditFilterRuleText.h"
#include "WSpinboxFilterRuleNumbers.h"
#include "WTextFilter.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

// The filter editors of one value filter each: what they build from the operator's
// input, how they show a filter, and what they refuse.
class FilterEditorsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration. A slot whose name ends in _data fills
    // the table for the slot of the same name, which then runs once per row; init and cleanup
    // surround each of these runs.
    void init();
    void cleanup();
    void propertyMatchChecksColumnThenSource_data();
    void propertyMatchChecksColumnThenSource();
    void textFilterReportsClearButtonOnce();

    void numbersFromTypedText_data();
    void numbersFromTypedText();
    void numbersClearedAndLoaded();
    void spinboxRuleOfOperator_data();
    void spinboxRuleOfOperator();
    void spinboxShowsLoadedNumber_data();
    void spinboxShowsLoadedNumber();

    void dateMethodsEnableFields();
    void dateRoundTripAndRefusals();

    void textRulesAddedAndTyped();
    void textRulesMethodAndExcludeAnnounceChanges();
    void textRulesDeleteTwoRanges();
    void textRulesRoundTripAndRefusals();

    void singleValueFirstEntry_data();
    void singleValueFirstEntry();
    void singleValuePickAndCompletions();
    void singleValueTypedValues();
    void singleValueRefusesValueItCannotShow();

private:
    // Owned here and lent as a raw pointer to configurations and widgets, so it has to outlive
    // them. The editors are locals of the test functions and are gone before init puts a new
    // capture in its place.
    QScopedPointer<LogCapture> m_log;
};

void FilterEditorsTest::init()
{
    // A new capture for each data row as well, so checks on the complete message list see only
    // what the current run logged.
    m_log.reset(new LogCapture);
}

// Runs after the test's local widgets are destroyed and before the next init replaces the log.
// Animations therefore finish while the capture of their own test still exists.
void FilterEditorsTest::cleanup()
{
    // The fades of clear buttons that ran while their fields went run out.
    QVERIFY(TestAnimationDriver::runOut());
}

// ---- base -------------------------------------------------------------------------

void FilterEditorsTest::propertyMatchChecksColumnThenSource_data()
{
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("match");
    QTest::addColumn<QString>("error");
    // On a match the error text has to stay untouched, so the expected text is the marker the test
    // puts in beforehand.
    QTest::newRow("same") << "Priority" << 0 << true << "kept";
    // Both column and source differ here, yet the message names the column alone. That fixes the
    // order: the column is compared first, and the source only when the column fits.
    QTest::newRow("other column and source")
        << "Text" << 1 << false << "attempt to set filter for value 'Text' to widget for column 'Priority'";
    QTest::newRow("partner source")
        << "Priority" << 1 << false << "attempt to set filter for value 'Priority' source 1 to widget for source '0'";
}

void FilterEditorsTest::propertyMatchChecksColumnThenSource()
{
    QFETCH(QString, valueId);
    QFETCH(int, source);
    QFETCH(bool, match);
    QFETCH(QString, error);
    const WildcardConfig wildcards = testWildcards(m_log.data());
    WEditFilterRuleDate editor(wildcards, QStringLiteral("Priority"), Constants::This, QStringLiteral("yyyy"),
                               nullptr);
    // The table carries the source as a plain int; as the expected messages show, 0 is
    // Constants::This and 1 is Constants::Partner.
    QSharedPointer<ValueFilter> filter(
        new ValueFilterDate(wildcards, valueId, static_cast<Constants::ValueSource>(source), false));
    // A marker instead of an empty string, so that a call which clears the text on success is
    // noticed too.
    QString text = QStringLiteral("kept");
    QCOMPARE(editor.isPropertyMatch(filter, text), match);
    QCOMPARE(text, error);
    // Whatever was loaded, the editor answers with its construction values.
    filter.reset(new ValueFilterDate(wildcards, QStringLiteral("Priority"), Constants::This, false));
    QVERIFY(editor.setFilter(filter, false, text));
    QCOMPARE(editor.getColumnId(), QStringLiteral("Priority"));
    QCOMPARE(editor.getSource(), Constants::This);
}

// Asks for the clear signal twice and expects one report per click. The lambda stores the text as
// it is when the signal arrives, so a single empty string proves both that one signal came and
// that the field was already empty by then.
void FilterEditorsTest::textFilterReportsClearButtonOnce()
{
    WTextFilter edit(nullptr, m_log.data());
    edit.enableClearButtonSignal();
    edit.enableClearButtonSignal();
    QVERIFY(edit.isClearButtonEnabled());
    QStringList textsSeen;
    connect(&edit, &WTextFilter::textCleared, this, [&edit, &textsSeen] { textsSeen.append(edit.text()); });
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    // The lookup has no name and returns the first tool button among the children, here the line
    // edit's built-in clear button. A further tool button in the widget would make this lookup
    // ambiguous.
    QToolButton* clear = edit.findChild<QToolButton*>();
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    // The click itself reports nothing yet; the signal comes later through the event loop, which
    // the next check keeps running.
    QVERIFY(textsSeen.isEmpty());
    // The timeout is only an upper limit: the macro returns as soon as the lists are equal.
    QTRY_COMPARE_WITH_TIMEOUT(textsSeen, QStringList{QString()}, 30000);
    // The repeated enabling must pass without a log entry.
    QVERIFY(m_log->messages().isEmpty());
}

// ---- numbers ----------------------------------------------------------------------

void FilterEditorsTest::numbersFromTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("hasFilter");
    QTest::addColumn<QString>("toolTip");
    // The comma separates rules and the blank after it is dropped: "1, >5" gives one rule for
    // equality with 1 and one for values above 5.
    QTest::newRow("rules") << "1, >5" << true << "Filtering rules:\n  Values equal to 1\n  Values more than 5";
    // A minus in front of a number is its sign, one between two numbers makes a range. The range
    // bounds are reported in typed order, 7 to 2, and not sorted.
    QTest::newRow("negative and excluded range")
        << "-3,!7-2" << true << "Filtering rules:\n  Values equal to -3\n  Values not in range 7 to 2";
    // One good part is enough for a filter: "<4" becomes a rule, "x" is listed under the warning
    // with its text in brackets.
    QTest::newRow("part fails") << "<4,x" << true
                                << "Filtering rules:\n  Values less than 4\n\nWarning! Failed to parse:\n  "
                                   "Expression does not match pattern '[!] [<|>] <number>' or '[!] <number> - "
                                   "<number>'. [x]";
    // With no usable part there is no filter at all, and the tool tip has the warning without a
    // list of rules.
    QTest::newRow("all fail") << ">1-2" << false
                              << "Warning! Failed to parse:\n  Cannot apply operator to range. [>1-2]";
}

// Types the text key by key, then checks the three results of parsing: the tool tip of the field,
// the tip popped up on screen and the filter handed out.
void FilterEditorsTest::numbersFromTypedText()
{
    QFETCH(QString, typed);
    QFETCH(bool, hasFilter);
    QFETCH(QString, toolTip);
    WEditFilterRuleNumbers editor(testWildcards(m_log.data()), QStringLiteral("Value"), Constants::Partner, nullptr);
    QLineEdit* input = editor.findChild<QLineEdit*>(QStringLiteral("txtInput"));
    QCOMPARE(input->toolTip(), QStringLiteral("No rules set"));
    QCOMPARE(input->placeholderText(), QStringLiteral("*"));
    editor.show();
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QTest::keyClicks(input, typed);
    // Each key announces a change, also while the text is still incomplete: "1, >5" has five
    // characters and gives five signals.
    QCOMPARE(changed.count(), typed.size());
    QCOMPARE(input->toolTip(), toolTip);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), toolTip);
    // The tool tip is shared by the whole application, so it is taken down here and not left to
    // the next row.
    QToolTip::hideText();

    const QSharedPointer<ValueFilter> filter = editor.getFilter(true);
    QCOMPARE(!filter.isNull(), hasFilter);
    if (!hasFilter)
        return;
    const ValueFilterNumbers* numbers = dynamic_cast<const ValueFilterNumbers*>(filter.data());
    QVERIFY(numbers);
    // The filter holds the complete typed text, including parts that failed to parse: for "<4,x"
    // it is still "<4,x".
    QCOMPARE(numbers->getFilterText(), typed);
    QCOMPARE(numbers->getValueId(), QStringLiteral("Value"));
    QCOMPARE(numbers->getSource(), Constants::Partner);
    // Match case was asked for in getFilter(true), but the number editor leaves it off.
    QVERIFY(!numbers->isMatchCase());
    // Later edits do not reach a filter handed out before.
    QTest::keyClicks(input, QStringLiteral(",99"));
    QCOMPARE(numbers->getFilterText(), typed);
}

// Covers emptying the field by hand, loading a filter from outside and the refusals, all on one
// editor, so each part starts from the state the previous one left.
void FilterEditorsTest::numbersClearedAndLoaded()
{
    // The last argument is the wildcard text, which the empty field shows as its placeholder;
    // without it the previous test sees "*".
    const WildcardConfig wildcards = testWildcards(m_log.data(), true, QStringLiteral("%"));
    WEditFilterRuleNumbers editor(wildcards, QStringLiteral("Value"), Constants::This, nullptr);
    QLineEdit* input = editor.findChild<QLineEdit*>(QStringLiteral("txtInput"));
    QCOMPARE(input->placeholderText(), QStringLiteral("%"));
    editor.show();
    QTest::keyClicks(input, QStringLiteral("12"));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    // Two steps, "12" to "1" to empty, each with its own signal. The spy is created after the
    // typing, so it counts these two alone.
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClick(input, Qt::Key_Backspace);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(input->toolTip(), QStringLiteral("No rules set"));
    QVERIFY(!editor.getFilter(false));
    QToolTip::hideText();
    // Hiding may take effect with a delay. The tip has to be gone before the load below, or the
    // check that loading pops up no tip would see the old one.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 30000);

    QSharedPointer<ValueFilterNumbers> loaded(
        new ValueFilterNumbers(wildcards, QStringLiteral("Value"), Constants::This, false));
    loaded->setFilterText(QStringLiteral("1-3,!2"));
    QString error;
    changed.clear();
    // Loading counts as one change, however long the text is, and updates the field's tool tip
    // without popping it up as typing does.
    QVERIFY(editor.setFilter(loaded, true, error));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(input->text(), QStringLiteral("1-3,!2"));
    QCOMPARE(input->toolTip(), QStringLiteral("Filtering rules:\n  Values in range 1 to 3\n  Values not equal to 2"));
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(filterJson(editor.getFilter(false)), filterJson(loaded));

    // Refusals leave the editor as it is.
    QVERIFY(!editor.setFilter(QSharedPointer<ValueFilter>(), false, error));
    QSharedPointer<ValueFilter> pattern(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Value"), Constants::This, false));
    QVERIFY(!editor.setFilter(pattern, false, error));
    QVERIFY(error.isEmpty());
    // The right type for another column: this refusal does give a reason.
    QSharedPointer<ValueFilter> other(new ValueFilterNumbers(wildcards, QStringLiteral("Count"), Constants::This, false));
    QVERIFY(!editor.setFilter(other, false, error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(input->text(), QStringLiteral("1-3,!2"));
}

// Rules know only strict comparisons, so the inclusive operators move the whole number by one:
// ">=" with 5 becomes ">4", "<=" with 5 becomes "<6". "=" writes the bare number.
void FilterEditorsTest::spinboxRuleOfOperator_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("rule");
    QTest::newRow(">=") << ">=" << 5 << ">4";
    QTest::newRow("<=") << "<=" << 5 << "<6";
    QTest::newRow("=") << "=" << 5 << "5";
    QTest::newRow(">") << ">" << 5 << ">5";
    QTest::newRow("< negative") << "<" << -2 << "<-2";
    // The empty rule tells the test that no filter and no change signal may come from this
    // operator.
    QTest::newRow("unknown operator") << "!=" << 5 << "";
}

void FilterEditorsTest::spinboxRuleOfOperator()
{
    QFETCH(QString, op);
    QFETCH(int, value);
    QFETCH(QString, rule);
    // The last three arguments are the lowest value, the highest value and the value at the start.
    WSpinboxFilterRuleNumbers editor(testWildcards(m_log.data()), QStringLiteral("Priority"), Constants::This,
                                     nullptr, op, -10, 10, 0);
    QSpinBox* spin = editor.findChild<QSpinBox*>(QStringLiteral("spinBox"));
    QCOMPARE(spin->value(), 0);
    // The initial value makes no rule yet.
    QVERIFY(!editor.getFilter(false));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    // The expectation has to be registered before the message is written. Qt Test fails the run if
    // an announced message never comes, so this is done only for the row with the unknown
    // operator.
    if (rule.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, "Not a valid operator: !=");
    editor.show();
    spin->setFocus();
    // Selects the initial 0 so that the typed digits replace it and are not added to it.
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QCOMPARE(spin->value(), value);
    const QSharedPointer<ValueFilter> filter = editor.getFilter(true);
    if (rule.isEmpty()) {
        QVERIFY(!filter);
        QCOMPARE(changed.count(), 0);
        return;
    }
    // The exact number is left open, since a value such as -2 takes more than one key.
    QVERIFY(changed.count() > 0);
    QCOMPARE(static_cast<const ValueFilterNumbers*>(filter.data())->getFilterText(), rule);
    QVERIFY(!filter->isMatchCase());
}

// The reverse of the table above: a rule is turned back into the number that the operator would
// have produced it from, so ">4" shows 5 under ">=". Rows that are not shown expect 1, the
// editor's initial value, because a refusal must not move the spin box.
void FilterEditorsTest::spinboxShowsLoadedNumber_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("value");
    QTest::newRow(">= loads >4") << ">=" << ">4" << true << 5;
    QTest::newRow("<= loads <6") << "<=" << "<6" << true << 5;
    QTest::newRow("= loads a negative number") << "=" << "-5" << true << -5;
    QTest::newRow("blanks") << "<=" << " < 6 " << true << 5;
    // 50 lies above the maximum of 10. The box stops at 10 and the load still succeeds, while the
    // filter handed out afterwards continues to say 50.
    QTest::newRow("clamped to the range") << "=" << "50" << true << 10;
    // From here on the rule cannot be expressed by one whole number and one operator, so loading
    // is refused: a range, two rules, an exclusion, a fraction.
    QTest::newRow("range") << "=" << "3-7" << false << 1;
    QTest::newRow("two rules") << "=" << "3,7" << false << 1;
    QTest::newRow("exclusion") << "=" << "!3" << false << 1;
    QTest::newRow("fraction") << "=" << "1.5" << false << 1;
    // Above 2147483647, the largest 32-bit int, so the number cannot be converted for the spin
    // box.
    QTest::newRow("beyond int") << "=" << "99999999999" << false << 1;
}

void FilterEditorsTest::spinboxShowsLoadedNumber()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(int, value);
    const WildcardConfig wildcards = testWildcards(m_log.data());
    WSpinboxFilterRuleNumbers editor(wildcards, QStringLiteral("Priority"), Constants::This, nullptr, op, -10, 10, 1);
    QSharedPointer<ValueFilterNumbers> filter(
        new ValueFilterNumbers(wildcards, QStringLiteral("Priority"), Constants::This, false));
    filter->setFilterText(text);
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QString error;
    QCOMPARE(editor.setFilter(filter, false, error), shown);
    // Column and source fit in every row, so even a refusal gives no error text.
    QVERIFY(error.isEmpty());
    QCOMPARE(editor.findChild<QSpinBox*>(QStringLiteral("spinBox"))->value(), value);
    if (!shown) {
        QCOMPARE(changed.count(), 0);
        // A refused filter is not kept either: the editor still has none, as after construction.
        QVERIFY(!editor.getFilter(false));
        return;
    }
    QVERIFY(changed.count() >= 1);
    // The editor's filter keeps the loaded filter, whatever the spin box shows.
    QCOMPARE(filterJson(editor.getFilter(false)), filterJson(filter));
}

// ---- date -------------------------------------------------------------------------

void FilterEditorsTest::dateMethodsEnableFields()
{
    WEditFilterRuleDate editor(testWildcards(m_log.data()), QStringLiteral("Time"), Constants::This,
                               QStringLiteral("yyyy.MM.dd HH:mm:ss"), nullptr);
    QComboBox* method = editor.findChild<QComboBox*>(QStringLiteral("cbCompMethod"));
    QDateTimeEdit* first = editor.findChild<QDateTimeEdit*>(QStringLiteral("dtFirst"));
    QDateTimeEdit* second = editor.findChild<QDateTimeEdit*>(QStringLiteral("dtSecond"));
    QCOMPARE(method->currentText(), QStringLiteral("Select..."));
    QCOMPARE(first->displayFormat(), QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    QVERIFY(!first->isEnabled() && !second->isEnabled());
    QVERIFY(!editor.getFilter(false));

    editor.show();
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    method->setFocus();
    QTest::keyClick(method, Qt::Key_Down);
    QCOMPARE(method->currentText(), QStringLiteral("Time before"));
    QVERIFY(first->isEnabled() && !second->isEnabled());
    QTest::keyClick(method, Qt::Key_Down);
    QVERIFY(first->isEnabled() && !second->isEnabled());
    // "Time after" still carries the second field's value.
    const QDateTime secondValue(QDate(2021, 3, 4), QTime(5, 6));
    // Set by code while the field is disabled. The value is still taken over and announced, which
    // counts in the signal total below.
    second->setDateTime(secondValue);
    QSharedPointer<ValueFilter> filter = editor.getFilter(true);
    const ValueFilterDate* date = dynamic_cast<const ValueFilterDate*>(filter.data());
    QVERIFY(date);
    // The method number equals the position in the list: "Select..." is 0, "Time before" 1, "Time
    // after" 2.
    QCOMPARE(date->getComparisonMethod(), 2);
    QCOMPARE(date->getSecondDate(), secondValue);
    // Unlike the number editors, this one passes the requested match case on to the filter.
    QVERIFY(date->isMatchCase());
    QTest::keyClick(method, Qt::Key_Down);
    QVERIFY(first->isEnabled() && second->isEnabled());
    // Three steps down in the list and one change of the second date make four.
    QCOMPARE(changed.count(), 4);
    // Back to the first entry, which takes the filter away again although the date fields were
    // filled.
    QTest::keyClick(method, Qt::Key_Home);
    QVERIFY(!first->isEnabled() && !second->isEnabled());
    QVERIFY(!editor.getFilter(false));
}

void FilterEditorsTest::dateRoundTripAndRefusals()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    WEditFilterRuleDate editor(wildcards, QStringLiteral("Time"), Constants::Went, QStringLiteral("yyyy/MM/dd HH:mm"),
                               nullptr);
    QSharedPointer<ValueFilterDate> between(
        new ValueFilterDate(wildcards, QStringLiteral("Time"), Constants::Went, false));
    // Method 3 is the one that uses both dates.
    between->setComparisonMethod(3);
    // The second date lies before the first: both are shown as they are.
    between->setFirstDate(QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
    between->setSecondDate(QDateTime(QDate(2019, 1, 2), QTime(3, 4)));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QString error;
    QVERIFY(editor.setFilter(between, false, error));
    // One load gives three signals here, in contrast to the number editor's single one; three
    // values differ from the initial state, the method and the two dates.
    QCOMPARE(changed.count(), 3);
    QVERIFY(editor.findChild<QDateTimeEdit*>(QStringLiteral("dtSecond"))->isEnabled());
    const QSharedPointer<ValueFilter> back = editor.getFilter(false);
    QCOMPARE(filterJson(back), filterJson(between));
    // 1 June 2019 lies between 2 January 2019 and 6 May 2020, so the range matches although its
    // bounds are in reverse order.
    QVERIFY(back->isValueMatch(QDateTime(QDate(2019, 6, 1), QTime(0, 0))));

    // Same column, other source: the message gives both as numbers, Partner as 1 and Went as 3,
    // and the range loaded before stays in place.
    QSharedPointer<ValueFilter> partner(new ValueFilterDate(wildcards, QStringLiteral("Time"), Constants::Partner, false));
    QVERIFY(!editor.setFilter(partner, false, error));
    QCOMPARE(error, QStringLiteral("attempt to set filter for value 'Time' source 1 to widget for source '3'"));
    QCOMPARE(filterJson(editor.getFilter(false)), filterJson(between));

    // No comparison method was set on this filter. It is accepted and puts the editor back to its
    // state without a filter.
    QSharedPointer<ValueFilter> none(new ValueFilterDate(wildcards, QStringLiteral("Time"), Constants::Went, false));
    QVERIFY(editor.setFilter(none, false, error));
    QVERIFY(!editor.findChild<QDateTimeEdit*>(QStringLiteral("dtFirst"))->isEnabled());
    QVERIFY(!editor.getFilter(false));
}

// ---- text rules -------------------------------------------------------------------

namespace {
// Table layout used by these helpers: column 0 holds the text item, column 1 the method button,
// column 2 the exclude button. The cast yields null if the cell has no widget or one of another
// class.
QToolButton* methodButton(QTableWidget* table, int row)
{
    return qobject_cast<QToolButton*>(table->cellWidget(row, 1));
}

QPushButton* excludeButton(QTableWidget* table, int row)
{
    return qobject_cast<QPushButton*>(table->cellWidget(row, 2));
}

// Finds a menu entry by its visible text, so the menu need not be opened: callers trigger the
// action or read its check mark directly. Returns null if no entry has that text.
QAction* methodAction(QTableWidget* table, int row, const QString& text)
{
    const QList<QAction*> actions = methodButton(table, row)->menu()->actions();
    for (QAction* action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Types text into a cell as an operator does: double-click, type, Return.
void typeIntoCell(QTableWidget* table, int row, const QString& text)
{
    // The rectangle is in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the table. The row must already have an item, and the table must be
    // visible on screen.
    const QRect cell = table->visualItemRect(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The double-click opens the cell's own editor, which takes the focus. If the focus is still
    // on the table, no editor was opened and the keys would go to the wrong widget.
    QWidget* editor = QApplication::focusWidget();
    // QVERIFY leaves the function it stands in with a plain return, so this helper has to return
    // void.
    QVERIFY(editor && editor != table);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(table->item(row, 0)->text(), text, 30000);
}
}

void FilterEditorsTest::textRulesAddedAndTyped()
{
    WEditFilterRuleText editor(testWildcards(m_log.data()), QStringLiteral("Text"), Constants::This, nullptr);
    QTableWidget* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QPushButton* add = editor.findChild<QPushButton*>(QStringLiteral("btnAdd"));
    QVERIFY(!editor.findChild<QPushButton*>(QStringLiteral("btnDel"))->isEnabled());
    QVERIFY(!editor.getFilter(false));
    editor.resize(400, 200);
    editor.show();
    // Mouse events need the window laid out and on screen, since cell positions are read from it.
    QVERIFY(QTest::qWaitForWindowExposed(&editor, 30000));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(changed.count() >= 1);
    // A new row starts with the wildcard method. The button's short text, its selectedIndex
    // property and the check mark in the menu have to agree on that.
    QCOMPARE(methodButton(table, 0)->text(), QStringLiteral("W*"));
    QCOMPARE(methodButton(table, 0)->property("selectedIndex").toInt(), 1);
    QVERIFY(methodAction(table, 0, QStringLiteral("Wildcard"))->isChecked());
    QCOMPARE(excludeButton(table, 0)->text(), QString(QChar(0x2260)));
    QVERIFY(!excludeButton(table, 0)->isChecked());
    // A row without text spoils the whole filter.
    QVERIFY(!editor.getFilter(false));
    // Captured messages have the form number, bar, function and text; here the text names the
    // offending row, counted from 0.
    QVERIFY(m_log->messages().contains(QStringLiteral("1|addFilterOfRow: Cannot create filter, text field empty in row 0")));

    changed.clear();
    typeIntoCell(table, 0, QStringLiteral("Pump*"));
    QVERIFY(changed.count() >= 1);
    QSharedPointer<ValueFilter> filter = editor.getFilter(true);
    QVERIFY(filter);
    // "Pump*" accepts any ending, but getFilter(true) asked for match case, so the small p in the
    // next check is rejected.
    QVERIFY(filter->isValueMatch(QStringLiteral("Pump 3")));
    QVERIFY(!filter->isValueMatch(QStringLiteral("pump 3")));

    // An invalid regular expression spoils the whole filter too.
    QTest::mouseClick(add, Qt::LeftButton);
    typeIntoCell(table, 1, QStringLiteral("(open"));
    // The text is typed while the row is still on wildcard and the method changed afterwards. As a
    // regular expression "(open" has an unclosed group, so there is no filter, although row 0 is
    // still valid.
    methodAction(table, 1, QStringLiteral("Regular Expression"))->trigger();
    QCOMPARE(methodButton(table, 1)->text(), QStringLiteral("RE"));
    QVERIFY(!editor.getFilter(false));
}

void FilterEditorsTest::textRulesMethodAndExcludeAnnounceChanges()
{
    WEditFilterRuleText editor(testWildcards(m_log.data()), QStringLiteral("Text"), Constants::This, nullptr);
    QTableWidget* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    editor.show();
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
    // Sets the text directly on the item before the spy exists, so that the counts below cover the
    // method and the exclude button alone.
    table->item(0, 0)->setText(QStringLiteral("a*"));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    methodAction(table, 0, QStringLiteral("Exact Match"))->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(methodButton(table, 0)->text(), QStringLiteral("Ex"));
    QCOMPARE(methodButton(table, 0)->toolTip(), QStringLiteral("Exact Match"));
    QTest::mouseClick(excludeButton(table, 0), Qt::LeftButton);
    QCOMPARE(changed.count(), 2);
    const QSharedPointer<ValueFilter> filter = editor.getFilter(false);
    const ValueFilterText* text = dynamic_cast<const ValueFilterText*>(filter.data());
    QVERIFY(text);
    QCOMPARE(text->getItems().size(), 1);
    QCOMPARE(text->getItems().at(0).getMatchMethod(), ValueFilterTextItem::Exact);
    QVERIFY(text->getItems().at(0).isNegate());
    // Exact takes the star literally: only the text "a*" is excluded, and "ab" passes. Had the row
    // stayed on wildcard, "a*" would cover "ab" as well and exclude it.
    QVERIFY(!filter->isValueMatch(QStringLiteral("a*")));
    QVERIFY(filter->isValueMatch(QStringLiteral("ab")));
}

// Deletes two rows that are not neighbours in one go. Removing row 1 moves row 3 up to position 2,
// so the result shows whether the deletion copes with shifting row numbers: texts 0 and 2 must
// remain.
void FilterEditorsTest::textRulesDeleteTwoRanges()
{
    WEditFilterRuleText editor(testWildcards(m_log.data()), QStringLiteral("Text"), Constants::This, nullptr);
    QTableWidget* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QPushButton* add = editor.findChild<QPushButton*>(QStringLiteral("btnAdd"));
    QPushButton* del = editor.findChild<QPushButton*>(QStringLiteral("btnDel"));
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor, 30000));
    for (int row = 0; row < 4; ++row) {
        QTest::mouseClick(add, Qt::LeftButton);
        table->item(row, 0)->setText(QString::number(row));
    }
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(1, 0)).center());
    // The Control key adds row 3 to the selection, where a plain click would replace it. With row
    // 2 unselected in between, the table reports two ranges.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table->visualItemRect(table->item(3, 0)).center());
    QCOMPARE(table->selectedRanges().size(), 2);
    QVERIFY(del->isEnabled());
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QTest::mouseClick(del, Qt::LeftButton);
    // One click is one change, whatever the number of rows removed.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
    // With the selected rows gone nothing is selected, so the button is disabled as at the start.
    QVERIFY(!del->isEnabled());
}

void FilterEditorsTest::textRulesRoundTripAndRefusals()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    WEditFilterRuleText editor(wildcards, QStringLiteral("Text"), Constants::Came, nullptr);
    QTableWidget* table = editor.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QSharedPointer<ValueFilterText> loaded(new ValueFilterText(wildcards, QStringLiteral("Text"), Constants::Came, true));
    // The arguments are text, method and exclude; the methods are 0 for exact, 1 for wildcard and
    // 2 for regular expression, one item of each kind.
    QVERIFY(loaded->addItem(QStringLiteral("Exact"), 0, true));
    QVERIFY(loaded->addItem(QStringLiteral("Wi?d"), 1, false));
    QVERIFY(loaded->addItem(QStringLiteral("^R.*$"), 2, false));
    QString error;
    QVERIFY(editor.setFilter(loaded, false, error));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(methodButton(table, 0)->text(), QStringLiteral("Ex"));
    QVERIFY(methodAction(table, 0, QStringLiteral("Exact Match"))->isChecked());
    QVERIFY(!methodAction(table, 0, QStringLiteral("Wildcard"))->isChecked());
    QVERIFY(excludeButton(table, 0)->isChecked());
    QCOMPARE(methodButton(table, 2)->text(), QStringLiteral("RE"));
    // The loaded filter was made with match case on, so the editor is asked for the same before
    // the two are compared.
    QCOMPARE(filterJson(editor.getFilter(true)), filterJson(loaded));

    // Column and source fit, only the type is wrong. The next filter has the right type but
    // another column. Neither may touch the three rows.
    QSharedPointer<ValueFilter> numbers(new ValueFilterNumbers(wildcards, QStringLiteral("Text"), Constants::Came, false));
    QVERIFY(!editor.setFilter(numbers, false, error));
    QSharedPointer<ValueFilter> other(new ValueFilterText(wildcards, QStringLiteral("Alias"), Constants::Came, false));
    QVERIFY(!editor.setFilter(other, false, error));
    QCOMPARE(table->rowCount(), 3);
    // A filter without items empties the table.
    QSharedPointer<ValueFilter> empty(new ValueFilterText(wildcards, QStringLiteral("Text"), Constants::Came, false));
    QVERIFY(editor.setFilter(empty, false, error));
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!editor.getFilter(false));
}

// ---- single value -----------------------------------------------------------------

void FilterEditorsTest::singleValueFirstEntry_data()
{
    QTest::addColumn<int>("construction");
    QTest::addColumn<bool>("alwaysShowNonEmpty");
    QTest::addColumn<QString>("first");
    QTest::newRow("form alone") << 0 << false << "*";
    QTest::newRow("form alone, non-empty") << 0 << true << "*";
    QTest::newRow("from texts") << 1 << false << "";
    QTest::newRow("from texts, non-empty") << 1 << true << "%";
    QTest::newRow("completions") << 2 << false << "";
    QTest::newRow("completions, non-empty") << 2 << true << "%";
}

void FilterEditorsTest::singleValueFirstEntry()
{
    QFETCH(int, construction);
    QFETCH(bool, alwaysShowNonEmpty);
    QFETCH(QString, first);
    const WildcardConfig wildcards = testWildcards(m_log.data(), alwaysShowNonEmpty, QStringLiteral("%"));
    QScopedPointer<WEditFilterRuleSingleValue> editor(
        construction == 1
            ? new WEditFilterRuleSingleValue(wildcards, QStringLiteral("Sys"), Constants::This, QStringList{"A", "B"}, nullptr)
            : new WEditFilterRuleSingleValue(wildcards, QStringLiteral("Sys"), Constants::This, nullptr));
    // Constructions 0 and 2 share the constructor without texts; only 2 then receives its list
    // here.
    if (construction == 2)
        editor->setCompletionStrings({"A", "B"});
    QComboBox* list = editor->findChild<QComboBox*>(QStringLiteral("choiceList"));
    QCOMPARE(list->itemText(0), first);
    QCOMPARE(list->currentIndex(), 0);
    // The first entry carries no data, and with it chosen there is no filter, whatever text it
    // shows.
    QVERIFY(!list->itemData(0).isValid());
    QVERIFY(!editor->getFilter(false));
}

void FilterEditorsTest::singleValuePickAndCompletions()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    WEditFilterRuleSingleValue editor(wildcards, QStringLiteral("Sys"), Constants::This, QStringList{"A", "B", "C"}, nullptr);
    QComboBox* list = editor.findChild<QComboBox*>(QStringLiteral("choiceList"));
    // Both signals write into one list, which makes their order visible: the text is announced
    // first, then the change.
    QStringList seen;
    connect(&editor, &WFilter::filterTextChanged, this,
            [&seen](const QString& prop, const QString& text) { seen.append(prop + QLatin1Char('=') + text); });
    connect(&editor, &WFilter::filterChanged, this, [&seen] { seen.append(QStringLiteral("changed")); });
    editor.show();
    list->setFocus();
    // The blank entry comes first, so two steps down pass A and end on B, each step with its own
    // pair of signals.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("B"));
    QCOMPARE(seen, (QStringList{"Sys=A", "changed", "Sys=B", "changed"}));
    const QSharedPointer<ValueFilter> filter = editor.getFilter(true);
    QCOMPARE(static_cast<const ValueFilterSingleValue*>(filter.data())->getFilterValue(), QVariant(QStringLiteral("B")));
    QVERIFY(filter->isMatchCase());

    // B survives new completions that still hold it, at its new place.
    seen.clear();
    // The new list is blank, X, B, which puts B at index 2. Only the last two records are
    // compared, so further signals during the rebuilding of the list are allowed.
    editor.setCompletionStrings({"X", "B"});
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(seen.last(), QStringLiteral("changed"));
    QCOMPARE(seen.at(seen.size() - 2), QStringLiteral("Sys=B"));
    // Without B the first entry is chosen, and an empty text announced.
    seen.clear();
    editor.setCompletionStrings({"X", "Y"});
    QCOMPARE(list->currentIndex(), 0);
    // Nothing follows the equals sign because the first entry's text is blank in this
    // configuration.
    QCOMPARE(seen.at(seen.size() - 2), QStringLiteral("Sys="));
    QVERIFY(!editor.getFilter(false));
}

// Entries given as pairs show the label and filter by the value behind it. Picking "High" must
// give the int 3, neither the label nor a number turned into text.
void FilterEditorsTest::singleValueTypedValues()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    const QList<QPair<QString, QVariant> > values{{QStringLiteral("High"), 3}, {QStringLiteral("Low"), 1}};
    WEditFilterRuleSingleValue editor(wildcards, QStringLiteral("Priority"), Constants::This, values, nullptr);
    QComboBox* list = editor.findChild<QComboBox*>(QStringLiteral("choiceList"));
    editor.show();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    const QSharedPointer<ValueFilter> filter = editor.getFilter(false);
    const QVariant value = static_cast<const ValueFilterSingleValue*>(filter.data())->getFilterValue();
    QCOMPARE(value.type(), QVariant::Int);
    QCOMPARE(value.toInt(), 3);

    QSharedPointer<ValueFilterSingleValue> low(
        new ValueFilterSingleValue(wildcards, QStringLiteral("Priority"), Constants::This, false));
    // Loading searches the values, not the positions: 1 selects "Low", which stands at index 2
    // after the blank entry and "High".
    low->setFilterValue(1);
    QString error;
    QVERIFY(editor.setFilter(low, false, error));
    QCOMPARE(list->currentText(), QStringLiteral("Low"));
    QCOMPARE(filterJson(editor.getFilter(false)), filterJson(low));
}

void FilterEditorsTest::singleValueRefusesValueItCannotShow()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    WEditFilterRuleSingleValue editor(wildcards, QStringLiteral("Sys"), Constants::This, QStringList{"A", "B"}, nullptr);
    QComboBox* list = editor.findChild<QComboBox*>(QStringLiteral("choiceList"));
    // Index 2 is "B", as the blank entry takes index 0. A choice other than the first makes an
    // unwanted reset visible.
    list->setCurrentIndex(2);
    QSharedPointer<ValueFilterSingleValue> unknown(
        new ValueFilterSingleValue(wildcards, QStringLiteral("Sys"), Constants::This, false));
    // Differs from the entry "A" in case only. The search for the value is exact, even though this
    // filter was made with match case off.
    unknown->setFilterValue(QStringLiteral("a"));
    QSignalSpy changed(&editor, &WFilter::filterChanged);
    QString error;
    // Not shown: refused with no text, so that another editor may show it; the choice stays.
    QVERIFY(!editor.setFilter(unknown, false, error));
    QVERIFY(error.isEmpty());
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(changed.count(), 0);
    // Compares the whole log, so the refusal has to write this one message and nothing else may
    // have been logged before it.
    QCOMPARE(m_log->messages(),
             QStringList{QStringLiteral("2|setFilter: WEditFilterRuleSingleValue for 'Sys': filter value not found "
                                        "singleValue for 'Sys' of source this: value 'a'")});
    QSharedPointer<ValueFilter> pattern(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Sys"), Constants::This, false));
    QVERIFY(!editor.setFilter(pattern, false, error));
}

// Supplies a main function with a QApplication, which widgets need. The generated moc code is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(FilterEditorsTest)
#include "tst_filtereditors.moc"
