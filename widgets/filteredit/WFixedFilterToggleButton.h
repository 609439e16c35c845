#ifndef WFIXEDFILTERTOGGLEBUTTON_H
#define WFIXEDFILTERTOGGLEBUTTON_H

#include "ValueFilterFixed.h"
#include "WFilter.h"

#include <QColor>
#include <QSharedPointer>

class Ui_WFilterToggleButton;

// Editor of one fixed filter as a checkable button: the button is checked while the
// fixed filter is included. It edits the fixed filter that the page builder gave it
// and answers for the property and value source of the filter it wraps.
class WFixedFilterToggleButton : public WFilter
{
    Q_OBJECT

public:
    WFixedFilterToggleButton(const WildcardConfig& wildcards, const QSharedPointer<ValueFilterFixed>& filter,
                             QWidget* parent);
    ~WFixedFilterToggleButton() override;

    // The text and tooltip of the button itself.
    void setText(const QString& text);
    void setToolTip(const QString& toolTip);
    void setTextColor(const QColor& color);

    QString getColumnId() const override;
    Constants::ValueSource getSource() const override;
    void setMatchCase(bool matchCase) override;
    // A copy of the edited fixed filter, wrapping a copy of its filter.
    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // Takes the include flag of a fixed filter of the button's kind; a filter of
    // another kind is refused without error text, so that the next button can try.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;

public slots:
    void buttonClicked(bool checked);

private:
    QSharedPointer<ValueFilterFixed> m_filter;
    Ui_WFilterToggleButton* m_ui;
};

#endif // WFIXEDFILTERTOGGLEBUTTON_H
