#include "WSpinboxFilterRuleNumbers.h"

#include "ui_WSpinboxFilterRuleNumbers.h"

#include <QDebug>
#include <QRegularExpression>

#include <limits>

WSpinboxFilterRuleNumbers::WSpinboxFilterRuleNumbers(const WildcardConfig& wildcards, const QString& columnId,
                                                     Constants::ValueSource source, QWidget* parent,
                                                     const QString& comparisonOperator, int minimum, int maximum,
                                                     int value)
    : WFilter(wildcards, columnId, source, parent), ValueFilterNumbers(wildcards, columnId, source, false),
      m_ui(new Ui::WSpinboxFilterRuleNumbers), m_operator(comparisonOperator)
{
    m_ui->setupUi(this);
    // Set before the editor listens: the embedded filter stays empty until the value changes.
    m_ui->spinBox->setMinimum(minimum);
    m_ui->spinBox->setMaximum(maximum);
    m_ui->spinBox->setValue(value);
    connect(m_ui->spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &WSpinboxFilterRuleNumbers::parseSpinboxInput);
}

WSpinboxFilterRuleNumbers::~WSpinboxFilterRuleNumbers()
{
    delete m_ui;
}

void WSpinboxFilterRuleNumbers::parseSpinboxInput(int value)
{
    // Written in 64 bits, so that the limits of int do not overflow.
    const qint64 number = value;
    QString text;
    if (m_operator == QLatin1String(">="))
        text = QLatin1Char('>') + QString::number(number - 1);
    else if (m_operator == QLatin1String("<="))
        text = QLatin1Char('<') + QString::number(number + 1);
    else if (m_operator == QLatin1String(">") || m_operator == QLatin1String("<"))
        text = m_operator + QString::number(number);
    else if (m_operator == QLatin1String("="))
        text = QString::number(number);
    else {
        qDebug().nospace().noquote() << "Not a valid operator: " << m_operator;
        return;
    }
    parseFilterString(text);
}

void WSpinboxFilterRuleNumbers::parseFilterString(const QString& text)
{
    setFilterText(text);
    emit filterChanged();
}

QSharedPointer<ValueFilter> WSpinboxFilterRuleNumbers::getFilter(bool)
{
    if (ValueFilterNumbers::isEmpty())
        return QSharedPointer<ValueFilter>();
    return QSharedPointer<ValueFilter>(new ValueFilterNumbers(*this));
}

bool WSpinboxFilterRuleNumbers::spinValueOf(const QString& ruleText, int& value)
{
    static const QRegularExpression oneNumber(QStringLiteral("^([<>])?(-?\\d+)$"));
    const QRegularExpressionMatch match = oneNumber.match(ruleText.simplified().remove(QLatin1Char(' ')));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    qint64 number = match.captured(2).toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    // The text of a ">=" editor is one less than its value, that of a "<=" editor one more.
    if (match.captured(1) == QLatin1String(">"))
        ++number;
    else if (match.captured(1) == QLatin1String("<"))
        --number;
    value = static_cast<int>(qBound<qint64>(std::numeric_limits<int>::min(), number, std::numeric_limits<int>::max()));
    return true;
}

bool WSpinboxFilterRuleNumbers::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    if (!filter || !isPropertyMatch(filter, error))
        return false;
    const ValueFilterNumbers* numbers = dynamic_cast<const ValueFilterNumbers*>(filter.data());
    int value = 0;
    if (!numbers || !spinValueOf(numbers->getFilterText(), value))
        return false;
    // The spin box keeps the value within its range; a change runs parseSpinboxInput.
    m_ui->spinBox->setValue(value);
    // The embedded filter ends with exactly the loaded text, whatever the spin box shows.
    parseFilterString(numbers->getFilterText());
    return true;
}

void WSpinboxFilterRuleNumbers::setMatchCase(bool)
{
}
