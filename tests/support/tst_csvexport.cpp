/*
 * Checks how the rows of a QTreeView are written as CSV text and how the modal options dialog
 * collects the settings for it. A fresh exporter, view, three-row table and temporary folder are
 * built before a test function runs and deleted after it, so a separator, a selection or an error
 * text can't leak into the next one. Tests of the format export into a string, while tests of
 * files and dialogs pass a path, where an empty path stands for asking with the save dialog. A
 * modal dialog blocks the call that opens it, so the operator's actions are queued on a timer
 * before that call.
 */
#include "ExportCsvOptions.h"
#include "ExporterCSV.h"

#include "../core/LogCapture.h"
#include "EmptyPluginProject.h"
#include "GroupingTestSupport.h"
#include "ProxyTestSupport.h"
#include "TestPlant.h"

#include "PropertyId.h"
#include "Sim.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// The item has no owner yet: the caller must append it to a model or a parent item, which then
// deletes it.
QStandardItem* item(const QString& text)
{
    return new QStandardItem(text);
}

// Texts of the cells of one table row.
QList<QStandardItem*> row(const QStringList& texts)
{
    QList<QStandardItem*> items;
    for (const QString& text : texts)
        items << item(text);
    return items;
}

// A flat table with the columns Prio, Text and Time.
void fillTable(QStandardItemModel& model, const QList<QStringList>& rows)
{
    // clear() drops the header items together with the rows, so the labels must be set after it.
    // They also give the model its three columns when rows is empty.
    model.clear();
    model.setHorizontalHeaderLabels({"Prio", "Text", "Time"});
    for (const QStringList& texts : rows)
        model.appendRow(row(texts));
}

// A tree shaped like the view's grouping model: column 0 carries the tree, group rows
// show "<value>: <count>" there and nothing else, alarm rows leave column 0 empty.
//   A: 3 / X: 2 / (1, a1) (2, a2)
//        / Y: 1 / (3, a3)
//   B: 1 / Z: 1 / (4, b1)
void fillTree(QStandardItemModel& model)
{
    model.clear();
    model.setHorizontalHeaderLabels({"Group", "Prio", "Text"});
    // A group row holds a single item, so the children of A have one column, while the alarm rows
    // below X have three. The new node is returned, so calls can be nested to build a branch in
    // one line.
    auto group = [](QStandardItem* parent, const QString& title) {
        QStandardItem* node = item(title);
        parent->appendRow(node);
        return node;
    };
    // The empty first item keeps the tree column free. Without it the priority would land in
    // column 0 and the text below the title Prio.
    auto alarm = [](QStandardItem* group, const QString& prio, const QString& text) {
        group->appendRow({new QStandardItem, item(prio), item(text)});
    };
    QStandardItem* root = model.invisibleRootItem();
    // The counts in the titles are plain text that nothing computes. Adding an alarm means
    // changing the titles of its groups and the expected texts of the tree tests by hand.
    QStandardItem* a = group(root, "A: 3");
    QStandardItem* x = group(a, "X: 2");
    alarm(x, "1", "a1");
    alarm(x, "2", "a2");
    alarm(group(a, "Y: 1"), "3", "a3");
    alarm(group(group(root, "B: 1"), "Z: 1"), "4", "b1");
}

// A model whose index() fails for one cell, as a broken model would.
class BrokenIndexModel : public QIdentityProxyModel
{
public:
    BrokenIndexModel(int row, int column) : m_row(row), m_column(column) {}
    // The row and column counts still come from the source model, so an exporter meets the invalid
    // index inside the valid range. The parent isn't compared: in a tree the cell would fail below
    // each parent.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        if (row == m_row && column == m_column)
            return QModelIndex();
        return QIdentityProxyModel::index(row, column, parent);
    }

private:
    int m_row;
    int m_column;
};

