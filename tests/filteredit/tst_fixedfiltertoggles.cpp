/*
 * Checks two widgets that tie checkable buttons to the include flags of fixed filters: one holds a
 * single filter and its own button, the other a multi filter with buttons registered from outside.
 * Small helpers build the filters, and each test then drives a widget by mouse clicks or by
 * setFilter(). The results are read back from the button, from the filter the widget was built
 * with, and from the copy that getFilter() returns. Data flows both ways: a click writes the flag
 * and emits filterChanged, while setFilter() sets flag and button silently or refuses and changes
 * nothing.
 */
#include "FilterEditTestSupport.h"

#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "WFixedFilterToggleButton.h"
#include "WFixedMultiFilterToggle.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace
{
// Builds the innermost filter, a text pattern on the source Constants::This. The last constructor
// argument is the match case, so these patterns ignore case until a test changes that.
QSharedPointer<ValueFilter> pattern(const WildcardConfig& wildcards, const QString& valueId, const QString& text)
{
    QSharedPointer<ValueFilterStringPattern> filter(
        new ValueFilterStringPattern(wildcards, valueId, Constants::This, false));
    filter->setFilterText(text);
    return filter;
}

// Wraps a filter under a kind name. The kind and the property of the inner filter decide later
// whether a toggle accepts the result.
QSharedPointer<ValueFilterFixed> fixed(const WildcardConfig& wildcards, const QString& kind,
                                       const QSharedPointer<ValueFilter>& inner, bool include)
{
    QSharedPointer<ValueFilterFixed> filter(new ValueFilterFixed(wildcards, false));
    filter->setKind(kind);
    filter->setFilter(inner);
    filter->setInclude(include);
    return filter;
}

// A multi fixed filter of "Text" with one member per kind, each included as given.
QSharedPointer<ValueFilterFixedMulti> multi(const WildcardConfig& wildcards, const QList<QPair<QString, bool>>& kinds)
{
    QSharedPointer<ValueFilterFixedMulti> filter(new ValueFilterFixedMulti(wildcards, false));
    // The pattern is derived from the kind: {"Came", true} yields an included member with the
    // pattern "Came*", which matches "CAME 1" because case is ignored.
    for (const auto& kind : kinds)
        filter->addFilter(
            fixed(wildcards, kind.first, pattern(wildcards, QStringLiteral("Text"), kind.first + '*'), kind.second));
    return filter;
}

// The button has no parent, so the caller must own it, through setParent() or a scoped pointer.
// The check state is set before the button is registered anywhere, so no toggle sees that change.
QToolButton* checkable(bool checked)
{
    QToolButton* button = new QToolButton;
    button->setCheckable(true);
    button->setChecked(checked);
    return button;
}
} // namespace

// The toggles of fixed filters: buttons whose check state is the include flag of a
// fixed filter, and the filters they hand out.
class FixedFilterTogglesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void buttonLooks();
    void buttonClickSwitchesTheFilter();
    void buttonDisplay_data();
    void buttonDisplay();
    void buttonHandsOutIndependentFilters();

    void multiButtonsRegisteredByKind();
    void multiDisplayAndClick();
    void multiRefusals_data();
    void multiRefusals();
    void multiHandsOutIndependentFilters();

private:
    // Declared before m_wildcards, which holds a pointer to it: members are destroyed in reverse
    // order, so the log outlives the configuration.
    LogCapture m_log;
    QScopedPointer<WildcardConfig> m_wildcards;
};

// Qt Test calls this before each test function and each data row, so log entries of one case can't
// show up in the next.
void FixedFilterTogglesTest::init()
{
    m_log.clear();
    m_wildcards.reset(new WildcardConfig(&m_log));
}

