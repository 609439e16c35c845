#ifndef SOURCEANDFILTERSUI_H
#define SOURCEANDFILTERSUI_H

#include "ActionAccess.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "QuickCellFilter.h"
#include "SourceAndFilter.h"
#include "StructuredFilterUi.h"
#include "UserSettings.h"
#include "WFilter.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlarmScreenConfiguration;
class QuickFilterEditor;
class SourceUi;

// The panel above the alarm table, as the alarm screen sees it: up to three parts
// (a source part, a structured filter part and a quick filter field), whose
// selections it combines into one source-and-filter, whose signals it passes on
// under its own names, and to which it forwards the screen's calls. What happens
// when a part is missing is decided here; derived panels install the parts.
class SourceAndFiltersUi : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SourceAndFiltersUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~SourceAndFiltersUi() override;

    // The containers that the screen's focus navigation treats as one stop each.
    virtual QList<QWidget*> getTabGroups() const = 0;
    virtual bool isOldMetadaVisible() const;
    virtual void adjustForMode(Constants::SourceMode mode);
    // An error text, and no change, when the archive mode cannot be prepared.
    virtual QString prepareArchiveMode(const QDateTime& from, const QDateTime& to, const QStringList& systems);
    virtual void prepareOnlineMode();
    virtual void displaySourceState(Constants::SourceState state);
    virtual void displaySourceCounts(unsigned int arrived, unsigned int processed);
    // Why the answer of the query is incomplete; empty for a complete one.
    virtual void displayQueryLimit(const QString& notice);
    virtual Qt::TimeSpec getTimeSpec() const;
    virtual void setTimeSpec(Qt::TimeSpec spec);
    virtual void connectedSystemsChanged(const QStringList& systems);
    // Stores the names and asks to apply the panel's filter.
    virtual void setFixedDpNames(const QStringList& dpNames);
    const QStringList& getFixedDpNames() const { return m_fixedDpNames; }
    virtual bool isUseDefaultFilter() const;
    virtual void setUseDefaultFilter(bool use);
    // The panel's whole selection: structured filter, source and fixed data point names.
    virtual SourceAndFilter getFilter() const;
    virtual SourceAndFilter getDefaultFilter() const;
    virtual void setDefaultFilter(const SourceAndFilter& filter, UserSettings::DefaultFilterAction action);
    virtual WFilter::FilterDisplayResult displayFilter(const SourceAndFilter& filter,
                                                       StructuredFilterUi::FilterType type, QString& error);
    // Tells the parts how the panel's selection relates to the filter (applied: the table's filter).
    virtual void compareWithFilter(const SourceAndFilter& filter, bool applied);
    virtual void setAppliedQuickFilter(const QuickCellFilter& filter);
    virtual void clearQuickFilter();
    virtual void setQuickFilterEditor(QuickFilterEditor* editor);

    // Installs the source part; a part already installed is deleted later.
    void setSourceUi(SourceUi* sourceUi);
    // Installs the structured filter part; a part already installed is deleted later.
    void setStructuredFilterUI(StructuredFilterUi* structuredUi);

    // The screen's state of an action whose controls the parts own ("sourceControl",
    // "switchSourceMode" of the source part, "saveFilter" and "loadFilter" of the
    // structured filter part): set in each part's own action table, now and in parts
    // installed later.
    void setPartsActionState(const QString& action, ActionAccess::ActionState state);

signals:
    void structuredFilterChanged();
    void applyStructuredFilter(const SourceAndFilter& filters, int type);
    void abortQuery();
    void filterActionRequested(const QString& action);
    void quickFilterChanged(const QuickCellFilter& filter);
    void oldDataVisibilityChanged(bool visible);

public slots:
    void applyFilterRequest();
    void requestToApplyStructuredFilter(const SourceAndFilter& filter, int type);

private:
    // The parts are Qt children of whatever widget holds them; they may go first.
    QPointer<SourceUi> m_sourceUi;
    QPointer<StructuredFilterUi> m_structuredFilterUi;
    QPointer<QuickFilterEditor> m_quickFilterEditor;
    QStringList m_fixedDpNames;
    Qt::TimeSpec m_timeSpec = Qt::LocalTime;
    // Match case of the empty rule container of a panel without structured filter part.
    bool m_matchCase = false;
    // The action states handed to the parts, for parts installed later.
    QMap<QString, ActionAccess::ActionState> m_partActionStates;

    // Sets the remembered action states in a part's own action table.
    void applyPartActionStates(QObject* part) const;
};

#endif // SOURCEANDFILTERSUI_H