// Runs the action on the next modal window of the kind as soon as it is open
// (another modal window may be open below it).
template <class Window>
void onNextModalOf(const std::function<void(Window*)>& action)
{
    // The timer polls every 10 ms and is served by the event loop that the modal window itself
    // runs. It stops only after it has met a matching window, so queue an action right before the
    // call that opens one.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        // The active modal widget is the topmost one. The cast lets an action meant for a message
        // box wait while the options dialog below it is still the active one.
        auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        // Stop before acting: the action may open another modal window, whose event loop would
        // fire this timer again and run the action twice. The timer is the sender of the running
        // signal, so it is released with deleteLater(), which also keeps the captured action alive
        // until it has returned.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Runs the action on the next modal dialog as soon as it is open.
void onNextModal(const std::function<void(QWidget*)>& action)
{
    // Any widget passes the cast, so this takes whichever modal window is on top. When one is
    // already open and a second is expected above it, use onNextModalOf() with the type of the
    // second.
    onNextModalOf<QWidget>(action);
}

// Clicks a check box or radio button on its indicator, as the operator does.
void clickIndicator(QWidget* button)
{
    // A failed check returns from this helper only. The test is marked as failed, but its function
    // goes on after the call.
    QVERIFY(button);
    // Without a point QTest clicks the centre of the widget, which in a button stretched wider
    // than its text can lie outside the area that reacts.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Types the file name into the save dialog and confirms it with Return.
void typeFileName(QWidget* modal, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    // This is the object name of the name field in the file dialog drawn by Qt itself. A native
    // dialog of the platform has no such child, and the check below would fail.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // keyClicks() types at the cursor, so a name already in the field would become part of the new
    // one. A bare name is resolved against the dialog's current folder.
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The records of a CSV text read back: a backslash followed by "r", "n", a
// backslash or the separator stands for a carriage return, a line feed, a
// backslash or the separator; an unescaped separator ends a field, a line feed a
// record. A backslash before anything else cannot be read.
bool readBack(const QString& text, QChar separator, QList<QStringList>& records)
{
    // fields holds the finished fields of the current record and field the one being read. With a
    // comma as separator, the text a\,b,c and a line feed gives one record of two fields: "a,b"
    // and "c".
    QStringList fields;
    QString field;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            // The escaped character is consumed here, so an escaped separator can't end a field. A
            // text that ends with a lone backslash is unreadable.
            if (++i == text.size())
                return false;
            const QChar escaped = text.at(i);
            if (escaped == QLatin1Char('r'))
                field += QLatin1Char('\r');
            else if (escaped == QLatin1Char('n'))
                field += QLatin1Char('\n');
            else if (escaped == QLatin1Char('\\') || escaped == separator)
                field += escaped;
            else
                return false;
        } else if (c == separator) {
            // Two separators in a row add an empty field, so the number of fields is kept.
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            // The last field of a record has no separator behind it and is added here. The record
            // is stored as a copy, so clearing fields afterwards doesn't touch it.
            records << (fields << field);
            fields.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Each record must end with a line feed: "1,2" without one leaves "1" and "2" behind and gives
    // false. An empty text gives true and no records.
    return fields.isEmpty() && field.isEmpty();
}

QString readFile(const QString& path)
{
    QFile file(path);
    // The failure is returned as the content, so the comparison in the test fails and shows the
    // path. Text mode turns a carriage return and line feed pair into a line feed; carriage
    // returns inside values survive because they are written as a backslash and an r.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("<cannot read %1>").arg(path);
    return QString::fromLocal8Bit(file.readAll());
}
}

// CSV export of what an alarm tree view shows, and the export options dialog.
class tst_CsvExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each test function and, where a function has a
    // data table, around each row of it.
    void init();
    void cleanup();

    void fieldsAreEscaped_data();
    void fieldsAreEscaped();
    void allAndSelectedRows_data();
    void allAndSelectedRows();
    void visibleAndNamedColumns_data();
    void visibleAndNamedColumns();
    void groupingTree_data();
    void groupingTree();
    void selectedRowsOfTheTree_data();
    void selectedRowsOfTheTree();
    void groupedAlarmView();
    void invalidIndexes_data();
    void invalidIndexes();
    void missingViewOrModel();
    void separatorMustBeOneCharacter();
    void ambiguousSeparatorIsRefused_data();
    void ambiguousSeparatorIsRefused();
    void everyRecordReadsBack_data();
    void everyRecordReadsBack();

    void namedFileIsOverwritten();
    void wrongRequestLeavesNoFile();
    void fileThatCannotBeOpened();
    void fileThatCannotBeWritten();
    void cancelledSaveDialogWritesNothing();
    void fileChosenInTheSaveDialog();
    void viewChangedWhileTheSaveDialogIsOpen();
    void viewDeletedWhileTheSaveDialogIsOpen();

    void optionsDialogKeepsAndStoresChoices();
    void optionsDialogWithoutGrouping();
    void cancelledOptionsDialogChangesNothing();
    void optionsDialogRefusesAmbiguousSeparator();
    void optionsDialogRefusesWhatTheExporterDoesNotTake_data();
    void optionsDialogRefusesWhatTheExporterDoesNotTake();

private:
    // Returns whatever was written, also when the export fails, so that tests can compare partial
    // output. levels is the number of upper tree levels that hold groups: 0 for the flat table, 2
    // for the tree of fillTree().
    QString exportText(int levels, bool allRows, bool headers, bool withGrouping,
                       const QStringList& columns = QStringList(), bool* ok = nullptr)
    {
        QString text;
        QTextStream out(&text);
        const bool result = m_exporter->exportToCsv(out, m_view, levels, allRows, headers, withGrouping, columns);
        if (ok)
            *ok = result;
        return text;
    }
    // Adds to the selection instead of replacing it, so several calls accumulate. The Rows flag
    // widens each index to its whole row. Going through the selection model bypasses the view's
    // selection mode, which could limit the operator to one row.
    void select(const QList<QModelIndex>& indexes)
    {
        for (const QModelIndex& index : indexes)
            m_view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString path(const QString& name) const { return m_folder->filePath(name); }
    // Reads the folder anew on each call and returns bare file names, so a stray file left by a
    // refused or cancelled export shows up in the comparison.
    QStringList files() const { return QDir(m_folder->path()).entryList(QDir::Files); }

    // The exporters get a pointer to this capture, and one capture serves the whole run. init()
    // empties it because some tests compare the complete list of messages.
    LogCapture m_log;
    EmptyPluginProject m_project;
    ExporterCSV* m_exporter = nullptr;
    // A child of m_view and deleted with it, so cleanup() doesn't delete it. Once the view is
    // gone, this pointer must not be used.
    QStandardItemModel* m_model = nullptr;
    // Null after a test that deletes the view itself; deleting a null pointer in cleanup() does
    // nothing.
    QTreeView* m_view = nullptr;
    // A fresh folder for every test function.
    QTemporaryDir* m_folder = nullptr;
};

// When a check fails here, Qt Test runs none of the test functions.
void tst_CsvExport::initTestCase()
{
    QVERIFY(TestPlant::build());
    QVERIFY(m_project.install());
}

void tst_CsvExport::init()
{
    m_log.clear();
    m_folder = new QTemporaryDir;
    QVERIFY(m_folder->isValid());
    m_exporter = new ExporterCSV(&m_log);
    m_view = new QTreeView;
    m_model = new QStandardItemModel(m_view);
    // The first text contains the default separator, so a plain export already shows the escape:
    // "pump, left" is written as "pump\, left". Under another separator it stays as it is.
    fillTable(*m_model, {{"1", "pump, left", "10:00"}, {"2", "valve", "10:05"}, {"3", "fan", "10:10"}});
    m_view->setModel(m_model);
}

void tst_CsvExport::cleanup()
{
    // The view takes its child models with it. Deleting the folder object removes the folder and
    // all that the test wrote there.
    delete m_view;
    delete m_exporter;
    delete m_folder;
}

void tst_CsvExport::fieldsAreEscaped_data()
{
    // field is the text expected between the separator and the end of the record. The literals
    // carry C++ escapes as well: "a\\,b\\," is the text a\,b\, in the output.
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << "," << QVariant("pump") << "pump";
    QTest::newRow("separator") << "," << QVariant("a,b,") << "a\\,b\\,";
    QTest::newRow("quotes stay") << "," << QVariant("say \"hi\" 'x'") << "say \"hi\" 'x'";
    // The value is C:\dir\,x. Each backslash is doubled and the comma gets one of its own, so
    // three backslashes stand before the comma: two for the value's backslash and one for the
    // separator.
    QTest::newRow("backslash doubled") << "," << QVariant("C:\\dir\\,x") << "C:\\\\dir\\\\\\,x";
    // A line break becomes a backslash and a letter, two visible characters, so it can't be taken
    // for the end of a record.
    QTest::newRow("line breaks") << "," << QVariant("one\r\ntwo\nthree\r") << "one\\r\\ntwo\\nthree\\r";
    QTest::newRow("non-ASCII") << "," << QVariant(QStringLiteral("Pumpe \u00fcber \u4e2d\u6587 \u20ac")) << QStringLiteral("Pumpe \u00fcber \u4e2d\u6587 \u20ac");
    QTest::newRow("number") << "," << QVariant(12.5) << "12.5";
    QTest::newRow("invalid value") << "," << QVariant() << "";
    QTest::newRow("comma without escape under ;") << ";" << QVariant("a,b;c") << "a,b\\;c";
    // A tab as separator is escaped by a backslash before the real tab character, not by the
    // letter t.
    QTest::newRow("tab") << "\t" << QVariant("a\tb c") << "a\\\tb c";
    // The value is R, r and a carriage return. R is the separator and gets a backslash, r stays,
    // and the carriage return becomes \r, so only the case of the letter tells the two escapes
    // apart.
    QTest::newRow("capital R as separator") << "R" << QVariant("Rr\r") << "\\Rr\\r";
}

void tst_CsvExport::fieldsAreEscaped()
{
    QFETCH(QString, separator);
    QFETCH(QVariant, value);
    QFETCH(QString, field);

    m_exporter->setSeparatorCSV(separator);
    // Replaces the text "valve" in the second row. Without a header line, that row is record 1 of
    // the split text.
    m_model->setData(m_model->index(1, 1), value, Qt::DisplayRole);
    const QString text = exportText(0, true, false, false, {"Prio", "Text"});
    // Three rows, each ended by a line feed, split into four parts, the last one empty. A line
    // feed left unescaped in the value would give a fifth part.
    const QStringList records = text.split(QLatin1Char('\n'));
    // Whatever the value holds, every row stays one record.
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.at(1), QStringLiteral("2") + separator + field);
    QCOMPARE(records.at(3), QString());
    QVERIFY(m_exporter->getErrorText().isEmpty());
}

void tst_CsvExport::allAndSelectedRows_data()
{
    QTest::addColumn<bool>("allRows");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QList<int>>("selectedRows");
    QTest::addColumn<QString>("text");

    // Row 1 is selected, but with allRows set the selection has no effect.
    QTest::newRow("all with header") << true << true << QList<int>{1}
                                     << "Prio,Text,Time\n1,pump\\, left,10:00\n2,valve,10:05\n3,fan,10:10\n";
    QTest::newRow("all without header") << true << false << QList<int>()
                                        << "1,pump\\, left,10:00\n2,valve,10:05\n3,fan,10:10\n";
    // The rows are selected in the order 2, 0 and written in the order 0, 2: the view's order
    // counts, not that of the selection.
    QTest::newRow("selected") << false << true << QList<int>{2, 0} << "Prio,Text,Time\n1,pump\\, left,10:00\n3,fan,10:10\n";
    // An empty selection isn't an error: the export succeeds with the header alone, or with an
    // empty text in the next case.
    QTest::newRow("nothing selected") << false << true << QList<int>() << "Prio,Text,Time\n";
    QTest::newRow("nothing selected, no header") << false << false << QList<int>() << "";
}

void tst_CsvExport::allAndSelectedRows()
{
    QFETCH(bool, allRows);
    QFETCH(bool, headers);
    QFETCH(QList<int>, selectedRows);
    QFETCH(QString, text);

    QList<QModelIndex> indexes;
    for (int selected : selectedRows)
        indexes << m_model->index(selected, 0);
    select(indexes);
    bool ok = false;
    // Grouping is requested with 0 levels. The expected texts show that it adds no column to a
    // flat table.
    QCOMPARE(exportText(0, allRows, headers, true, QStringList(), &ok), text);
    QVERIFY(ok);
}

void tst_CsvExport::visibleAndNamedColumns_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // The test hides the column Text. Without named columns the export follows what the view
    // shows; with names, the list alone decides, including order and repetition.
    QTest::newRow("visible columns") << QStringList() << true << "Prio,Time\n1,10:00\n" << "";
    QTest::newRow("named, hidden one included, twice") << QStringList{"Time", "Text", "Time"} << true
                                                       << "Time,Text,Time\n10:00,pump\\, left,10:00\n" << "";
    // The expected text is empty although a header was requested, so the titles are checked before
    // anything is written.
    QTest::newRow("titles are case-sensitive") << QStringList{"Prio", "text"} << false << ""
                                               << "unknown column title 'text' for exporting to CSV";
}

