#ifndef WFIXEDMULTIFILTERTOGGLE_H
#define WFIXEDMULTIFILTERTOGGLE_H

#include "ValueFilterFixedMulti.h"
#include "WFilter.h"

#include <QAbstractButton>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>

// Editor of a multi fixed filter through buttons that the page registers, one for
// each kind of fixed filter in it: a button is checked while the member of its kind
// is included. The widget shows nothing itself; the buttons belong to the page.
class WFixedMultiFilterToggle : public WFilter
{
    Q_OBJECT

public:
    WFixedMultiFilterToggle(const WildcardConfig& wildcards, const QSharedPointer<ValueFilterFixedMulti>& filter,
                            QWidget* parent);
    ~WFixedMultiFilterToggle() override;

    // Registers the button for the member of that kind; false, with a Critical log
    // message, when the filter has no member of the kind. The button's check state
    // is left as it is.
    bool addButton(QAbstractButton* button, const QString& kind);
    // Includes or excludes the first member of the kind; notify announces a change.
    void setFilterState(const QString& kind, bool include, bool notify);

    // A copy of the edited filter, its members wrapping copies of their filters.
    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    void setMatchCase(bool matchCase) override;
    QString getColumnId() const override;
    Constants::ValueSource getSource() const override;
    // Takes the include flags of a multi fixed filter with the same kinds.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;

public slots:
    void buttonClicked(bool checked);

private:
    QSharedPointer<ValueFilterFixedMulti> m_filter;
    // A deleted button leaves a null entry, skipped by every walk.
    QMap<QString, QPointer<QAbstractButton>> m_buttons;
};

#endif // WFIXEDMULTIFILTERTOGGLE_H
