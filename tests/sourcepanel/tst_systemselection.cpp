/*
 * Exercises the popup for choosing archive systems on two levels: through its line edit, buttons
 * and table cells as an operator uses them, and through the model behind the table. The pattern in
 * the line edit decides which cells are highlighted, and the two selection buttons act on those
 * cells alone, while single cells can be checked by hand. The tests compare the selected names
 * with the label texts and with the arguments of selectionChanged, the number selected and the
 * total. init() builds a new window, popup and spy for each function, so only the archive's
 * systems carry over.
 */
#include "../core/LogCapture.h"
#include "ModelCheck.h"
#include "PanelTestSupport.h"
#include "SystemSelectionModel.h"
#include "SystemSelectionTable.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The archive system popup and its model, over seven archive systems laid out in
// four columns. The archive's system table is process-wide: the last function
// adds systems to it.
class tst_SystemSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gridOfSystems();
    void filterHighlightsAndSelects();
    void invalidOrEmptyFilter_data();
    void invalidOrEmptyFilter();
    void checkingCells();
    void settingTheSelection();
    void onlyTheFirstInitialSelection();
    void closeAndToggle();
    void newArchiveSystems();

private:
    template <class T> T* child(const char* name) const { return PanelTest::child<T>(m_table, name); }
    SystemSelectionModel* model() const
    {
        // Null if the view holds another kind of model.
        return qobject_cast<SystemSelectionModel*>(child<QTableView>("tableView")->model());
    }
    QStringList highlighted() const;

    LogCapture m_log;
    QWidget* m_window = nullptr;
    // Owned by m_window, so cleanup() deletes it through the window.
    SystemSelectionTable* m_table = nullptr;
    QSignalSpy* m_selection = nullptr;
};

void tst_SystemSelection::initTestCase()
{
    // With Own these names make seven. The spellings of alpha differ in case to show that sorting
    // heeds case while the filter ignores it.
    QVERIFY(PanelTest::startArchive({QStringLiteral("Alpha1"), QStringLiteral("alpha2"), QStringLiteral("ALPHA3"),
                                     QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Delta")},
                                    &m_log));
}

void tst_SystemSelection::init()
{
    m_window = new QWidget;
    m_window->resize(300, 100);
    m_table = new SystemSelectionTable(&m_log, m_window);
    m_selection = new QSignalSpy(m_table, &SystemSelectionTable::selectionChanged);
    // Checks the consistency of the model whenever it announces a change; as a child of the table
    // it goes away with it.
    new QAbstractItemModelTester(model(), ModelCheck::reporting(), m_table);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, 30000));
    // The popup is a window of its own and is not shown along with its parent.
    m_table->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_table, 30000));
}

void tst_SystemSelection::cleanup()
{
    delete m_selection;
    delete m_window;
}

// Collects the highlighted names row by row, so in grid order. A wrong colour returns a text that
// no expected list contains, which makes the caller's comparison fail and tells why.
QStringList tst_SystemSelection::highlighted() const
{
    QStringList names;
    for (int row = 0; row < model()->rowCount(); ++row)
    {
        for (int column = 0; column < model()->columnCount(); ++column)
        {
            const QModelIndex index = model()->index(row, column);
            const QVariant background = index.data(Qt::BackgroundRole);
            if (background.isValid())
            {
                if (background.value<QColor>() != QColor(Qt::cyan))
                    return QStringList{QStringLiteral("unexpected colour")};
                names << index.data().toString();
            }
        }
    }
    return names;
}

// Names are sorted with capitals first and fill the grid row by row: ALPHA3, Alpha1, Beta, Delta,
// then Gamma, Own, alpha2. alpha2 has position 6 counted from 0, so 6 / 4 = 1 is its row and 6 % 4
// = 2 its column.
void tst_SystemSelection::gridOfSystems()
{
    SystemSelectionModel* grid = model();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->getTotalCount(), 7);
    QCOMPARE(grid->index(0, 0).data().toString(), QStringLiteral("ALPHA3"));
    QCOMPARE(grid->index(0, 3).data().toString(), QStringLiteral("Delta"));
    QCOMPARE(grid->index(1, 2).data().toString(), QStringLiteral("alpha2"));
    QCOMPARE(grid->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The eighth cell stays empty, without a check box.
    QVERIFY(!grid->index(1, 3).data().isValid());
    QVERIFY(!grid->index(1, 3).data(Qt::CheckStateRole).isValid());
    QVERIFY(!grid->setData(grid->index(1, 3), Qt::Checked, Qt::CheckStateRole));
    // Only the check state can be set; another role is refused even where the cell holds a system.
    QVERIFY(!grid->setData(grid->index(0, 1), Qt::Checked, Qt::EditRole));
    // The empty cell has the flags of a checkable one, so refusing the change is left to
    // setData().
    QCOMPARE(grid->flags(grid->index(1, 3)),
             Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("System"));

    QCOMPARE(child<QLabel>("labelCounts")->text(), QStringLiteral("Selected 0/7"));
    QCOMPARE(child<QLabel>("labelMatchCount")->text(), QStringLiteral("Matching 0"));
    QVERIFY(!child<QToolButton>("buttonSelectAll")->isEnabled());
    QVERIFY(!child<QToolButton>("buttonUnselectAll")->isEnabled());

    // A column count of 0 is raised to 1, which puts the seven systems in a single column.
    SystemSelectionModel narrow(nullptr, 0);
    QCOMPARE(narrow.columnCount(), 1);
    QCOMPARE(narrow.rowCount(), 7);
}