void tst_CsvExport::visibleAndNamedColumns()
{
    QFETCH(QStringList, columns);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, error);

    m_view->setColumnHidden(1, true);
    select({m_model->index(0, 0)});
    // Starts as the opposite of the expected result, so an export that left it untouched would
    // fail the comparison.
    bool result = !ok;
    QCOMPARE(exportText(0, false, true, false, columns, &result), text);
    QCOMPARE(result, ok);
    QCOMPARE(m_exporter->getErrorText(), error);
}

void tst_CsvExport::groupingTree_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("withGrouping");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("text");

    // Each grouping level takes one leading column. A group at depth 1 gets one separator before
    // its title, and an alarm below two levels gets two: ",X: 2" and ",,1,a1". A group record ends
    // after its title and isn't padded to the full width.
    QTest::newRow("with grouping") << 2 << true << QStringList()
                                   << "Group,Group,Prio,Text\n"
                                      "A: 3\n,X: 2\n,,1,a1\n,,2,a2\n,Y: 1\n,,3,a3\n"
                                      "B: 1\n,Z: 1\n,,4,b1\n";
    // The group rows vanish and so does the tree column, which is empty in the alarm rows.
    QTest::newRow("without grouping") << 2 << false << QStringList() << "Prio,Text\n1,a1\n2,a2\n3,a3\n4,b1\n";
    // The named column narrows only the alarm part; both Group columns and the group rows remain.
    QTest::newRow("no columns: only the grouping part") << 2 << true << QStringList{"Text"}
                                                        << "Group,Group,Text\n"
                                                           "A: 3\n,X: 2\n,,a1\n,,a2\n,Y: 1\n,,a3\n"
                                                           "B: 1\n,Z: 1\n,,b1\n";
    // Without grouping levels column 0 is an ordinary column and the rows are the top level.
    QTest::newRow("no grouping levels") << 0 << true << QStringList() << "Group,Prio,Text\nA: 3,,\nB: 1,,\n";
}

