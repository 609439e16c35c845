#ifndef WEDITFILTERRULESINGLEVALUE_H
#define WEDITFILTERRULESINGLEVALUE_H

#include "WFilter.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace Ui {
class WEditFilterRuleSelectText;
}

// Editor of a single value filter: the user picks one value from a choice list whose
// first entry means "no filter". Each entry has a text and a value of its own type.
// The list comes from construction or from the completion strings of the property.
class WEditFilterRuleSingleValue : public WFilter
{
    Q_OBJECT

public:
    WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
                               Constants::ValueSource source, QWidget* parent);
    // Entries of the texts, each text being its own value.
    WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
                               Constants::ValueSource source, const QStringList& values, QWidget* parent);
    // Entries of labels with typed values.
    WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
                               Constants::ValueSource source, const QList<QPair<QString, QVariant> >& values,
                               QWidget* parent);
    ~WEditFilterRuleSingleValue() override;

    // The text of the first entry of a built list.
    QString labelForFirsListItem() const;
    // Replaces the list by the strings; a selected text that the strings still hold stays selected.
    void setCompletionStrings(const QStringList& strings) override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // Selects the entry of the filter's value; refused (false, error left as it is)
    // when no entry holds that value, so that the rule does not count as shown.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;

private slots:
    void filterItemSelected(int index);

private:
    void setupForm();
    // Clears the list and fills it with the first entry and the given ones.
    void buildList(const QList<QPair<QString, QVariant> >& entries);

    Ui::WEditFilterRuleSelectText* m_ui;
};

#endif // WEDITFILTERRULESINGLEVALUE_H
