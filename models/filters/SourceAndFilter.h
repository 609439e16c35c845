#ifndef SOURCEANDFILTER_H
#define SOURCEANDFILTER_H

#include "Constants.h"
#include "FilterRuleContainer.h"
#include "MsgLoggingProducer.h"
#include "TimeRange.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmInstance;

// What a view asks a source for: which alarms (the structured filter, the
// shared container this selection points to; null means every alarm) from
// where (source mode, time range, systems, optionally data point names),
// under a name. Copies share the container.
class SourceAndFilter : public QSharedPointer<FilterRuleContainer>, public MsgLoggingProducer
{
public:
    SourceAndFilter(const MsgLoggingProducer* producer, const QString& name);
    SourceAndFilter(FilterRuleContainer* container, const QString& name);
    SourceAndFilter(const SourceAndFilter& other);
    SourceAndFilter& operator=(const SourceAndFilter& other);
    ~SourceAndFilter() override;

    bool isEmpty() const;
    int getFilterCount() const;
    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    // The container's match while the values of the pending properties are still to
    // come; Matches without a container.
    FilterRuleSet::Match matchWithPending(const QSharedPointer<AlarmInstance>& alarm,
                                          const FilterRuleSet::PendingProperty& pending) const;

    bool isFilterEqual(const SourceAndFilter& other) const;
    bool isSourceEqual(const SourceAndFilter& other) const;
    bool isEqual(const SourceAndFilter& other) const;
    bool areTwoNameListsEqual(const QStringList& first, QStringList second) const;

    // Recognisers of special container shapes; they need a container.
    bool isWildcardFilter() const;
    bool isWildcardEmbeddedFilter() const;

    QString toString() const;

    TimeRange timeRange;
    QStringList systems;
    QString name;
    QStringList dpNames;
    Constants::SourceMode sourceMode = Constants::Online;
    bool useDpList = false;
};

#endif // SOURCEANDFILTER_H