void tst_CsvExport::groupingTree()
{
    QFETCH(int, levels);
    QFETCH(bool, withGrouping);
    QFETCH(QStringList, columns);
    QFETCH(QString, text);

    fillTree(*m_model);
    bool ok = false;
    QCOMPARE(exportText(levels, true, true, withGrouping, columns, &ok), text);
    QVERIFY(ok);
    // Column names are searched after the tree column only.
    QCOMPARE(exportText(2, true, true, withGrouping, {"Group"}, &ok), QString());
    QVERIFY(!ok);
    QCOMPARE(m_exporter->getErrorText(), QStringLiteral("unknown column title 'Group' for exporting to CSV"));
}

void tst_CsvExport::selectedRowsOfTheTree_data()
{
    // Each path lists row numbers from the top level down: {0, 0, 1} is A, then X, then its second
    // alarm a2.
    QTest::addColumn<QList<QList<int>>>("paths");
    QTest::addColumn<bool>("withGrouping");
    QTest::addColumn<QString>("text");

    // Only a2 and b1 are selected. The groups on the way to them are written too, with their
    // titles unchanged: "X: 2" stands above a single row.
    QTest::newRow("rows bring their groups") << QList<QList<int>>{{0, 0, 1}, {1, 0, 0}} << true
                                             << "A: 3\n,X: 2\n,,2,a2\nB: 1\n,Z: 1\n,,4,b1\n";
    QTest::newRow("without grouping") << QList<QList<int>>{{0, 0, 1}, {1, 0, 0}} << false << "2,a2\n4,b1\n";
    QTest::newRow("a group brings its rows") << QList<QList<int>>{{0}} << true
                                             << "A: 3\n,X: 2\n,,1,a1\n,,2,a2\n,Y: 1\n,,3,a3\n";
    // A and its alarm a3 are both selected. Because a row below A is selected, A no longer stands
    // for all of its rows: X with a1 and a2 is left out.
    QTest::newRow("unless rows below it are selected")
        << QList<QList<int>>{{0}, {0, 1, 0}} << true << "A: 3\n,Y: 1\n,,3,a3\n";
}

void tst_CsvExport::selectedRowsOfTheTree()
{
    QFETCH(QList<QList<int>>, paths);
    QFETCH(bool, withGrouping);
    QFETCH(QString, text);

    // Fill the model before making the indexes: its clear() resets the model and makes older
    // indexes invalid.
    fillTree(*m_model);
    QList<QModelIndex> indexes;
    for (const QList<int>& path : paths) {
        // An invalid index stands for the root, so the first step picks a top-level row and each
        // further step a child of the previous one.
        QModelIndex index;
        for (int row : path)
            index = m_model->index(row, 0, index);
        indexes << index;
    }
    select(indexes);
    bool ok = false;
    QCOMPARE(exportText(2, false, false, withGrouping, QStringList(), &ok), text);
    QVERIFY(ok);
}

void tst_CsvExport::groupedAlarmView()
{
    // The view's proxy of the alarms of Sys, grouped by priority and text.
    std::unique_ptr<ChainProxy> alarms(new ChainProxy(ProxyTestSupport::standardConfiguration(&m_log), nullptr));
    alarms->connectToSystem(QStringLiteral("Sys"));
    QVERIFY(sim::waitForIdle());
    QString error;
    QVERIFY2(alarms->applyUserSettings(GroupingTestSupport::groupedSettings(&m_log, {"Priority", "Text"}), error),
             qPrintable(error));
    auto alarm = [this](int second, int priority, const QString& text) {
        return ProxyTestSupport::alarm(&m_log, AlarmSpec().at(second).prio(priority), {{PropertyId::Text, text}});
    };
    // Priority 10 gets two alarms and priority 5 one. The expected text lists 5 before 10, so the
    // groups follow the number, not the order of arrival.
    ProxyTestSupport::feed(*alarms, {alarm(100, 10, "x"), alarm(101, 10, "y, hot"), alarm(102, 5, "z")});
    // Setting a model gives the view a new selection model, so rows must be selected after this
    // line.
    m_view->setModel(alarms.get());

    // The comma in "y, hot" is escaped in the group title as well as in the alarm's field.
    QCOMPARE(exportText(2, true, true, true, {"Prio", "Text"}),
             QStringLiteral("Group,Group,Prio,Text\n"
                            "5: 1\n,z: 1\n,,5,z\n"
                            "10: 2\n,x: 1\n,,10,x\n,y\\, hot: 1\n,,10,y\\, hot\n"));
    // A selected alarm row brings its groups; without grouping fields only the row is written.
    const QModelIndex ten = alarms->index(1, 0);
    // Row 1 of the top level is "10: 2", row 1 below it is "y, hot: 1", and row 0 below that is
    // the alarm.
    select({alarms->index(0, 0, alarms->index(1, 0, ten))});
    QCOMPARE(exportText(2, false, false, true, {"Text"}), QStringLiteral("10: 2\n,y\\, hot: 1\n,,y\\, hot\n"));
    QCOMPARE(exportText(2, false, false, false, {"Text"}), QStringLiteral("y\\, hot\n"));
    // The view doesn't own the model it shows. It gets the table back before the proxy is deleted,
    // and the check for remaining sources follows once the simulation has settled.
    m_view->setModel(m_model);
    alarms.reset();
    QVERIFY(sim::waitForIdle());
    QVERIFY(ProxyTestSupport::allSourcesGone());
}

