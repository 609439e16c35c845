/*
 * Edits a list of text rules in a table, and the table itself holds the rules: getFilter reads
 * text, method and exclude flag back out of the cells, setFilter fills them. Rows come from
 * addRule, whether the user adds one or addRowOfFilter loads one, so both get the same widgets and
 * connections. A row's method lives in a dynamic property of its tool button, written by
 * showMatchMethod or by a menu choice and read when the filter is built. Edits of text, method,
 * exclude flag or rows end in filterChanged.
 */
#include "WEditFilterRuleText.h"

#include "MsgLoggingMessage.h"
#include "ValueFilterText.h"
#include "ValueFilterTextItem.h"
#include "ui_WEditFilterRuleText.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

#include <algorithm>

namespace {
const char* const selectedIndexProperty = "selectedIndex";
// The position of a name is the method number, which travels as action data and as the button
// property. m_methodLabels follows the same order: number 1 is "Wildcard" in the menu and "W*" on
// the button, so the two lists must be changed together.
const char* const methodNames[] = {QT_TRANSLATE_NOOP("WEditFilterRuleText", "Exact Match"),
                                   QT_TRANSLATE_NOOP("WEditFilterRuleText", "Wildcard"),
                                   QT_TRANSLATE_NOOP("WEditFilterRuleText", "Regular Expression")};
const int columnText = 0;
const int columnMethod = 1;
const int columnExclude = 2;
}

WEditFilterRuleText::WEditFilterRuleText(const WildcardConfig& wildcards, const QString& columnId,
                                         Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent), m_ui(new Ui::WEditFilterRuleText),
      m_methodLabels({tr("Ex"), tr("W*"), tr("RE")}), m_defaultMatchMethod(ValueFilterTextItem::Wildcard)
{
    m_ui->setupUi(this);
    QHeaderView* header = m_ui->tableWidget->horizontalHeader();
    header->setSectionResizeMode(columnText, QHeaderView::Stretch);
    header->setSectionResizeMode(columnMethod, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(columnExclude, QHeaderView::ResizeToContents);
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &WEditFilterRuleText::addRule);
    connect(m_ui->btnDel, &QPushButton::clicked, this, &WEditFilterRuleText::deleteRules);
    connect(m_ui->tableWidget, &QTableWidget::itemSelectionChanged, this, &WEditFilterRuleText::selectionChanged);
    connect(m_ui->tableWidget, &QTableWidget::cellChanged, this, &WEditFilterRuleText::cellDataChanged);
}

WEditFilterRuleText::~WEditFilterRuleText()
{
    // Closing an open cell editor commits its text while the widgets go: this editor
    // must no longer hear of it.
    m_ui->tableWidget->disconnect(this);
    // Frees only the struct of widget pointers; the widgets are children of this one and go with
    // the QWidget base destructor.
    delete m_ui;
}

QToolButton* WEditFilterRuleText::createToolButton()
{
    QToolButton* button = new QToolButton();
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    button->setArrowType(Qt::NoArrow);
    button->setMinimumWidth(48);
    button->setToolTip(tr("Filter-matching method"));
    QMenu* menu = new QMenu(button);
    QActionGroup* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int method = 0; method < static_cast<int>(std::size(methodNames)); ++method) {
        // The button has to be the parent of the action: ruleMatchMethodChanged goes from the
        // sending action to its parent to find the button to update.
        QAction* action = new QAction(tr(methodNames[method]), button);
        action->setCheckable(true);
        action->setData(method);
        group->addAction(action);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, &WEditFilterRuleText::ruleMatchMethodChanged);
    }
    button->setMenu(menu);
    showMatchMethod(button, m_defaultMatchMethod);
    return button;
}

// For a number outside the label list the button text becomes empty and no menu entry is checked.
// setChecked does not emit triggered, so showing a method does not run ruleMatchMethodChanged.
void WEditFilterRuleText::showMatchMethod(QToolButton* button, int method)
{
    button->setText(m_methodLabels.value(method));
    button->setProperty(selectedIndexProperty, method);
    const QList<QAction*> actions = button->menu()->actions();
    for (QAction* action : actions)
        action->setChecked(action->data().toInt() == method);
}

void WEditFilterRuleText::addRule(bool)
{
    QTableWidget* table = m_ui->tableWidget;
    // The new row goes to the end, so its index is the old row count: with rows 0 and 1 present it
    // is row 2. addRowOfFilter relies on this to find the row it has just added.
    const int row = table->rowCount();
    table->insertRow(row);
    QToolButton* method = createToolButton();
    QPushButton* exclude = new QPushButton(QString(QChar(0x2260)));
    exclude->setCheckable(true);
    exclude->setToolTip(tr("Exclude"));
    exclude->setMaximumWidth(36);
    // A changed exclude flag changes the filter as much as a changed text.
    connect(exclude, &QPushButton::toggled, this, &WEditFilterRuleText::filterChanged);
    QTableWidgetItem* text = new QTableWidgetItem(QString());
    text->setToolTip(tr("Double-click to set filter pattern"));
    // The table takes ownership of the item and of both cell widgets, so removing the row also
    // deletes them and their connections.
    table->setItem(row, columnText, text);
    table->setCellWidget(row, columnMethod, method);
    table->setCellWidget(row, columnExclude, exclude);
    emit filterChanged();
}

