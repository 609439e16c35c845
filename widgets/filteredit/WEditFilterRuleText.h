#ifndef WEDITFILTERRULETEXT_H
#define WEDITFILTERRULETEXT_H

#include "WFilter.h"

class QToolButton;
class ValueFilterText;
class ValueFilterTextItem;

namespace Ui {
class WEditFilterRuleText;
}

// Editor of a text rules filter: a table in which each row is one rule with its
// text, its match method (exact, wildcard, regular expression; a tool button with a
// menu, its "selectedIndex" property holding the method) and an exclude toggle.
class WEditFilterRuleText : public WFilter
{
    Q_OBJECT

public:
    WEditFilterRuleText(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
                        QWidget* parent);
    ~WEditFilterRuleText() override;

    // The method button of a new row, without parent, showing the default method.
    QToolButton* createToolButton();

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;

private slots:
    void addRule(bool checked);
    void deleteRules(bool checked);
    void selectionChanged();
    void ruleMatchMethodChanged(bool checked);
    void cellDataChanged(int row, int column);
    bool addFilterOfRow(int row, ValueFilterText* filter);
    bool addRowOfFilter(const ValueFilterTextItem& item);

private:
    // Shows the method on a row's method button: label, checked menu entry, property.
    void showMatchMethod(QToolButton* button, int method);

    Ui::WEditFilterRuleText* m_ui;
    QStringList m_methodLabels;
    qint32 m_defaultMatchMethod;
};

#endif // WEDITFILTERRULETEXT_H
