#ifndef ALARMSOURCEONLINE_H
#define ALARMSOURCEONLINE_H

#include "AlarmSourceProject.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWeakPointer>

// The live alarm source: alert query connections through which the platform sends the
// changed alerts of a system, or of some data points of it, until the connection
// closes. The source serves each of its models what that model asks for, whatever the
// others ask: the whole systems it wants and the data points of its list. A model has
// at most one connection per system: one for the whole system serves its data points
// too. Models that ask for the same (a system, or the same data points of it) share one
// connection: the first answer of a connection is the system's state for every model
// that waits for it, and a model that comes later takes a copy of what another model
// holds of it. A connection is asked for again when a model needs more of the system
// than it serves; it closes when no model needs anything of it any more. A request that
// the platform refuses changes nothing. A changed query filter parameter closes and
// opens every connection again. The source never filters.
//
// The source owns the liveness of its connections: one that ended (its system lost, an
// error answer, a renewal or reopening the platform refused) serves nothing until it is
// served again; its holders drop its alarms and no longer count its system as
// connected. The source renews every ended connection that a model still needs once its
// system is up (the system monitor tells of a return, its reconnection delay over), and
// tries a renewal that the platform refuses again after a pause, a few times; the
// system's next change, or a model's request that needs it, tries again after that.
// Everything runs on the GUI thread.
class AlarmSourceOnline : public AlarmSourceProject
{
    Q_OBJECT

public:
    // One open connection.
    struct Connection
    {
        QString m_sysName;
        QString m_queryText;
        // Given by the platform; closes the connection.
        quint32 m_connectionId = 0;
        // The answer object of the connection; the source deletes it when the
        // connection closes.
        AlarmsQueryHotLink* m_hotLink = nullptr;
        // The data points the connection was made for, sorted; empty for the whole system.
        QStringList m_dpNames;
        // The models served through it.
        QVector<QWeakPointer<AlarmsModel>> m_holders;
        // Its first answer, the system's state, has come: a model that joins later takes
        // a copy of what another holder holds.
        bool m_answered = false;
        // Its answers reported errors (its system was lost): every holder dropped the
        // system's alarms, and nothing more comes through it until it is asked for again.
        bool m_ended = false;
        // How often the system had been seen lost or connected again when the connection
        // was asked for: after another change it may have ended unseen.
        quint32 m_systemChanges = 0;
        // Renewals that failed since the system last changed (the platform refused them,
        // or they ended before their first answer), and the system's change count then:
        // the source tries again by itself only a few times.
        int m_failedRenewals = 0;
        quint32 m_failuresChange = 0;
    };

    AlarmSourceOnline(const AlarmSourceConfiguration& configuration, const QueryFilterParams& queryFilterParams);
    ~AlarmSourceOnline() override;