// Covers what the toggle takes from its filter at construction (check state, column, source) and
// which settings it passes on to the inner button.
void FixedFilterTogglesTest::buttonLooks()
{
    const auto high = fixed(*m_wildcards, QStringLiteral("Pumps"), pattern(*m_wildcards, "Text", "pump*"), true);
    WFixedFilterToggleButton toggle(*m_wildcards, high, nullptr);
    QToolButton* button = toggle.findChild<QToolButton*>(QStringLiteral("button"));
    QVERIFY(button != nullptr);
    QCOMPARE(toggle.objectName(), QStringLiteral("WFilterToggleButton"));
    QVERIFY(button->isCheckable());
    QVERIFY(button->isChecked());
    QCOMPARE(toggle.getColumnId(), QStringLiteral("Text"));
    QCOMPARE(toggle.getSource(), Constants::This);

    toggle.setText(QStringLiteral("Pumps"));
    toggle.setToolTip(QStringLiteral("Pumps only"));
    toggle.setTextColor(Qt::red);
    QCOMPARE(button->text(), QStringLiteral("Pumps"));
    QCOMPARE(button->toolTip(), QStringLiteral("Pumps only"));
    // The tool tip belongs to the inner button; the surrounding widget keeps none of its own.
    QVERIFY(toggle.toolTip().isEmpty());
    // A palette stores its colours per group, so a colour set for the active group alone would be
    // lost on an inactive or disabled button.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(button->palette().color(group, QPalette::ButtonText), QColor(Qt::red));

    // A page may name the toggle itself.
    QWidget page;
    WFixedFilterToggleButton* named = new WFixedFilterToggleButton(
        *m_wildcards, fixed(*m_wildcards, QStringLiteral("Off"), pattern(*m_wildcards, "Text", "x"), false), nullptr);
    // The constructor has already set a default object name. This one must replace it and also
    // survive the reparenting that follows, which hands ownership to the page.
    named->setObjectName(QStringLiteral("offToggle"));
    named->setParent(&page);
    QCOMPARE(named->objectName(), QStringLiteral("offToggle"));
    QVERIFY(!named->findChild<QToolButton*>()->isChecked());
}

// A click writes to the filter object given to the constructor, not to a private copy, which is
// why pumps can be inspected directly.
void FixedFilterTogglesTest::buttonClickSwitchesTheFilter()
{
    const auto pumps = fixed(*m_wildcards, QStringLiteral("Pumps"), pattern(*m_wildcards, "Text", "pump*"), true);
    WFixedFilterToggleButton toggle(*m_wildcards, pumps, nullptr);
    QToolButton* button = toggle.findChild<QToolButton*>();
    QSignalSpy changed(&toggle, &WFilter::filterChanged);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    QVERIFY(!pumps->isInclude());
    // Checked to unchecked turns the flag from true to false, which is one real change and so one
    // signal.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!toggle.getFilter(false).staticCast<ValueFilterFixed>()->isInclude());

    // The filter was switched on elsewhere: the click that checks the button changes nothing.
    pumps->setInclude(true);
    // The button is still unchecked while the flag is already true. The click brings the button in
    // line, finds no flag to change and emits nothing, so the count stays at 1.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QVERIFY(pumps->isInclude());
    QCOMPARE(changed.count(), 1);
}

// The shown filter is excluded and the toggle starts included, so acceptance is visible as a
// switch to off. Only the property mismatch reports an error text; a different kind or an
// unwrapped filter is refused silently.
void FixedFilterTogglesTest::buttonDisplay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<bool>("isFixed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");

    QTest::newRow("same kind, excluded") << "Pumps" << "Text" << true << true << QString();
    QTest::newRow("other kind") << "Valves" << "Text" << true << false << QString();
    QTest::newRow("other property") << "Pumps" << "Priority" << true << false
                                    << "attempt to set filter for value 'Priority' to widget for column 'Text'";
    QTest::newRow("no fixed filter") << "Pumps" << "Text" << false << false << QString();
}

