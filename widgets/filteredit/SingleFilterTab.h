#ifndef SINGLEFILTERTAB_H
#define SINGLEFILTERTAB_H

#include "FilterRuleSet.h"
#include "MsgLoggingProducer.h"
#include "WFilter.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AlarmScreenConfiguration;
class CompletionSource;
class FilterCompletions;
class Ui_SingleFilterTab;

// One tab of the tabbed structured filter: one include or exclude rule set. The tab
// holds the include/exclude choice and the page of filter editors that the panel
// factory builds; the editors are found among the tab's descendants by type. It
// turns the editors' filters into a rule set and back, and feeds the editors the
// completion values of their properties, also those that depend on the text of
// other editors of the tab.
class SingleFilterTab : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SingleFilterTab(const MsgLoggingProducer* producer, unsigned int number, QWidget* parent);
    ~SingleFilterTab() override;

    // The title: the number and whether the set includes or excludes.
    QString getName() const;
    unsigned int getNumber() const;
    // Builds the page of editors; properties receives those whose editors take completions.
    void configure(const AlarmScreenConfiguration& configuration, QSharedPointer<CompletionSource>& completionSource,
                   QStringList& properties);
    void setMatchCase(bool matchCase);
    // A new rule set of the editors' filters.
    FilterRuleSet getFilterSet(bool matchCase) const;
    // Shows the set in the editors; a WFilter::FilterDisplayResult.
    WFilter::FilterDisplayResult displayRuleSet(const FilterRuleSet& set, bool matchCase, QString& error);
    // Completions arrived for this tab; systems are the connected ones.
    void completionsReady(const QSharedPointer<FilterCompletions>& completions, const QStringList& systems);

signals:
    void newName(SingleFilterTab* widget, QString tabName);
    void filterChanged();

public slots:
    void exclusivityChanged();
    // The text of an editor whose value other completions depend on changed.
    void filterTextChanged(const QString& propName, const QString& filterValue);

private:
    // Every filter editor on the tab, depth first in order of creation.
    QList<WFilter*> editors() const;

    Ui_SingleFilterTab* m_ui;
    QSharedPointer<CompletionSource> m_completionSource;
    // The properties that completions of other editors depend on, with their last text.
    QMap<QString, QString> m_filterValues;
    unsigned int m_number;
};

#endif // SINGLEFILTERTAB_H
