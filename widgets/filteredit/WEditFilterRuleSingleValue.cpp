/*
 * Offers a list of values in a combo box and filters for the one selected. Entry 0 stands for no
 * filter; the values follow from index 1, each with a label to show and the data to filter by. The
 * constructors and setCompletionStrings fill the list through buildList, and a change of the
 * selection passes through filterItemSelected to the listeners.
 */
#include "WEditFilterRuleSingleValue.h"

#include "MsgLoggingMessage.h"
#include "ValueFilterSingleValue.h"
#include "ui_WEditFilterRuleSelectText.h"

namespace {
QList<QPair<QString, QVariant> > textEntries(const QStringList& texts)
{
    QList<QPair<QString, QVariant> > entries;
    for (const QString& text : texts)
        entries.append(qMakePair(text, QVariant(text)));
    return entries;
}
}

WEditFilterRuleSingleValue::WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
                                                       Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent), m_ui(new Ui::WEditFilterRuleSelectText)
{
    setupForm();
}

WEditFilterRuleSingleValue::WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
                                                       Constants::ValueSource source, const QStringList& values,
                                                       QWidget* parent)
    : WFilter(wildcards, columnId, source, parent), m_ui(new Ui::WEditFilterRuleSelectText)
{
    setupForm();
    buildList(textEntries(values));
}

WEditFilterRuleSingleValue::WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
                                                       Constants::ValueSource source,
                                                       const QList<QPair<QString, QVariant> >& values,
                                                       QWidget* parent)
    : WFilter(wildcards, columnId, source, parent), m_ui(new Ui::WEditFilterRuleSelectText)
{
    setupForm();
    buildList(values);
}

WEditFilterRuleSingleValue::~WEditFilterRuleSingleValue()
{
    delete m_ui;
}

// Must run before buildList, because the combo box exists only after setupUi.
void WEditFilterRuleSingleValue::setupForm()
{
    m_ui->setupUi(this);
    connect(m_ui->choiceList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WEditFilterRuleSingleValue::filterItemSelected);
}

QString WEditFilterRuleSingleValue::labelForFirsListItem() const
{
    return getWildcards().isAlwaysShowNonEmpty() ? QString(getWildcards().getMatchZeroOrMoreChars()) : QString();
}

void WEditFilterRuleSingleValue::buildList(const QList<QPair<QString, QVariant> >& entries)
{
    QComboBox* list = m_ui->choiceList;
    // Clearing the list and adding its first item both move the current index, so
    // filterItemSelected also runs during a rebuild.
    list->clear();
    list->addItem(labelForFirsListItem());
    for (const auto& entry : entries)
        list->addItem(entry.first, entry.second);
}

void WEditFilterRuleSingleValue::setCompletionStrings(const QStringList& strings)
{
    // Text and index are read before buildList discards the selection. The new entries carry their
    // text as data, replacing whatever data the constructor was given.
    const QString text = m_ui->choiceList->currentText();
    const int index = m_ui->choiceList->currentIndex();
    buildList(textEntries(strings));
    const int position = strings.indexOf(text);
    // The list is shifted by one against the strings: for "A" and "B", a selected "B" has position
    // 1 and becomes index 2. The test of the old index keeps the label of entry 0 from being taken
    // for a value of the same text. A value that is gone leaves entry 0 selected, so no filter.
    if (index > 0 && position >= 0)
        m_ui->choiceList->setCurrentIndex(position + 1);
}

void WEditFilterRuleSingleValue::filterItemSelected(int index)
{
    // Entry 0 may show the wildcard as its label, so listeners get an empty text instead.
    const QString text = index == 0 ? QString() : m_ui->choiceList->currentText();
    emit filterTextChanged(getColumnId(), text);
    emit filterChanged();
}

QSharedPointer<ValueFilter> WEditFilterRuleSingleValue::getFilter(bool matchCase)
{
    const int index = m_ui->choiceList->currentIndex();
    if (index <= 0)
        return QSharedPointer<ValueFilter>();
    QSharedPointer<ValueFilterSingleValue> filter(
        new ValueFilterSingleValue(getWildcards(), getColumnId(), getSource(), matchCase));
    // The filter takes the data of the entry, which may differ from its label. A value that the
    // filter itself counts as empty gives no filter, like entry 0.
    filter->setFilterValue(m_ui->choiceList->itemData(index));
    if (filter->isEmpty())
        return QSharedPointer<ValueFilter>();
    return filter;
}

bool WEditFilterRuleSingleValue::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    if (!filter || !isPropertyMatch(filter, error))
        return false;
    const ValueFilterSingleValue* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    if (!single)
        return false;
    const int index = m_ui->choiceList->findData(single->getFilterValue(), Qt::UserRole,
                                                         Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findData gives -1 when nothing matches, and index 0 would mean no filter; neither can show
    // the value, so the selection stays as it was.
    if (index < 1) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "WEditFilterRuleSingleValue for '" << getColumnId()
                                               << "': filter value not found " << single->toString();
        return false;
    }
    m_ui->choiceList->setCurrentIndex(index);
    return true;
}

// The user picks from listed values, so the editor has nothing to adapt; the flag reaches the
// filter through getFilter.
void WEditFilterRuleSingleValue::setMatchCase(bool)
{
}