void FixedFilterTogglesTest::buttonDisplay()
{
    QFETCH(QString, kind);
    QFETCH(QString, valueId);
    QFETCH(bool, isFixed);
    QFETCH(bool, accepted);
    QFETCH(QString, error);

    const auto pumps = fixed(*m_wildcards, QStringLiteral("Pumps"), pattern(*m_wildcards, "Text", "pump*"), true);
    WFixedFilterToggleButton toggle(*m_wildcards, pumps, nullptr);
    QSignalSpy changed(&toggle, &WFilter::filterChanged);
    // The text differs from "pump*" on purpose: if the toggle took over the wrapped filter, the
    // comparison of the filter text below would fail.
    const QSharedPointer<ValueFilter> inner = pattern(*m_wildcards, valueId, QStringLiteral("other*"));
    const QSharedPointer<ValueFilter> shown = isFixed ? fixed(*m_wildcards, kind, inner, false) : inner;

    QString text;
    // The second argument asks for match case. When the filter is accepted it reaches the filter
    // wrapped by pumps; when refused, pumps stays insensitive.
    QCOMPARE(toggle.setFilter(shown, true, text), accepted);
    QCOMPARE(text, error);
    // Only the include flag is taken, never the wrapped filter; a programmatic check is no click.
    QCOMPARE(toggle.findChild<QToolButton*>()->isChecked(), !accepted);
    QCOMPARE(pumps->isInclude(), !accepted);
    QCOMPARE(pumps->getFilter()->isMatchCase(), accepted);
    QCOMPARE(static_cast<ValueFilterStringPattern*>(pumps->getFilter().data())->getFilterText(), QString("pump*"));
    QCOMPARE(changed.count(), 0);
    // A null filter is refused too, whatever the row did before.
    QVERIFY(!toggle.setFilter(QSharedPointer<ValueFilter>(), false, text));
}

// getFilter() must return a deep copy: the wrapped pattern has to be separate as well, or a later
// match case change would alter a filter already in use.
void FixedFilterTogglesTest::buttonHandsOutIndependentFilters()
{
    const auto pumps = fixed(*m_wildcards, QStringLiteral("Pumps"), pattern(*m_wildcards, "Text", "pump*"), true);
    WFixedFilterToggleButton toggle(*m_wildcards, pumps, nullptr);

    const QSharedPointer<ValueFilter> applied = toggle.getFilter(false);
    // Equality is by content here, since the copy is a different object from pumps.
    QVERIFY(applied->isEqual(pumps.data()));
    QVERIFY(applied->isValueMatch(QStringLiteral("PUMP 1")));

    // Later changes in the editor leave the filter handed out before as it was.
    toggle.setMatchCase(true);
    // The click excludes pumps, and the line before made it case sensitive. The copy taken earlier
    // must show neither change, on the wrapper or on the wrapped filter.
    QTest::mouseClick(toggle.findChild<QToolButton*>(), Qt::LeftButton);
    QVERIFY(!pumps->isInclude());
    QVERIFY(pumps->getFilter()->isMatchCase());
    QVERIFY(!applied->isMatchCase());
    QVERIFY(!applied.staticCast<ValueFilterFixed>()->getFilter()->isMatchCase());
    QVERIFY(applied.staticCast<ValueFilterFixed>()->isInclude());
    QVERIFY(applied->isValueMatch(QStringLiteral("PUMP 1")));

    // The match case of a request is the editor's own from then on.
    const QSharedPointer<ValueFilter> caseSensitive = toggle.getFilter(true);
    QVERIFY(caseSensitive.staticCast<ValueFilterFixed>()->getFilter()->isMatchCase());
    // Called for its side effect, the result is dropped: it writes the insensitive setting back
    // into pumps, while the copy handed out as case sensitive keeps its own.
    toggle.getFilter(false);
    QVERIFY(!pumps->getFilter()->isMatchCase());
    QVERIFY(caseSensitive.staticCast<ValueFilterFixed>()->getFilter()->isMatchCase());
}

