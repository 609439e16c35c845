/*
 * Wraps one fixed filter in a checkable button and keeps the button's check state equal to the
 * filter's include flag. A click carries the state from button to filter and emits filterChanged;
 * setFilter carries it the other way silently. The wrapped filter is shared with whoever passed it
 * in and is edited in place, while getFilter hands out copies.
 */
#include "WFixedFilterToggleButton.h"

#include "ui_WFilterToggleButton.h"
#include "valueFilterCopy.h"

#include <QPalette>

namespace
{
QString valueIdOf(const QSharedPointer<ValueFilterFixed>& filter)
{
    return filter.isNull() ? QString() : filter->getValueId();
}

// A null filter falls back to Constants::This, so that the base class can be constructed without a
// filter.
Constants::ValueSource sourceOf(const QSharedPointer<ValueFilterFixed>& filter)
{
    return filter.isNull() ? Constants::This : filter->getSource();
}
} // namespace

// The base is initialised before m_filter, so the helpers must read the parameter here and not the
// member.
WFixedFilterToggleButton::WFixedFilterToggleButton(const WildcardConfig& wildcards,
                                                   const QSharedPointer<ValueFilterFixed>& filter, QWidget* parent)
    : WFilter(wildcards, valueIdOf(filter), sourceOf(filter), parent)
    , m_filter(filter)
    , m_ui(new Ui_WFilterToggleButton)
{
    m_ui->setupUi(this);
    if (!m_filter.isNull() && m_filter->isInclude())
        m_ui->button->setChecked(true);
    connect(m_ui->button, &QToolButton::clicked, this, &WFixedFilterToggleButton::buttonClicked);
}

WFixedFilterToggleButton::~WFixedFilterToggleButton()
{
    delete m_ui;
}

void WFixedFilterToggleButton::setText(const QString& text)
{
    m_ui->button->setText(text);
}

void WFixedFilterToggleButton::setToolTip(const QString& toolTip)
{
    m_ui->button->setToolTip(toolTip);
}

void WFixedFilterToggleButton::setTextColor(const QColor& color)
{
    QPalette palette = m_ui->button->palette();
    palette.setBrush(QPalette::ButtonText, QBrush(color));
    m_ui->button->setPalette(palette);
}

QString WFixedFilterToggleButton::getColumnId() const
{
    return valueIdOf(m_filter);
}

Constants::ValueSource WFixedFilterToggleButton::getSource() const
{
    return sourceOf(m_filter);
}

void WFixedFilterToggleButton::setMatchCase(bool matchCase)
{
    if (!m_filter.isNull())
        m_filter->setMatchCase(matchCase);
}

QSharedPointer<ValueFilter> WFixedFilterToggleButton::getFilter(bool matchCase)
{
    if (m_filter.isNull())
        return QSharedPointer<ValueFilter>();
    // The case setting stays on the wrapped filter too, and it must be set before the copy is made
    // for the copy to carry it.
    m_filter->setMatchCase(matchCase);
    return valueFilterCopy::independentCopy(*m_filter);
}

bool WFixedFilterToggleButton::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error)
{
    const QSharedPointer<ValueFilterFixed> fixed = filter.dynamicCast<ValueFilterFixed>();
    if (fixed.isNull() || m_filter.isNull() || !isPropertyMatch(filter, error))
        return false;
    // Property and source already match at this point, so the kind is what tells apart several
    // buttons for the same property.
    if (fixed->getKind() != m_filter->getKind())
        return false;
    m_filter->setMatchCase(matchCase);
    if (fixed->isInclude() != m_filter->isInclude())
    {
        m_filter->setInclude(fixed->isInclude());
        // Checking by program is no click: nothing is announced.
        m_ui->button->setChecked(fixed->isInclude());
    }
    return true;
}

void WFixedFilterToggleButton::buttonClicked(bool /*checked*/)
{
    if (m_filter.isNull())
        return;
    // A checkable button toggles before it emits clicked, so isChecked() gives the new state. If
    // it equals the include flag, nothing has changed and no signal goes out.
    const bool checked = m_ui->button->isChecked();
    if (checked == m_filter->isInclude())
        return;
    m_filter->setInclude(checked);
    emit filterChanged();
}