    // The model wants the whole system: a connection of its own for it, the one another
    // model holds (a copy of its alarms once answered), or the model's connection of the
    // system renewed when it ended or widened when it served only data points.
    bool connectToSystem(const AlarmsModel* model, const QString& system) override;
    bool connectToSystems(const AlarmsModel* model, const QStringList& systems) override;
    // The model no longer wants the whole system: its connection stays while the
    // model's list needs data points of it, else the model leaves it (the model drops
    // the system's alarms) and it closes unless another model holds it.
    bool disconnectFromSystem(const AlarmsModel* model, const QString& system) override;
    bool disconnectFromSystem(const QSharedPointer<AlarmsModel>& model, const QString& system);
    QStringList getConnectedSystems() const override;
    // The model's data point list becomes dps. Every connection it needs anew is asked
    // for first: when the platform refuses one, none is kept and the model keeps what
    // it had. A part that its connection serves already stays as it is, and a part that
    // ended is asked for again. A system the list no longer needs is given up (unless
    // the model wants it whole). An empty list is the same as disconnectFromDps; names
    // of no known system are refused.
    bool connectToDps(const AlarmsModel* model, const QStringList& dps) override;
    // The model has no data point list any more: the connections of its list's systems
    // that it does not want whole are given up. Nothing is asked of the platform.
    bool disconnectFromDps(const AlarmsModel* model) override;
    // The model's list becomes dps, which needs no data point that its list does not
    // have already: what the list no longer needs is given up, nothing is asked.
    bool narrowDataPointList(const AlarmsModel* model, const QStringList& dps) override;
    bool awaitsFirstAnswer(const AlarmsModel* model, const QString& system) const override;
    QString validateFilter(const SourceAndFilter& filter) const override;
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    const QStringList tryFilter(const SourceAndFilter& filter) override;
    void applyFilter(const SourceAndFilter& filter) override;
    SourceAndFilter getFilter() const override;
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& systems) override;
    using AlarmSourceProject::processNewAlarms;
    using AlarmSourceProject::processRequestError;
    void processNewAlarms(const QString& system, AlarmMap& alarms) override;
    void processRequestError(const QString& system) override;
    void processNewAlarms(quint32 connection, const QString& system, AlarmMap& alarms) override;
    void processRequestError(quint32 connection, const QString& system) override;
    // The connection ends as soon as an error of it arrives (a lost system), not once it
    // is decoded: a request that needs the system from then on renews it.
    void processErrorOnArrival(quint32 connection, const QString& system) override;
    // A first answer without an error shows the connection served after every change of
    // its system heard so far: it is not outdated by them.
    void processAnswerOnArrival(quint32 connection, const QString& system) override;

    // Opens a new connection of the system (for its data points, or whole) held by the
    // model; false when the platform or the query builder refuses it.
    bool addConnectionToSystem(const AlarmsModel* model, const QString& system, const QStringList& dps);
    QString getQueryText(const QString& system, const QStringList& dps) const;
    // The model joins the answered whole-system connection of the system: its alarms
    // of the system become a copy of what another holder holds.
    bool copySystemAlarms(const QSharedPointer<AlarmsModel>& model, const QString& system) const;
    // Every model drops the alarms of the system (a final removal also drops the
    // system's connections).
    bool removeSystem(const QString& system, bool final);
    QString targetsToString() const;
    bool servesDataPointList() const override;
    QStringList servedDataPoints(const AlarmsModel* model, const QStringList& dpNames) const override;
    // A live connection of the whole system held by the model, which wants it whole: one
    // of its data points (for a list), one it holds for a list alone, or one that ended
    // serves the model only a part, or nothing.
    bool servesSystemWhole(const AlarmsModel* model, const QString& system) const override;
    // While the system is down, the model's wish of it is suspended as one given up then,
    // whatever the model held or wanted of it: the request at its return is a renewal.
    void awaitReturnOf(const AlarmsModel* model, const QString& system) override;

    // How often the source tries a renewal that failed again by itself, and the pause
    // before each try (3 times, 5000 ms; shorter in tests). For every live source.
    static void setRenewalRetries(int retries, int pauseMsec);
    // Whether a failed renewal waits for its next try, or the renewals of a change of the
    // systems wait for the screens to decide on it.
    bool isRenewalScheduled() const { return m_renewalTimer.isActive() || m_systemsChangePending; }

protected:
    // A model that is no target any more holds nothing: it leaves every connection, and
    // a connection that no model holds closes.
    void targetRemoved(const QSharedPointer<AlarmsModel>& model) override;

    // What a model asks of the source.
    struct Scope
    {
        // The model the scope is of: a model at the address of a gone one starts anew.
        QWeakPointer<AlarmsModel> m_model;
        // The systems it wants whole.
        QStringList m_systems;
        // Its data point list: the pure names by system.
        QMap<QString, QStringList> m_list;
        // Systems it gave up while they were lost or in their reconnection delay: its
        // ended connection of each stays, so that asking for the system again at its
        // return is that connection's renewal, tried again as every renewal is. Given up
        // for good once the system is up and the model has not asked for it again.
        QStringList m_suspended;
    };

    // The connections by key: the system's name for a whole-system connection, the
    // system's name and the data points for one made for data points.
    QMap<QString, Connection> m_connections;
    // What each model asks for.
    QMap<const AlarmsModel*, Scope> m_scopes;
    // Set while some model has a data point list.
    bool m_dpMode;