// Buttons are tied to members by kind. The members keep the order of the list, so index 0 is
// "Came" and index 1 is "Went" throughout.
void FixedFilterTogglesTest::multiButtonsRegisteredByKind()
{
    const auto state = multi(*m_wildcards, {{"Came", true}, {"Went", true}});
    QWidget page;
    WFixedMultiFilterToggle toggle(*m_wildcards, state, &page);
    QCOMPARE(toggle.getColumnId(), QStringLiteral("Text"));
    QSignalSpy changed(&toggle, &WFilter::filterChanged);

    QToolButton* unknown = checkable(true);
    unknown->setParent(&page);
    // A kind that is not a member is refused with false and a log entry, and the button stays
    // unconnected, as the click below shows.
    QVERIFY(!toggle.addButton(unknown, QStringLiteral("Gone")));
    // Keeps only the log entries that start with "2|" or "3|", so other levels can't disturb the
    // comparison.
    QCOMPARE(m_log.messages().filter(QRegularExpression(QStringLiteral("^[23]\\|"))),
             QStringList("3|addButton: WFixedMultiFilterToggle::addButton(): unknown filter kind Gone"));
    QTest::mouseClick(unknown, Qt::LeftButton);
    QCOMPARE(changed.count(), 0);

    // Registration leaves the check state alone; a second button replaces the first.
    QToolButton* first = checkable(false);
    first->setParent(&page);
    QToolButton* second = checkable(true);
    second->setParent(&page);
    // The button is unchecked although "Went" is included. Registration must leave both as they
    // are; the caller is responsible for the initial match.
    QVERIFY(toggle.addButton(first, QStringLiteral("Went")));
    QVERIFY(!first->isChecked());
    QVERIFY(toggle.addButton(second, QStringLiteral("Went")));
    // The replaced button is disconnected: its click changes its own look but neither the flag nor
    // the signal count.
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(changed.count(), 0);
    QVERIFY(state->getFilters().at(1)->isInclude());
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!state->getFilters().at(1)->isInclude());
    QVERIFY(state->getFilters().at(0)->isInclude());

    // A deleted button is skipped when a filter is shown.
    delete second;
    // Both flags are the opposite of the current state. "Came" never had a button and the one of
    // "Went" is gone, yet both members must take their new flag.
    const auto shown = multi(*m_wildcards, {{"Came", false}, {"Went", true}});
    QString error;
    QVERIFY(toggle.setFilter(shown, false, error));
    QVERIFY(!state->getFilters().at(0)->isInclude());
    QVERIFY(state->getFilters().at(1)->isInclude());
}

// Follows showing, clicking and setting a state from code, and checks which of these emit
// filterChanged.
void FixedFilterTogglesTest::multiDisplayAndClick()
{
    const auto state = multi(*m_wildcards, {{"Came", true}, {"Went", true}});
    WFixedMultiFilterToggle toggle(*m_wildcards, state, nullptr);
    // The buttons have no parent and are owned here. Being declared after the toggle, they are
    // destroyed before it.
    QScopedPointer<QToolButton> came(checkable(true));
    QScopedPointer<QToolButton> went(checkable(true));
    QVERIFY(toggle.addButton(came.data(), QStringLiteral("Came")));
    QVERIFY(toggle.addButton(went.data(), QStringLiteral("Went")));
    QSignalSpy changed(&toggle, &WFilter::filterChanged);

    // The members are matched by kind, whatever their order.
    QString error;
    QVERIFY(toggle.setFilter(multi(*m_wildcards, {{"Went", false}, {"Came", true}}), true, error));
    QVERIFY(error.isEmpty());
    // Matching by index would have switched "Came" off, as the first shown member is the excluded
    // "Went".
    QVERIFY(came->isChecked());
    QVERIFY(!went->isChecked());
    QVERIFY(!state->getFilters().at(1)->isInclude());
    QVERIFY(state->getFilters().at(1)->getFilter()->isMatchCase());
    QCOMPARE(changed.count(), 0);

    // Showing the filter left this button unchecked, so the click includes "Went" again and counts
    // as the first change.
    QTest::mouseClick(went.data(), Qt::LeftButton);
    QVERIFY(state->getFilters().at(1)->isInclude());
    QCOMPARE(changed.count(), 1);

    // "Came" already has this state and "Gone" is no member, so neither call emits although the
    // last argument is true. The third call does change the flag, but with false as last argument
    // it stays silent.
    toggle.setFilterState(QStringLiteral("Came"), true, true);
    toggle.setFilterState(QStringLiteral("Gone"), false, true);
    QCOMPARE(changed.count(), 1);
    toggle.setFilterState(QStringLiteral("Came"), false, false);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!state->getFilters().at(0)->isInclude());
}

