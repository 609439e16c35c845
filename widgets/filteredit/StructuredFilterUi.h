#ifndef STRUCTUREDFILTERUI_H
#define STRUCTUREDFILTERUI_H

#include "ActionAccessUser.h"
#include "AlarmScreenConfiguration.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "UserSettings.h"
#include "WFilter.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

class CompletionSource;
class FilterCompletions;

// The editor of the structured filter of one alarm screen: include and exclude
// rule sets shown in filter editors. It holds what every such part shares: the
// screen configuration, the shared completion source, the connected systems, the
// default filter with the user's default-filter action, and the match-case flag.
// Only source-and-filter panel plug-ins create one; the panel installs it and
// forwards the screen's filter operations to it.
class StructuredFilterUi : public QWidget, public MsgLoggingProducer, public ActionAccessUser
{
    Q_OBJECT

public:
    // Which kind of filter a part displays and asks to apply; the int of applyStructuredFilter.
    enum FilterType
    {
        Normal = 0,
        Default = 1,
        Basic = 2
    };
    Q_ENUM(FilterType)

    StructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~StructuredFilterUi() override;

    // The containers of the part that keyboard focus navigation treats as one stop each.
    virtual QList<QWidget*> getTabGroups() const = 0;
    virtual void connectedSystemsChanged(const QStringList& systems) = 0;
    // The filter the editors hold now.
    virtual SourceAndFilter getFilter() const = 0;
    virtual WFilter::FilterDisplayResult displayFilter(const SourceAndFilter& filter, FilterType type,
                                                       QString& error) = 0;
    // Compares the edited filter with the one applied to the table (applied: it is that filter).
    virtual void compareWithFilter(const SourceAndFilter& filter, bool applied) = 0;
    virtual void displayFilterModified(bool equal) = 0;
    virtual bool isUseDefaultFilter() const;
    virtual void setUseDefaultFilter(bool use);
    // A new filter with a rule container of its own: the default filter's rules
    // while the default filter is in use, else none.
    virtual SourceAndFilter getDefaultFilter() const;
    // Takes the user's default filter with the action that the settings say.
    virtual void setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action);
    virtual bool mayApplySettings() const;
    virtual void setMayApplySettings(bool may);
    virtual void setMatchCase(bool matchCase);
    virtual void clearFilterToBasic();
    virtual void clearFilterToDefault();
    // Completions arrived for the consumer (a null consumer: for every user).
    virtual void processNewCompletions(void* consumer, const QSharedPointer<FilterCompletions>& completions) = 0;

signals:
    void structuredFilterChanged();
    void applyStructuredFilter(const SourceAndFilter& filters, int type);
    void filterActionRequested(const QString& action);

public slots:
    void completionsReady(void* consumer, const QSharedPointer<FilterCompletions>& completions);

protected:
    AlarmScreenConfiguration m_configuration;
    QSharedPointer<CompletionSource> m_completionSource;
    QStringList m_connectedSystems;
    // Stands for no filter; it never has a rule container.
    SourceAndFilter m_basicFilter;
    // Only its rule container changes: null while no default filter is stored.
    SourceAndFilter m_defaultFilter;
    bool m_useDefaultFilter;
    bool m_matchCase;
    bool m_mayApplySettings;
};

#endif // STRUCTUREDFILTERUI_H
