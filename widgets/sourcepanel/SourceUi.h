#ifndef SOURCEUI_H
#define SOURCEUI_H

#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "TimeRange.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class AlarmScreenConfiguration;

// The source part of a source-and-filter panel: where the alarms of the table come
// from (live alarms, or the history of a time range read from the configured
// archive) and how a running archive query is doing. It adds its choice to the
// panel's filter and shows what the screen reports about its source.
class SourceUi : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SourceUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~SourceUi() override;

    virtual Qt::TimeSpec getTimeSpec() const;
    virtual void setTimeSpec(Qt::TimeSpec spec);
    virtual void connectedSystemsChanged(const QStringList& systems);
    // Writes the source mode and a copy of the time range into the filter, in place
    // although the reference is const: panel plug-ins override this very form. The
    // panel hands over a copy of its own, never a filter that a caller keeps.
    virtual void addToFilter(const SourceAndFilter& filter) const;
    virtual void compareWithFilter(const SourceAndFilter& filter, bool applied) = 0;
    // Makes the time range the interval from..to; an error text when that cannot be done.
    virtual QString prepareArchiveMode(const QDateTime& from, const QDateTime& to, const QStringList& systems);
    virtual void prepareOnlineMode() = 0;
    virtual void displayFilterModified(bool equal) = 0;
    virtual void displaySourceState(Constants::SourceState state) = 0;
    virtual void displaySourceCounts(unsigned int arrived, unsigned int processed) = 0;
    // Why the answer of the query is incomplete ("limit of 1000 alarms reached"),
    // empty for a complete one; shown with the state. Nothing by default.
    virtual void displayQueryLimit(const QString& notice);
    virtual bool mayApplySettings() const;
    virtual void setMayApplySettings(bool may);

    // The background that shows the state; invalid for states that are not coloured.
    QColor findStateColor(Constants::SourceState state) const;

signals:
    void apply();
    void abortQuery();
    void changed();

protected:
    Constants::SourceMode m_sourceMode = Constants::Online;
    // The mode that "history" means: the configured archive.
    Constants::SourceMode m_archiveMode;
    Constants::SourceState m_sourceState = Constants::Idle;
    // When the running query entered a query state; invalid outside queries.
    QDateTime m_queryStart;
    QTimer m_stateTimer;
    TimeRange m_timeRange;
    QStringList m_connectedSystems;
    bool m_mayApplySettings = false;
};

#endif // SOURCEUI_H