void tst_CsvExport::invalidIndexes_data()
{
    QTest::addColumn<int>("brokenRow");
    QTest::addColumn<int>("brokenColumn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // The index of the row fails before any cell of row 1 is written, so the text ends with the
    // complete record of row 0.
    QTest::newRow("row") << 1 << 0 << "1,pump\\, left,10:00\n" << "failed to get valid index for row 1";
    // Row 2 starts normally and its third cell fails. The text stops after "3,fan", with neither a
    // separator nor a line feed.
    QTest::newRow("cell") << 2 << 2 << "1,pump\\, left,10:00\n2,valve,10:05\n3,fan"
                          << "model returned invalid index for row 2";
}

void tst_CsvExport::invalidIndexes()
{
    QFETCH(int, brokenRow);
    QFETCH(int, brokenColumn);
    QFETCH(QString, text);
    QFETCH(QString, error);

    BrokenIndexModel broken(brokenRow, brokenColumn);
    broken.setSourceModel(m_model);
    m_view->setModel(&broken);
    bool ok = true;
    // What was written before the failure stays.
    QCOMPARE(exportText(0, true, false, false, {"Prio", "Text", "Time"}, &ok), text);
    QVERIFY(!ok);
    QCOMPARE(m_exporter->getErrorText(), error);
    // broken is a local object and ends with this function, so the view must stop using it first.
    m_view->setModel(m_model);
}

void tst_CsvExport::missingViewOrModel()
{
    QString text;
    QTextStream out(&text);
    QVERIFY(!m_exporter->exportToCsv(out, nullptr, 0, true, true, false, QStringList()));
    QCOMPARE(m_exporter->getErrorText(), QStringLiteral("NULL tree view passed to exportToCsv() method"));
    QTreeView empty;
    QVERIFY(!m_exporter->exportToCsv(out, &empty, 0, true, true, false, QStringList()));
    QCOMPARE(m_exporter->getErrorText(), QStringLiteral("tree view without model passed to exportToCsv() method"));
    // Both calls asked for headers, so the empty text shows that the view and its model are
    // checked before any output.
    QVERIFY(text.isEmpty());
    // The next export starts without the old error.
    QVERIFY(m_exporter->exportToCsv(out, m_view, 0, true, true, false, QStringList()));
    QVERIFY(m_exporter->getErrorText().isEmpty());
}

void tst_CsvExport::separatorMustBeOneCharacter()
{
    QCOMPARE(m_exporter->getSeparator(), QLatin1Char(','));
    // Differs from the default comma, so the loop can tell a separator that was kept from one that
    // fell back to the default.
    m_exporter->setSeparatorCSV(QStringLiteral(";"));
    // Half of a character outside the basic plane is no character either.
    for (const QString& wrong : {QString(), QStringLiteral(";;"), QString(QChar(0xD83D))}) {
        m_log.clear();
        // The half character has length 1, so a test of the length alone would accept it.
        m_exporter->setSeparatorCSV(wrong);
        QCOMPARE(m_exporter->getSeparator(), QLatin1Char(';'));
        QCOMPARE(m_log.messages(), QStringList{"2|setSeparatorCSV: CSV separator must be exactly 1 character long"});
    }
    // The comma in "pump, left" stays unescaped, which shows that the semicolon is still in use
    // after the wrong texts.
    QCOMPARE(exportText(0, true, false, false, {"Prio", "Text"}), QStringLiteral("1;pump, left\n2;valve\n3;fan\n"));
}

void tst_CsvExport::ambiguousSeparatorIsRefused_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("shown");

    QTest::newRow("backslash") << "\\" << "'\\'";
    QTest::newRow("r") << "r" << "'r'";
    QTest::newRow("n") << "n" << "'n'";
    // A control character can't be shown legibly in quotes, so the message names it in words.
    QTest::newRow("carriage return") << "\r" << "carriage return";
    QTest::newRow("line feed") << "\n" << "line feed";
}

void tst_CsvExport::ambiguousSeparatorIsRefused()
{
    QFETCH(QString, separator);
    QFETCH(QString, shown);

    // A usable separator is set first, to show that a refused one neither replaces it nor lets
    // exports go on with it.
    m_exporter->setSeparatorCSV(QStringLiteral(";"));
    m_log.clear();
    m_exporter->setSeparatorCSV(separator);
    const QString error = QStringLiteral("CSV separator %1 refused: a backslash, a carriage return, a line feed and "
                                         "the letters r and n escape the values, so the file could not be read back")
                              .arg(shown);
    QCOMPARE(m_exporter->getSeparator(), QLatin1Char(';'));
    QCOMPARE(m_exporter->getErrorText(), error);
    QCOMPARE(m_log.messages(), QStringList{"2|setSeparatorCSV: " + error});

    // No export writes, neither with the refused separator nor with the old one.
    bool ok = true;
    QCOMPARE(exportText(0, true, true, false, QStringList(), &ok), QString());
    QVERIFY(!ok);
    // Unlike an ordinary error, this one survives the next export: it is reported until a readable
    // separator is set.
    QCOMPARE(m_exporter->getErrorText(), error);
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, path(QStringLiteral("refused.csv")), true, true, false, QStringList()));
    QCOMPARE(m_exporter->getErrorText(), error);
    // Not even the save dialog opens.
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, QStringList()));
    // The save dialog would have blocked the call above, and no action is queued to close it.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(files(), QStringList());

    // A text of the wrong length changes nothing; a readable separator works again.
    m_exporter->setSeparatorCSV(QString());
    // The refusal still holds: a text of the wrong length neither replaces the separator nor lifts
    // the block.
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, path(QStringLiteral("refused.csv")), true, true, false, QStringList()));
    m_exporter->setSeparatorCSV(QStringLiteral("|"));
    QCOMPARE(exportText(0, true, false, false, {"Prio", "Text"}, &ok), QStringLiteral("1|pump, left\n2|valve\n3|fan\n"));
    QVERIFY(ok);
    QVERIFY(m_exporter->getErrorText().isEmpty());
}