// An empty kind list stands for a plain pattern filter instead of a multi filter.
void FixedFilterTogglesTest::multiRefusals_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("valueId");
    QTest::addColumn<QString>("error");

    // One kind fits and the other doesn't, which shows that a partial match is refused as a whole.
    QTest::newRow("other kinds") << QStringList{"Came", "Gone"} << "Text" << QString();
    QTest::newRow("fewer members") << QStringList{"Came"} << "Text" << QString();
    QTest::newRow("other property") << QStringList{"Came", "Went"} << "Priority"
                                    << "attempt to set filter for value 'Priority' to widget for column 'Text'";
    QTest::newRow("no multi filter") << QStringList() << "Text" << QString();
}

void FixedFilterTogglesTest::multiRefusals()
{
    QFETCH(QStringList, kinds);
    QFETCH(QString, valueId);
    QFETCH(QString, error);

    const auto state = multi(*m_wildcards, {{"Came", true}, {"Went", true}});
    WFixedMultiFilterToggle toggle(*m_wildcards, state, nullptr);
    QSharedPointer<ValueFilter> shown;
    if (kinds.isEmpty())
    {
        shown = pattern(*m_wildcards, valueId, QStringLiteral("x"));
    }
    else
    {
        QSharedPointer<ValueFilterFixedMulti> other(new ValueFilterFixedMulti(*m_wildcards, false));
        // Each member is excluded, so an accepted or half-applied filter would show up as a
        // cleared flag in state.
        for (const QString& kind : kinds)
            other->addFilter(fixed(*m_wildcards, kind, pattern(*m_wildcards, valueId, "x"), false));
        shown = other;
    }
    QString text;
    QVERIFY(!toggle.setFilter(shown, true, text));
    QCOMPARE(text, error);
    // "Came" is a member in several refused filters, so its untouched flag and match case show
    // that refusal comes before any member is written.
    QVERIFY(state->getFilters().at(0)->isInclude());
    QVERIFY(!state->getFilters().at(0)->getFilter()->isMatchCase());
}

// As with the single toggle, the result is a deep copy. The difference is that getFilter(true)
// leaves the match case of the editor's own filter alone.
void FixedFilterTogglesTest::multiHandsOutIndependentFilters()
{
    const auto state = multi(*m_wildcards, {{"Came", true}, {"Went", true}});
    WFixedMultiFilterToggle toggle(*m_wildcards, state, nullptr);
    QScopedPointer<QToolButton> came(checkable(true));
    QVERIFY(toggle.addButton(came.data(), QStringLiteral("Came")));

    // The match case of a request goes to the copy only.
    const QSharedPointer<ValueFilter> sensitive = toggle.getFilter(true);
    QVERIFY(sensitive->isMatchCase());
    QVERIFY(!state->isMatchCase());
    QVERIFY(!state->getFilters().at(0)->getFilter()->isMatchCase());

    const QSharedPointer<ValueFilter> applied = toggle.getFilter(false);
    QVERIFY(applied->isEqual(state.data()));
    QVERIFY(applied->isValueMatch(QStringLiteral("CAME 1")));
    // Unlike the argument of getFilter(), this setting does reach the members of state.
    toggle.setMatchCase(true);
    QTest::mouseClick(came.data(), Qt::LeftButton);
    QVERIFY(!state->getFilters().at(0)->isInclude());
    QVERIFY(state->getFilters().at(0)->getFilter()->isMatchCase());
    QVERIFY(applied.staticCast<ValueFilterFixedMulti>()->getFilters().at(0)->isInclude());
    QVERIFY(!applied.staticCast<ValueFilterFixedMulti>()->getFilters().at(0)->getFilter()->isMatchCase());
    // The copy is still included and insensitive, so "CAME 1" matches "Came*" even though state
    // now does neither.
    QVERIFY(applied->isValueMatch(QStringLiteral("CAME 1")));
}

// The test class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after
// it.
QTEST_MAIN(FixedFilterTogglesTest)
#include "tst_fixedfiltertoggles.moc"
