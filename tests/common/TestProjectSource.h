#ifndef TESTPROJECTSOURCE_H
#define TESTPROJECTSOURCE_H

#include "AlarmSourceProject.h"

#include <QList>
#include <QStringList>

// A project source that does nothing on its own: it records the operations called
// on it and the results the answer pipeline hands it ("<system>:<count>" or
// "<system>:error"), into its own lists and, when given, into an outside list that
// outlives it.
class TestProjectSource : public AlarmSourceProject
{
public:
    TestProjectSource(const AlarmSourceConfiguration& configuration, Constants::SourceMode mode,
                      QStringList* outsideLog = nullptr);

    bool connectToSystem(const AlarmsModel* model, const QString& sysName) override;
    bool connectToSystems(const AlarmsModel* model, const QStringList& sysNames) override;
    bool disconnectFromSystem(const AlarmsModel* model, const QString& sysName) override;
    QStringList getConnectedSystems() const override { return m_connected; }
    bool connectToDps(const AlarmsModel* model, const QStringList& dpNames) override;
    bool disconnectFromDps(const AlarmsModel* model) override;
    QString validateFilter(const SourceAndFilter&) const override { return QString(); }
    bool newFilterWillResetData(const SourceAndFilter&) const override { return m_resetData; }
    const QStringList tryFilter(const SourceAndFilter&) override { return QStringList(); }
    void applyFilter(const SourceAndFilter& filter) override;
    SourceAndFilter getFilter() const override { return m_filter; }
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& sysNames) override;
    void processNewAlarms(const QString& sysName, AlarmMap& alarms) override;
    void processRequestError(const QString& sysName) override;

    QThreadPool& pool() { return m_threadPool; }
    int targetCount() const { return m_targets.size(); }

    QStringList m_calls;
    QStringList m_results;
    QList<AlarmMap> m_batches;
    QStringList m_connected;
    SourceAndFilter m_filter;
    bool m_resetData = false;
    bool m_connectResult = true;

private:
    void log(const QString& line);

    QStringList* m_outsideLog;
};

#endif // TESTPROJECTSOURCE_H