void tst_CsvExport::everyRecordReadsBack_data()
{
    QTest::addColumn<QString>("separator");
    // R and N differ only by case from the letters of the escapes. The double quote and the space
    // have no special meaning in this format and work like any other separator.
    for (const char* separator : {",", ";", "|", " ", "\"", "R", "N", "x"})
        QTest::newRow(separator) << QString::fromLatin1(separator);
    QTest::newRow("tab") << "\t";
}

void tst_CsvExport::everyRecordReadsBack()
{
    QFETCH(QString, separator);

    // Values holding the separator and every character the escapes use.
    const QList<QStringList> rows{
        {"1", "a" + separator + "b\\c", "x\r\ny"},
        {"\\r\\n", "r n R N", separator + "\\" + separator},
        {"", "end\\", "\n"},
    };
    // The second row starts with the four characters \r\n as plain text. Written with doubled
    // backslashes, they must come back as these four characters and not as a line break.
    fillTable(*m_model, rows);
    m_exporter->setSeparatorCSV(separator);
    const QString file = path(QStringLiteral("back.csv"));
    QVERIFY(m_exporter->exportToCsv(m_view, 0, file, true, true, false, QStringList()));
    QList<QStringList> records;
    QVERIFY(readBack(readFile(file), separator.at(0), records));
    // The header line goes through the same escaping and reading as the rows, so it is expected as
    // the first record.
    QCOMPARE(records, QList<QStringList>{QStringList({"Prio", "Text", "Time"})} + rows);
}

void tst_CsvExport::namedFileIsOverwritten()
{
    const QString file = path(QStringLiteral("alarms.csv"));
    {
        // The inner block ends the life of this object, which flushes and closes the file before
        // the export opens it.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the export, so any remainder would show in the comparison if the file were
        // not truncated.
        old.write("old content that is longer than the export, much longer than it, really\n");
    }
    QVERIFY(m_exporter->exportToCsv(m_view, 0, file, true, true, false, {"Prio", "Text"}));
    QCOMPARE(readFile(file), QStringLiteral("Prio,Text\n1,pump\\, left\n2,valve\n3,fan\n"));
    QVERIFY(m_exporter->getErrorText().isEmpty());

    // The folder of that file is where the save dialog opens next time.
    QString startFolder;
    onNextModal([&startFolder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        startFolder = dialog ? dialog->directory().absolutePath() : QStringLiteral("no file dialog");
        modal->close();
    });
    // Closing the dialog counts as a cancelled export, which returns true. An empty path is what
    // makes the exporter ask for a file.
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, QStringList()));
    QCOMPARE(startFolder, QDir(m_folder->path()).absolutePath());
}

void tst_CsvExport::wrongRequestLeavesNoFile()
{
    const QString file = path(QStringLiteral("never.csv"));
    // One known title doesn't help: a single unknown one refuses the whole request, before the
    // file is created.
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, file, true, true, false, {"Prio", "Nothing"}));
    QCOMPARE(m_exporter->getErrorText(), QStringLiteral("unknown column title 'Nothing' for exporting to CSV"));
    QVERIFY(!QFile::exists(file));
    // Not even a save dialog is shown.
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, {"Nothing"}));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_CsvExport::fileThatCannotBeOpened()
{
    const QString file = path(QStringLiteral("missing/folder/alarms.csv"));
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, file, true, true, false, QStringList()));
    // Opening the same path here yields the system's own error text, so the expectation holds
    // whatever the language or platform calls the failure.
    QFile probe(file);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    QCOMPARE(m_exporter->getErrorText(), QStringLiteral("failed to open file for writing: error %1 for file %2")
                                             .arg(probe.errorString(), file));
}

void tst_CsvExport::fileThatCannotBeWritten()
{
    // A device that accepts the opening and refuses every byte.
    const QString full = QStringLiteral("/dev/full");
    if (!QFileInfo::exists(full))
        QSKIP("this system has no /dev/full");
    // Opening succeeds and the written bytes may sit in a buffer at first, so the failure can
    // appear as late as the flush. The exporter has to check for it after the last record.
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, full, true, true, false, QStringList()));
    QVERIFY2(m_exporter->getErrorText().startsWith(QStringLiteral("writing to file failed: ")),
             qPrintable(m_exporter->getErrorText()));
    // This is the text Qt returns when no error was recorded, so it would mean that the cause was
    // lost.
    QVERIFY(m_exporter->getErrorText() != QStringLiteral("writing to file failed: Unknown error"));

    // The next export to a good file works again.
    const QString file = path(QStringLiteral("after.csv"));
    QVERIFY(m_exporter->exportToCsv(m_view, 0, file, true, false, false, {"Prio"}));
    QCOMPARE(readFile(file), QStringLiteral("1\n2\n3\n"));
}

void tst_CsvExport::cancelledSaveDialogWritesNothing()
{
    m_exporter->setSeparatorCSV(QStringLiteral("#"));
    // Provokes an error on purpose, so the empty error text further down shows that a cancelled
    // export clears the old one.
    exportText(0, true, true, false, {"Unknown"});
    QVERIFY(!m_exporter->getErrorText().isEmpty());
    QString caption;
    onNextModal([&caption](QWidget* modal) {
        caption = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Cancelling isn't a failure: the result is true, and only the missing file tells that nothing
    // was exported.
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, QStringList()));
    QCOMPARE(caption, QStringLiteral("Please select output CSV file"));
    QVERIFY(m_exporter->getErrorText().isEmpty());
    QCOMPARE(files(), QStringList());
}