void WEditFilterRuleText::deleteRules(bool)
{
    // Rows from the bottom up, so that no removal shifts a row still to be removed.
    QSet<int> rows;
    // Two ranges can touch the same row, and the set keeps it once. Ranges over rows 1 to 2 and 2
    // to 4 give 1, 2, 3, 4, removed as 4, 3, 2, 1.
    const QList<QTableWidgetSelectionRange> ranges = m_ui->tableWidget->selectedRanges();
    for (const QTableWidgetSelectionRange& range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows.insert(row);
    }
    QList<int> ordered = rows.values();
    std::sort(ordered.begin(), ordered.end(), std::greater<int>());
    for (int row : qAsConst(ordered))
        m_ui->tableWidget->removeRow(row);
    // The view would select a neighbour of the removed rows, which a second "Del" would
    // remove unasked; and removing rows does not report the selection that went with them.
    m_ui->tableWidget->clearSelection();
    selectionChanged();
    emit filterChanged();
}

void WEditFilterRuleText::selectionChanged()
{
    m_ui->btnDel->setEnabled(!m_ui->tableWidget->selectedRanges().isEmpty());
}

void WEditFilterRuleText::ruleMatchMethodChanged(bool)
{
    // The exclusive action group has already moved the check mark, so only label, tooltip and
    // property are left to update. Without a signal being delivered, sender() is null and the call
    // ends in the log message.
    QAction* action = qobject_cast<QAction*>(sender());
    QToolButton* button = action ? qobject_cast<QToolButton*>(action->parent()) : nullptr;
    if (!button) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ruleMatchMethodChanged slot sender is not a QAction.";
        return;
    }
    const int method = action->data().toInt();
    button->setText(m_methodLabels.value(method));
    button->setToolTip(action->text());
    button->setProperty(selectedIndexProperty, method);
    // A changed method changes the filter as much as a changed text.
    emit filterChanged();
}

void WEditFilterRuleText::cellDataChanged(int, int)
{
    // Reached by a finished cell edit and also by the setText call in addRowOfFilter, so loading a
    // filter announces changes too.
    emit filterChanged();
}

// Adds the rule of one row to the filter. False means that the row gave no rule, because its text
// is empty, a cell part is not of the expected type or addItem refused it; getFilter then gives up
// the whole filter.
bool WEditFilterRuleText::addFilterOfRow(int row, ValueFilterText* filter)
{
    const QTableWidgetItem* item = m_ui->tableWidget->item(row, columnText);
    if (!item) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "Cannot create filter, no QTableWidgetItem found for row " << row;
        return false;
    }
    const QString text = item->text();
    if (text.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "Cannot create filter, text field empty in row " << row;
        return false;
    }
    const QToolButton* method = qobject_cast<QToolButton*>(m_ui->tableWidget->cellWidget(row, columnMethod));
    if (!method) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Expected cellWidget to be a QToolButton in row " << row;
        return false;
    }
    const QPushButton* exclude = qobject_cast<QPushButton*>(m_ui->tableWidget->cellWidget(row, columnExclude));
    if (!exclude) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Expected cellWidget to be a QPushButton in row " << row;
        return false;
    }
    return filter->addItem(text, method->property(selectedIndexProperty).toInt(), exclude->isChecked());
}

// Lets addRule build an empty row with the default method, then overwrites its three parts. After
// a failure the row stays in the table as far as it was filled.
bool WEditFilterRuleText::addRowOfFilter(const ValueFilterTextItem& item)
{
    addRule(false);
    QTableWidget* table = m_ui->tableWidget;
    const int row = table->rowCount() - 1;
    QTableWidgetItem* text = table->item(row, columnText);
    if (!text) {
        MSG_LOG(this, MsgLoggerEnums::Info) << "Cannot add row for filter filter, no QTableWidgetItem found for row "
                                            << row;
        return false;
    }
    text->setText(item.getText());
    QToolButton* method = qobject_cast<QToolButton*>(table->cellWidget(row, columnMethod));
    if (!method) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Cannot add row for filter, expected cellWidget to be a QToolButton in row " << row;
        return false;
    }
    showMatchMethod(method, item.getMatchMethod());
    QPushButton* exclude = qobject_cast<QPushButton*>(table->cellWidget(row, columnExclude));
    if (!exclude) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Cannot add row for filter, expected cellWidget to be a QPushButton in row " << row;
        return false;
    }
    // A negated rule flips the fresh, unchecked button, whose toggled signal then emits
    // filterChanged; for a rule that is not negated nothing changes here.
    exclude->setChecked(item.isNegate());
    return true;
}

// All rows must convert: with "abc*" in row 0 and no text yet in row 1, the loop stops at row 1
// and the result is null. A row fresh from addRule therefore makes the result null until its text
// is entered.
QSharedPointer<ValueFilter> WEditFilterRuleText::getFilter(bool matchCase)
{
    const int rows = m_ui->tableWidget->rowCount();
    if (rows == 0)
        return QSharedPointer<ValueFilter>();
    QSharedPointer<ValueFilterText> filter(new ValueFilterText(getWildcards(), getColumnId(), getSource(), matchCase));
    for (int row = 0; row < rows; ++row) {
        if (!addFilterOfRow(row, filter.data()))
            return QSharedPointer<ValueFilter>();
    }
    return filter;
}

bool WEditFilterRuleText::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    // All checks come before the table is cleared, so a refused filter leaves the rows on display
    // untouched. Only isPropertyMatch can set the error text; a filter of another kind is refused
    // silently.
    if (!filter || !isPropertyMatch(filter, error))
        return false;
    const ValueFilterText* text = dynamic_cast<const ValueFilterText*>(filter.data());
    if (!text)
        return false;
    // Replaces the rows instead of appending to them; a filter without items leaves the table
    // empty.
    m_ui->tableWidget->setRowCount(0);
    const QList<ValueFilterTextItem>& items = text->getItems();
    for (const ValueFilterTextItem& item : items) {
        if (!addRowOfFilter(item))
            return false;
    }
    return true;
}

// Nothing to keep here: the case setting reaches the new filter as the argument of getFilter.
void WEditFilterRuleText::setMatchCase(bool)
{
}
