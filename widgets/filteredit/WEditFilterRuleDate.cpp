/*
 * Lets the user build a date filter from a combo box with the comparison method and two date-time
 * fields. The index of the combo box is used directly as the method number of ValueFilterDate, so
 * the order of its entries must match those constants. getFilter reads the fields into a new
 * filter, setFilter writes a filter back into them, and changes of any field come out as
 * filterChanged.
 */
#include "WEditFilterRuleDate.h"

#include "ValueFilterDate.h"
#include "ui_WEditFilterRuleDate.h"

WEditFilterRuleDate::WEditFilterRuleDate(const WildcardConfig& wildcards, const QString& columnId,
                                         Constants::ValueSource source, const QString& displayFormat,
                                         QWidget* parent)
    : WFilter(wildcards, columnId, source, parent), m_ui(new Ui::WEditFilterRuleDate)
{
    m_ui->setupUi(this);
    m_ui->dtFirst->setDisplayFormat(displayFormat);
    m_ui->dtSecond->setDisplayFormat(displayFormat);
    connect(m_ui->cbCompMethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WEditFilterRuleDate::compMethodChanged);
    // The initial values are set before the editor listens to the fields.
    m_ui->dtFirst->setDateTime(QDateTime::currentDateTime());
    m_ui->dtSecond->setDateTime(QDateTime::currentDateTime());
    connect(m_ui->dtFirst, &QDateTimeEdit::dateTimeChanged, this, &WEditFilterRuleDate::dateTimeChanged);
    connect(m_ui->dtSecond, &QDateTimeEdit::dateTimeChanged, this, &WEditFilterRuleDate::dateTimeChanged);
}

WEditFilterRuleDate::~WEditFilterRuleDate()
{
    delete m_ui;
}

void WEditFilterRuleDate::compMethodChanged(int i)
{
    m_ui->dtFirst->setEnabled(i != ValueFilterDate::None);
    m_ui->dtSecond->setEnabled(i == ValueFilterDate::Between);
    emit filterChanged();
}

void WEditFilterRuleDate::dateTimeChanged(const QDateTime&)
{
    emit filterChanged();
}

QSharedPointer<ValueFilter> WEditFilterRuleDate::getFilter(bool matchCase)
{
    const int method = m_ui->cbCompMethod->currentIndex();
    // A combo box without a selection has index -1, which gives no filter, just as None does.
    if (method <= ValueFilterDate::None)
        return QSharedPointer<ValueFilter>();
    QSharedPointer<ValueFilterDate> filter(new ValueFilterDate(getWildcards(), getColumnId(), getSource(), matchCase));
    filter->setComparisonMethod(method);
    // Both dates are set whatever the method: a disabled field keeps the value it shows.
    filter->setFirstDate(m_ui->dtFirst->dateTime());
    filter->setSecondDate(m_ui->dtSecond->dateTime());
    return filter;
}

bool WEditFilterRuleDate::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    // The checks come before any field is written, so a null filter, one for another property or
    // one of another class leaves the editor as it was.
    if (!filter || !isPropertyMatch(filter, error))
        return false;
    const ValueFilterDate* date = dynamic_cast<const ValueFilterDate*>(filter.data());
    if (!date)
        return false;
    // The dates go in before the method, so the filterChanged sent by a change of method finds
    // both in place.
    m_ui->dtFirst->setDateTime(date->getFirstDate());
    m_ui->dtSecond->setDateTime(date->getSecondDate());
    m_ui->cbCompMethod->setCurrentIndex(date->getComparisonMethod());
    return true;
}

// Dates have no case, so nothing changes and no signal goes out; getFilter still passes its
// caller's flag to the filter it builds.
void WEditFilterRuleDate::setMatchCase(bool)
{
}
