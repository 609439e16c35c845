/*
 * Connects page-owned buttons to the members of one multi fixed filter, using the kind string as
 * the key on both sides. A click finds its kind in m_buttons and passes the check state to
 * setFilterState, which changes the member and emits filterChanged. setFilter uses the same path
 * without the signal and then updates the buttons. Buttons can be registered only for kinds that
 * the filter holds.
 */
#include "WFixedMultiFilterToggle.h"

#include "MsgLoggingMessage.h"
#include "valueFilterCopy.h"

namespace
{
QString valueIdOf(const QSharedPointer<ValueFilterFixedMulti>& filter)
{
    return filter.isNull() ? QString() : filter->getValueId();
}

Constants::ValueSource sourceOf(const QSharedPointer<ValueFilterFixedMulti>& filter)
{
    return filter.isNull() ? Constants::This : filter->getSource();
}

// The first member of the filter of that kind; null when there is none.
QSharedPointer<ValueFilterFixed> memberOfKind(const QSharedPointer<ValueFilterFixedMulti>& filter, const QString& kind)
{
    if (!filter.isNull())
    {
        const QList<QSharedPointer<ValueFilterFixed>> members = filter->getFilters();
        for (const QSharedPointer<ValueFilterFixed>& member : members)
        {
            if (member->getKind() == kind)
                return member;
        }
    }
    return QSharedPointer<ValueFilterFixed>();
}
} // namespace

WFixedMultiFilterToggle::WFixedMultiFilterToggle(const WildcardConfig& wildcards,
                                                 const QSharedPointer<ValueFilterFixedMulti>& filter, QWidget* parent)
    : WFilter(wildcards, valueIdOf(filter), sourceOf(filter), parent)
    , m_filter(filter)
{
}

WFixedMultiFilterToggle::~WFixedMultiFilterToggle() = default;

bool WFixedMultiFilterToggle::addButton(QAbstractButton* button, const QString& kind)
{
    if (memberOfKind(m_filter, kind).isNull())
    {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "WFixedMultiFilterToggle::addButton(): unknown filter kind " << kind;
        return false;
    }
    if (button == nullptr)
        return false;
    // The map holds one button for each kind: a second one replaces the first, whose clicks then
    // match no entry and do nothing. A button registered for two kinds is connected twice, but the
    // second run finds the flags already set and announces nothing.
    m_buttons.insert(kind, button);
    connect(button, &QAbstractButton::clicked, this, &WFixedMultiFilterToggle::buttonClicked);
    return true;
}

// Changes the filter only; the button of the kind is not touched, so setFilter checks it
// separately. An unknown kind or an unchanged flag ends the call without a signal, even with
// notify set.
void WFixedMultiFilterToggle::setFilterState(const QString& kind, bool include, bool notify)
{
    const QSharedPointer<ValueFilterFixed> member = memberOfKind(m_filter, kind);
    if (member.isNull() || member->isInclude() == include)
        return;
    member->setInclude(include);
    if (notify)
        emit filterChanged();
}

void WFixedMultiFilterToggle::buttonClicked(bool /*checked*/)
{
    // Read before the loop, which may emit signals. Outside a signal delivery it is null, and then
    // no entry matches, as deleted buttons are skipped.
    const QObject* clicked = sender();
    // A copy: a receiver of filterChanged may register further buttons.
    const QMap<QString, QPointer<QAbstractButton>> buttons = m_buttons;
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
    {
        const QPointer<QAbstractButton>& button = it.value();
        if (!button.isNull() && button == clicked)
            setFilterState(it.key(), button->isChecked(), true);
    }
}

QSharedPointer<ValueFilter> WFixedMultiFilterToggle::getFilter(bool matchCase)
{
    if (m_filter.isNull())
        return QSharedPointer<ValueFilter>();
    // The case setting goes to the copy alone, so asking for a filter leaves the edited one as it
    // was.
    const QSharedPointer<ValueFilterFixedMulti> copy = valueFilterCopy::independentCopy(*m_filter);
    copy->setMatchCase(matchCase);
    return copy;
}

void WFixedMultiFilterToggle::setMatchCase(bool matchCase)
{
    if (!m_filter.isNull())
        m_filter->setMatchCase(matchCase);
}

QString WFixedMultiFilterToggle::getColumnId() const
{
    return valueIdOf(m_filter);
}

Constants::ValueSource WFixedMultiFilterToggle::getSource() const
{
    return sourceOf(m_filter);
}

bool WFixedMultiFilterToggle::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error)
{
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterFixedMulti> multi = filter.dynamicCast<ValueFilterFixedMulti>();
    // Compatibility is settled before anything is written, so a refused filter changes neither
    // flags nor buttons. No error text is set here; only isPropertyMatch gives one.
    if (multi.isNull() || m_filter.isNull() || !m_filter->isCompatible(*multi))
        return false;
    m_filter->setMatchCase(matchCase);
    const QList<QSharedPointer<ValueFilterFixed>> members = multi->getFilters();
    for (const QSharedPointer<ValueFilterFixed>& member : members)
    {
        setFilterState(member->getKind(), member->isInclude(), false);
        // The button is set even when the flag did not change, because addButton may have left its
        // check state different from the member. setChecked emits no clicked signal, so
        // buttonClicked does not run.
        const QPointer<QAbstractButton> button = m_buttons.value(member->getKind());
        if (!button.isNull())
            button->setChecked(member->isInclude());
    }
    return true;
}