private:
    static QString keyOf(const QString& system, const QStringList& dps);
    static bool isHolder(const Connection& connection, const AlarmsModel* model);
    static void addHolder(Connection& connection, const QSharedPointer<AlarmsModel>& model);
    static void removeHolder(Connection& connection, const AlarmsModel* model);
    // The holders that are still targets of this source, newest target first.
    QVector<QSharedPointer<AlarmsModel>> liveHolders(const Connection& connection) const;
    // The key of the model's connection of the system; empty when it has none.
    QString connectionOf(const AlarmsModel* model, const QString& system) const;
    // The data points of the system that the model needs: empty when it wants the
    // system whole or needs nothing of it (needsSystem tells which).
    QStringList neededDps(const AlarmsModel* model, const QString& system, bool& needsSystem) const;
    // Whether the connection serves what the model needs of its system, unless it ended.
    static bool covers(const Connection& connection, const QStringList& dps);
    // Whether the connection ended, or its system was lost or came back since it was asked
    // for (its end may not have arrived yet).
    bool isOutdated(const Connection& connection) const;
    // How often the system was seen lost or connected again; 0 without the monitor.
    static quint32 systemChanges(const QString& system);
    // The key of the connection that serves the model what it needs of the system, when
    // its own does not: a connection to ask for, join or renew (its own when it ended).
    // Empty when its own serves.
    QString wantedConnection(const AlarmsModel* model, const QString& system) const;
    // This source as the registry holds it; null (logged) when it is not registered.
    QSharedPointer<AlarmSourceOnline> registeredSelf(const QString& system) const;
    // Asks the platform for the connection of the key for the model; it replaces an
    // ended connection of that key, whose holders stay holders. False, with nothing
    // changed, when it is refused.
    bool openConnection(const QSharedPointer<AlarmSourceOnline>& self, const AlarmsModel* model, const QString& key,
                        const QString& system, const QStringList& dps);
    // Makes the connection of the key ready to serve the model what it needs of the
    // system: asks for it when it is not open (opened tells), renews it when it ended or
    // no holder is left to copy from. One that ended while its system is down, or whose
    // failed renewal waits for the source's next try, is taken as it is and served by
    // that renewal. False when the platform refused it.
    bool readyConnection(const AlarmsModel* model, const QString& system, const QString& key, bool& opened);
    // Makes the connection of the key the model's connection of the system: it joins
    // it (a copy of another holder's alarms when it was answered) and leaves the one it
    // had. False when a renewal that joining needed was refused.
    bool takeConnection(const QSharedPointer<AlarmsModel>& model, const QString& system, const QString& key);
    // Serves the model what it needs of the system now: asks for, joins or renews the
    // connection it needs. False when the platform refused it; the model keeps its own.
    bool serveSystem(const QSharedPointer<AlarmsModel>& model, const QString& system);
    // The model leaves its connection of the system, if it needs nothing of it any more:
    // the model drops the system's alarms, and the connection closes when nobody holds it.
    void releaseIfUnneeded(const QSharedPointer<AlarmsModel>& model, const QString& system);
    // The model leaves the connection of the key; it closes when nobody holds it.
    void leaveConnection(const AlarmsModel* model, const QString& key);
    // Replaces the connection of the key by a new one for its holders (an answered one
    // without a holder to copy from, or one that ended), who count it served again. False
    // when it is refused: the connection stays as it was.
    bool renewConnection(const QString& key);
    // A connection of the system (whole, or of the data points) is served again to its
    // holders: each counts the system connected where it wants it whole, and its lists'
    // consumers hear of it.
    void tellRenewed(const QVector<QSharedPointer<AlarmsModel>>& holders, const QString& system,
                     const QStringList& dps) const;
    // The connection of the key ends: nothing more comes through it, its holders drop
    // its alarms and no longer count it served. Renewed soon while its system is up.
    void endConnection(const QString& key);
    // Renews every ended connection that a model still needs and whose system is up,
    // unless its renewals failed too often since the system last changed, or (unless the
    // pause is over: byTimer) one failed since then and waits for its next try; another
    // try of those that fail follows after the pause.
    void renewEndedConnections(bool byTimer);
    // A system changed, and every screen has decided on it: the wishes given up while a
    // system that is up now was down and not asked for again go for good, then ended
    // connections are renewed.
    void systemsChanged();
    // Renews the ended connection of the key now. A refusal counts as a failed renewal,
    // tried again after the pause while tries are left.
    bool renewOrRetry(const QString& key);
    // Whether a renewal of the connection failed since its system last changed and its
    // next try, the source's own, is still due.
    bool awaitsRetry(const Connection& connection) const;
    // Keeps the connection of the key for the holders as one that ended, which the source
    // renews once its system is up (after the pause while it is up now).
    void keepEnded(const QString& key, const Connection& connection, const QVector<QSharedPointer<AlarmsModel>>& holders);
    // Counts a failed renewal of the connection of the key; true while another try is due.
    bool countFailedRenewal(const QString& key);
    void scheduleRenewal();
    // Hears of the systems' changes from the system monitor, once it runs.
    void followSystemMonitor();
    // Releases the wishes given up while their system was down once the source heard the
    // end of a reconnection delay, before a request that comes after it.
    void takeInSystemsChange();
    // Gives up the wishes that models gave up while their system was down, for the
    // systems that are up now.
    void releaseSuspendedWishes();
    // Whether the system monitor shows the system connected, its reconnection delay over.
    static bool isSystemAvailable(const QString& system);
    // Whether the system monitor shows the system lost or in its reconnection delay: no
    // renewal is asked of the platform then, whoever asks.
    static bool isSystemDown(const QString& system);
    // Closes the platform connection and forgets the record: results still on their way
    // are dropped and its answer object is deleted.
    void closeAndForget(const QString& key);
    // Asks the platform to close the connection; logs a refusal.
    void closePlatformConnection(const Connection& connection);
    // The connection that the answer object of that number serves, unless it ended; end()
    // for none.
    QMap<QString, Connection>::iterator openConnectionOfNumber(quint32 number);
    void updateDpMode();
    // The scope of the model, a new one when it has none yet.
    Scope& scopeOf(const QSharedPointer<AlarmsModel>& model);
    // The scope of the model; null when it has none.
    const Scope* findScope(const AlarmsModel* model) const;
    // Whether the model wants the whole system (also when it has no scope).
    bool wantsWhole(const AlarmsModel* model, const QString& system) const;
    // Whether a connection of the system made for the data points (none: the whole
    // system) serves the model the system whole, so that it counts it connected: a whole
    // connection the model wants whole, not one it holds for a data point list alone (its
    // own request of the system refused, say).
    bool servesWhole(const AlarmsModel* model, const QString& system, const QStringList& dps) const;
    // The systems of the connections, ascending, each once.
    static QStringList systemsOf(const QMap<QString, Connection>& connections);

    // Between the two halves of a reconnection: every connection that was open, by key.
    QMap<QString, Connection> m_reconnecting;
    // The pause before the next try of failed renewals.
    QTimer m_renewalTimer;
    bool m_followsMonitor = false;
    // A change of the systems was heard; its renewals follow once the event loop runs.
    bool m_systemsChangePending = false;
    // The monitor's count of ended reconnection delays when the source last took in a change.
    quint32 m_delaysEndedSeen = 0;
    // Set while ended connections are renewed: a change heard meanwhile needs no other round.
    bool m_renewing = false;

    static int s_renewalRetries;
    static int s_renewalPauseMsec;
};

#endif // ALARMSOURCEONLINE_H