void tst_CsvExport::fileChosenInTheSaveDialog()
{
    // Makes the temporary folder the start folder of the save dialog, so the bare name typed below
    // lands there.
    QVERIFY(m_exporter->exportToCsv(m_view, 0, path(QStringLiteral("first.csv")), true, false, false, {"Prio"}));
    QStringList filters;
    // Starts as the opposite of the expected mode, so the check fails if the action never sees the
    // dialog.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog) {
            filters = dialog->nameFilters();
            mode = dialog->acceptMode();
        }
        // Typed without a suffix: "csv" is added.
        typeFileName(modal, QStringLiteral("chosen"));
    });
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, {"Text"}));
    QCOMPARE(filters, QStringList{"CSV files (*.csv)"});
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(readFile(path(QStringLiteral("chosen.csv"))), QStringLiteral("Text\npump\\, left\nvalve\nfan\n"));
}

void tst_CsvExport::viewChangedWhileTheSaveDialogIsOpen()
{
    QVERIFY(m_exporter->exportToCsv(m_view, 0, path(QStringLiteral("first.csv")), true, false, false, {"Prio"}));
    // While the operator chooses the file, a script replaces the view's model.
    auto* replacement = new QStandardItemModel(m_view);
    fillTable(*replacement, {{"7", "boiler", "11:00"}});
    onNextModal([this, replacement](QWidget* modal) {
        // The view switches to the new model before the old one is deleted, and m_model follows so
        // that it doesn't point to a deleted object.
        QStandardItemModel* old = m_model;
        m_view->setModel(replacement);
        m_model = replacement;
        delete old;
        typeFileName(modal, QStringLiteral("replaced.csv"));
    });
    // The call starts with the old model and must write the new one, so the exporter has to take
    // the model from the view after the dialog has closed.
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, QStringList()));
    QCOMPARE(readFile(path(QStringLiteral("replaced.csv"))), QStringLiteral("Prio,Text,Time\n7,boiler,11:00\n"));

    // A column named for the old model that the new one lacks fails before the file exists.
    auto* narrow = new QStandardItemModel(m_view);
    narrow->setHorizontalHeaderLabels({"Prio"});
    // The title Text is still known when the call starts, otherwise no dialog would open. The
    // titles therefore have to be checked again once the dialog has closed.
    onNextModal([this, narrow](QWidget* modal) {
        m_view->setModel(narrow);
        typeFileName(modal, QStringLiteral("narrow.csv"));
    });
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, {"Text"}));
    QCOMPARE(m_exporter->getErrorText(), QStringLiteral("unknown column title 'Text' for exporting to CSV"));
    QVERIFY(!QFile::exists(path(QStringLiteral("narrow.csv"))));
}

void tst_CsvExport::viewDeletedWhileTheSaveDialogIsOpen()
{
    QVERIFY(m_exporter->exportToCsv(m_view, 0, path(QStringLiteral("first.csv")), true, false, false, {"Prio"}));
    onNextModal([this](QWidget*) {
        delete m_view;
        // cleanup() would otherwise delete the view a second time.
        m_view = nullptr;
    });
    // The dialog went with its view: nothing is written.
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, QStringList()));
    // Only the file of the first export is there. The result above is true, as for a cancelled
    // dialog.
    QCOMPARE(files(), QStringList{"first.csv"});
}