void tst_SystemSelection::filterHighlightsAndSelects()
{
    auto* filter = child<QLineEdit>("lineEditFilter");
    QTest::keyClicks(filter, QStringLiteral("al*"));
    QCOMPARE(child<QLabel>("labelMatchCount")->text(), QStringLiteral("Matching 3"));
    QCOMPARE(highlighted(), QStringList({"ALPHA3", "Alpha1", "alpha2"}));
    QVERIFY(child<QToolButton>("buttonSelectAll")->isEnabled());

    // Gamma checked by hand stays when the matching ones come and go.
    QVERIFY(model()->setData(model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // Drops the signal from checking Gamma.
    m_selection->clear();
    QTest::mouseClick(child<QToolButton>("buttonSelectAll"), Qt::LeftButton);
    // Names stand in the order in which they were selected; those added together follow in grid
    // order.
    QCOMPARE(m_table->getSelectedSystems(), QStringList({"Gamma", "ALPHA3", "Alpha1", "alpha2"}));
    QCOMPARE(m_selection->count(), 1);
    QCOMPARE(m_selection->first(), QVariantList({4, 7}));
    QCOMPARE(child<QLabel>("labelCounts")->text(), QStringLiteral("Selected 4/7"));
    QCOMPARE(model()->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Selecting again changes nothing and reports nothing.
    QTest::mouseClick(child<QToolButton>("buttonSelectAll"), Qt::LeftButton);
    QCOMPARE(m_selection->count(), 1);

    // Edits the pattern in place: al* becomes al?, two deletions at the front leave ?, and typing
    // alpha there gives alpha?. The question mark stands for exactly one character, here the
    // digit.
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClicks(filter, QStringLiteral("?"));
    QTest::keyClick(filter, Qt::Key_Home);
    QTest::keyClick(filter, Qt::Key_Delete);
    QTest::keyClick(filter, Qt::Key_Delete);
    QTest::keyClicks(filter, QStringLiteral("alpha"));
    QCOMPARE(filter->text(), QStringLiteral("alpha?"));
    QCOMPARE(child<QLabel>("labelMatchCount")->text(), QStringLiteral("Matching 3"));
    QTest::mouseClick(child<QToolButton>("buttonUnselectAll"), Qt::LeftButton);
    QCOMPARE(m_table->getSelectedSystems(), QStringList{"Gamma"});
    QCOMPARE(m_selection->last(), QVariantList({1, 7}));
    QCOMPARE(child<QLabel>("labelCounts")->text(), QStringLiteral("Selected 1/7"));
}

void tst_SystemSelection::invalidOrEmptyFilter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("empty") << "";
    QTest::newRow("invalid") << "[a";
    QTest::newRow("no match") << "x*";
}

// An empty pattern matches nothing, not everything, and an invalid one behaves the same way.
void tst_SystemSelection::invalidOrEmptyFilter()
{
    QFETCH(QString, pattern);
    auto* filter = child<QLineEdit>("lineEditFilter");
    // Highlights all cells first, so that the test can see the old highlighting go.
    QTest::keyClicks(filter, QStringLiteral("*"));
    QCOMPARE(highlighted().size(), 7);
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClicks(filter, pattern);

    QCOMPARE(child<QLabel>("labelMatchCount")->text(), QStringLiteral("Matching 0"));
    QCOMPARE(highlighted(), QStringList());
    QVERIFY(!child<QToolButton>("buttonSelectAll")->isEnabled());
    QVERIFY(!child<QToolButton>("buttonUnselectAll")->isEnabled());
    // The button is disabled, so the model is called directly; without a match it must neither
    // select nor report anything.
    model()->setSelection(true);
    QCOMPARE(m_table->getSelectedSystems(), QStringList());
    QCOMPARE(m_selection->count(), 0);
}

void tst_SystemSelection::checkingCells()
{
    QTableView* view = child<QTableView>("tableView");
    // The index stays usable to the end, as checking a cell changes its data without resetting the
    // model.
    const QModelIndex beta = model()->index(0, 2);
    PanelTest::clickCheckBox(view, beta);
    QCOMPARE(m_table->getSelectedSystems(), QStringList{"Beta"});
    QCOMPARE(m_selection->count(), 1);
    QCOMPARE(m_selection->last(), QVariantList({1, 7}));
    QCOMPARE(beta.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Checking a checked one again emits nothing; unchecking removes it.
    QVERIFY(model()->setData(beta, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m_selection->count(), 1);
    PanelTest::clickCheckBox(view, beta);
    QCOMPARE(m_table->getSelectedSystems(), QStringList());
    QCOMPARE(m_selection->last(), QVariantList({0, 7}));
}

void tst_SystemSelection::settingTheSelection()
{
    // A name given twice counts once.
    QCOMPARE(m_table->setSelectedSystems({"Beta", "Own", "Beta"}), QString());
    QCOMPARE(m_table->getSelectedSystems(), QStringList({"Beta", "Own"}));
    QCOMPARE(m_selection->last(), QVariantList({2, 7}));
    QCOMPARE(child<QLabel>("labelCounts")->text(), QStringLiteral("Selected 2/7"));
    m_selection->clear();

    // Names are compared exactly; a wrong one changes nothing.
    QCOMPARE(m_table->setSelectedSystems({"Gamma", "beta"}), QStringLiteral("Unknwon system name: beta"));
    // An empty list gives no error but leaves the selection as it is, so it cannot serve to clear
    // it.
    QCOMPARE(m_table->setSelectedSystems(QStringList()), QString());
    QCOMPARE(m_table->getSelectedSystems(), QStringList({"Beta", "Own"}));
    QCOMPARE(m_selection->count(), 0);
}

void tst_SystemSelection::onlyTheFirstInitialSelection()
{
    // A first call that fails still counts as the first.
    m_table->setInitial({"Nowhere"});
    QCOMPARE(m_table->getSelectedSystems(), QStringList());
    m_table->setInitial({"Own"});
    QCOMPARE(m_table->getSelectedSystems(), QStringList());

    SystemSelectionModel grid(nullptr, 4);
    QCOMPARE(grid.setInitial({"Own", "Delta"}), QString());
    // The order is that of the call; in the grid Delta comes before Own.
    QCOMPARE(grid.getSelectedSystems(), QStringList({"Own", "Delta"}));
    // The empty result does not tell that the names were taken: a later call is ignored without an
    // error.
    QCOMPARE(grid.setInitial({"Gamma"}), QString());
    QCOMPARE(grid.getSelectedSystems(), QStringList({"Own", "Delta"}));
}

void tst_SystemSelection::closeAndToggle()
{
    auto* anchor = new QToolButton(m_window);
    anchor->show();
    // init() has shown the popup, so it has to be hidden before the toggle can open it.
    m_table->hide();
    m_table->toggleVisibilityBelowWidget(anchor);
    QVERIFY(m_table->isVisible());
    QCOMPARE(m_table->pos(), anchor->mapToGlobal(QPoint(0, anchor->height() - 1)));
    QTest::mouseClick(child<QToolButton>("buttonClose"), Qt::LeftButton);
    QVERIFY(!m_table->isVisible());
    QCOMPARE(child<QToolButton>("buttonClose")->text(), QStringLiteral("Close"));
}

// Has to stay the last function, as the added systems remain in the process and would upset the
// counts of seven in the others.
void tst_SystemSelection::newArchiveSystems()
{
    m_table->setSelectedSystems({"Own", "Beta"});
    m_selection->clear();
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);

    QVERIFY(PanelTest::addArchiveSystem(9, QStringLiteral("Epsilon")));
    QVERIFY(PanelTest::addArchiveSystem(10, QStringLiteral("Zeta")));
    // One reset for each added system. Indexes from before a reset are no longer valid, so the
    // cells below are looked up anew.
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE(model()->index(0, 3).data().toString(), QStringLiteral("Delta"));
    // Epsilon sorts between Delta and Gamma and takes position 4, the first cell of the second
    // row. Nine systems in four columns need three rows.
    QCOMPARE(model()->index(1, 0).data().toString(), QStringLiteral("Epsilon"));
    // The selection stays; the counts follow.
    QCOMPARE(m_table->getSelectedSystems(), QStringList({"Own", "Beta"}));
    // Reported although the same two systems are selected, because the total has risen to 9.
    QCOMPARE(m_selection->last(), QVariantList({2, 9}));
    QCOMPARE(child<QLabel>("labelCounts")->text(), QStringLiteral("Selected 2/9"));
}

QTEST_MAIN(tst_SystemSelection)
#include "tst_systemselection.moc"