void tst_CsvExport::optionsDialogKeepsAndStoresChoices()
{
    ExportCsvOptions options;
    QCOMPARE(options.m_separator, QString());
    QVERIFY(options.m_allRows);
    QVERIFY(options.m_headers);
    QVERIFY(options.m_withGrouping);

    bool shownDefaults = false;
    onNextModal([&shownDefaults](QWidget* modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("DialogCsvOptions"));
        QCOMPARE(modal->windowTitle(), QStringLiteral("Options for export to CSV"));
        auto* all = modal->findChild<QRadioButton*>(QStringLiteral("radioButtonAllRows"));
        auto* selected = modal->findChild<QRadioButton*>(QStringLiteral("radioButtonSelectedRows"));
        auto* headers = modal->findChild<QCheckBox*>(QStringLiteral("checkBoxHeaders"));
        auto* grouping = modal->findChild<QCheckBox*>(QStringLiteral("checkBoxGrouping"));
        auto* separator = modal->findChild<QLineEdit*>(QStringLiteral("textSeparator"));
        // The comma comes from the argument of getOptions(), since m_separator is still empty. The
        // grouping box is enabled because the second argument is true.
        shownDefaults = all->isChecked() && headers->isChecked() && grouping->isChecked() &&
                        grouping->isEnabled() && separator->text() == QStringLiteral(",");
        clickIndicator(selected);
        clickIndicator(headers);
        clickIndicator(grouping);
        // The field takes one character.
        separator->selectAll();
        // The selected comma is replaced by the semicolon, and the x no longer fits. Without the
        // selection the full field would take neither.
        QTest::keyClicks(separator, QStringLiteral(";x"));
        auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QVERIFY(options.getOptions(QStringLiteral(","), true));
    QVERIFY(shownDefaults);
    QCOMPARE(options.m_separator, QStringLiteral(";"));
    QVERIFY(!options.m_allRows);
    QVERIFY(!options.m_headers);
    QVERIFY(!options.m_withGrouping);

    // The next dialog shows the stored choices.
    bool shownStored = false;
    onNextModal([&shownStored](QWidget* modal) {
        shownStored = modal->findChild<QRadioButton*>(QStringLiteral("radioButtonSelectedRows"))->isChecked() &&
                      !modal->findChild<QCheckBox*>(QStringLiteral("checkBoxHeaders"))->isChecked() &&
                      !modal->findChild<QCheckBox*>(QStringLiteral("checkBoxGrouping"))->isChecked();
        // Return in the separator field confirms the dialog just as OK does.
        QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("textSeparator")), Qt::Key_Return);
    });
    QVERIFY(options.getOptions(QStringLiteral(";"), true));
    QVERIFY(shownStored);
    QCOMPARE(options.m_separator, QStringLiteral(";"));
    // Carries out pending deleteLater() calls now, while the test still runs, instead of leaving
    // them to a later event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_CsvExport::optionsDialogWithoutGrouping()
{
    ExportCsvOptions options;
    options.m_withGrouping = false;
    bool disabledAndChecked = false;
    onNextModal([&disabledAndChecked](QWidget* modal) {
        auto* grouping = modal->findChild<QCheckBox*>(QStringLiteral("checkBoxGrouping"));
        // Without grouping the box is disabled and shown checked, although the stored choice is
        // false. The checks below show that this display isn't written back.
        disabledAndChecked = !grouping->isEnabled() && grouping->isChecked();
        QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("textSeparator")), Qt::Key_Return);
    });
    QVERIFY(options.getOptions(QStringLiteral("|"), false));
    QVERIFY(disabledAndChecked);
    QVERIFY(!options.m_withGrouping);
    QCOMPARE(options.m_separator, QStringLiteral("|"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_CsvExport::cancelledOptionsDialogChangesNothing()
{
    ExportCsvOptions options;
    onNextModal([](QWidget* modal) {
        clickIndicator(modal->findChild<QRadioButton*>(QStringLiteral("radioButtonSelectedRows")));
        QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("textSeparator")), QStringLiteral(";"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Here a cancelled dialog returns false, unlike a cancelled save dialog of the exporter, and
    // neither the changed row choice nor the typed separator is stored.
    QVERIFY(!options.getOptions(QString(), true));
    QVERIFY(options.m_allRows);
    QCOMPARE(options.m_separator, QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_CsvExport::optionsDialogRefusesWhatTheExporterDoesNotTake_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    const QString length = QStringLiteral("CSV separator must be exactly 1 character long");
    QTest::newRow("none") << QString() << length;
    // The field takes one UTF-16 unit: half of the character stays.
    QTest::newRow("character outside the basic plane") << QStringLiteral("\U0001F600") << length;
}

void tst_CsvExport::optionsDialogRefusesWhatTheExporterDoesNotTake()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    ExportCsvOptions options;
    options.m_separator = QStringLiteral("|");
    QStringList shown;
    bool openAfterRefusal = false;
    onNextModal([&](QWidget* modal) {
        auto* separator = modal->findChild<QLineEdit*>(QStringLiteral("textSeparator"));
        auto* ok = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        separator->clear();
        if (!typed.isEmpty()) {
            // As a keyboard sends it: one key with the whole text.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            // keyClicks() would send one event for each UTF-16 unit; a single event with the whole
            // text lets the field itself cut the pair.
            QApplication::sendEvent(separator, &key);
        }
        // OK and Return in the field: the reason is shown and the dialog stays.
        const auto answer = [&shown](QMessageBox* box) {
            shown << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        };
        // Queued before the click, because the click returns only after the message box has
        // closed. The type matters: the options dialog is modal too and would match a plain
        // QWidget.
        onNextModalOf<QMessageBox>(answer);
        QTest::mouseClick(ok, Qt::LeftButton);
        onNextModalOf<QMessageBox>(answer);
        QTest::keyClick(separator, Qt::Key_Return);
        openAfterRefusal = modal->isVisible();
        QTest::keyClicks(separator, QStringLiteral(";"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QVERIFY(options.getOptions(QStringLiteral(","), true));
    // The same reason appears twice, once for OK and once for Return, so neither way gets round
    // the check.
    QCOMPARE(shown, QStringList({reason, reason}));
    QVERIFY(openAfterRefusal);
    QCOMPARE(options.m_separator, QStringLiteral(";"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_CsvExport::optionsDialogRefusesAmbiguousSeparator()
{
    ExportCsvOptions options;
    QString firstError;
    QString secondError;
    bool openAfterRefusal = false;
    onNextModal([&](QWidget* modal) {
        auto* separator = modal->findChild<QLineEdit*>(QStringLiteral("textSeparator"));
        auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // OK with a backslash: the reason is shown and the dialog stays.
        separator->selectAll();
        QTest::keyClicks(separator, QStringLiteral("\\"));
        onNextModalOf<QMessageBox>([&firstError](QMessageBox* box) {
            firstError = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // Return in the field asks the same.
        separator->selectAll();
        QTest::keyClicks(separator, QStringLiteral("n"));
        // The first action ended with its box, so the second refusal needs an action of its own.
        onNextModalOf<QMessageBox>([&secondError](QMessageBox* box) {
            secondError = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(separator, Qt::Key_Return);
        openAfterRefusal = modal->isVisible();
        separator->selectAll();
        QTest::keyClicks(separator, QStringLiteral("N"));
        QTest::keyClick(separator, Qt::Key_Return);
    });
    QVERIFY(options.getOptions(QStringLiteral(","), true));
    QString expected;
    // The expected words come from the exporter's own check, which fills in the reason on refusal,
    // so the dialog and the exporter can't drift apart unnoticed.
    QVERIFY(!ExporterCSV::isSeparatorReadable(QLatin1Char('\\'), expected));
    QCOMPARE(firstError, expected);
    QVERIFY(!ExporterCSV::isSeparatorReadable(QLatin1Char('n'), expected));
    QCOMPARE(secondError, expected);
    QVERIFY(openAfterRefusal);
    // The capital N is accepted where the small n was refused: only the small letter is part of an
    // escape.
    QCOMPARE(options.m_separator, QStringLiteral("N"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!QApplication::activeModalWidget());
}

// The macro creates a QApplication, which widgets need. The moc file is included because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_CsvExport)
#include "tst_csvexport.moc"
