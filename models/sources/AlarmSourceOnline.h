#ifndef ALARMSOURCEONLINE_H
#define ALARMSOURCEONLINE_H

#include "AlarmSourceProject.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWeakPointer>

// The live alarm source: one alert query connection per system, through which the
// platform sends the changed alerts of that system until the connection closes. One
// source serves every model whose configuration allows sharing: a model that asks for
// a system that is connected already gets a copy of the alarms another model holds, a
// connection closes only when no other model still asks for its system, and a changed
// query filter parameter closes and opens every connection again. Whole systems and a
// list of data points are not served at once; when the list ends, the systems that
// models hold or want come back through new connections. The source never filters.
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
        // The data points the connection was made for; empty for the whole system.
        QStringList m_dpNames;
        // The models that hold the system through this connection: those that asked
        // for it, and those that wanted it and were served by it since.
        QVector<QWeakPointer<AlarmsModel>> m_holders;
        // Its answers reported errors: every model dropped the system's alarms, and a
        // connection to a lost system delivers nothing more.
        bool m_ended = false;
        // Kept open for other models when one gave the system up, or a request was served
        // by it (copied from, or taken as it is): those models count on it instead of a
        // connection of their own.
        bool m_reliedOn = false;
        // An answer came through it: before that, every holder gets the first answer.
        bool m_answered = false;
        // Opened in place of a connection that ended or was asked for again: asked for
        // again before its first answer, it is not replaced once more.
        bool m_renewal = false;
    };

    AlarmSourceOnline(const AlarmSourceConfiguration& configuration, const QueryFilterParams& queryFilterParams);
    ~AlarmSourceOnline() override;

    bool connectToSystem(const AlarmsModel* model, const QString& system) override;
    bool connectToSystems(const AlarmsModel* model, const QStringList& systems) override;
    bool disconnectFromSystem(const AlarmsModel* model, const QString& system) override;
    // Closes the system's connection unless another model still asks for the system.
    bool disconnectFromSystem(const QSharedPointer<AlarmsModel>& model, const QString& system);
    QStringList getConnectedSystems() const override;
    // Serves the list in place of every connection. Every part is asked for first: a list
    // the platform refuses in part is not served at all, and everything stays as it was.
    // The list served already, asked for again by a model that holds it or by another
    // one, goes on for every model that holds it: only its parts that ended (their system
    // was lost) are asked for again, and a model that joins it takes a copy of what
    // another holds. An empty list leaves the model's list as disconnectFromDps does.
    bool connectToDps(const AlarmsModel* model, const QStringList& dps) override;
    // Ends the data point list of the model: closes every connection of the source,
    // whoever asked for it; then every system that a model held or wants comes back
    // through a new connection. The list of another model stays, and a list that
    // another model holds as well stays for that model.
    bool disconnectFromDps(const AlarmsModel* model) override;
    bool awaitsFirstAnswer(const AlarmsModel* model, const QString& system) const override;
    QString validateFilter(const SourceAndFilter& filter) const override;
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    const QStringList tryFilter(const SourceAndFilter& filter) override;
    void applyFilter(const SourceAndFilter& filter) override;
    SourceAndFilter getFilter() const override;
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& systems) override;
    void processNewAlarms(const QString& system, AlarmMap& alarms) override;
    void processRequestError(const QString& system) override;

    bool addConnectionToSystem(const AlarmsModel* model, const QString& system, const QStringList& dps);
    // Asks the platform for a connection of the system (for its data points, or whole)
    // that the model holds, without replacing the one open for the system: made holds
    // it. On a refusal nothing is asked and no system's open connection remains.
    bool requestConnection(const QSharedPointer<AlarmSourceOnline>& self, const AlarmsModel* model,
                           const QString& system, const QStringList& dps, Connection& made);
    QString getQueryText(const QString& system, const QStringList& dps) const;
    bool copySystemAlarms(const QSharedPointer<AlarmsModel>& model, const QString& system) const;
    bool removeSystem(const QString& system, bool final);
    QString targetsToString() const;
    bool servesDataPointList() const override;

protected:
    // A model that is no target any more holds nothing: a list that no target holds
    // ends, and a connection that no target holds closes, unless a target wants its
    // whole system and its first answer is still to come (that answer serves it).
    void targetRemoved(const QSharedPointer<AlarmsModel>& model) override;

    QMap<QString, Connection> m_connections;
    // Set while the connections serve a list of data points rather than whole systems.
    bool m_dpMode;

private:
    // Whether the model holds the system through the connection.
    static bool isHolder(const Connection& connection, const AlarmsModel* model);
    static void addHolder(Connection& connection, const QSharedPointer<AlarmsModel>& model);
    // Makes the models among holders that are still targets of this source holders of
    // the connection (a connection that replaces theirs).
    void addRemainingHolders(Connection& connection, const QVector<QWeakPointer<AlarmsModel>>& holders) const;
    // The first of the models that is still a target of this source; null when none is.
    QSharedPointer<AlarmsModel> firstRemainingHolder(const QVector<QWeakPointer<AlarmsModel>>& holders) const;
    static void removeHolder(Connection& connection, const AlarmsModel* model);
    // This source as the registry holds it; null (logged) when it is not registered.
    QSharedPointer<AlarmSourceOnline> registeredSelf(const QString& system) const;
    // Closes the parts of a data point list that were asked for but are not served, and
    // makes the connections they were to replace the open ones again.
    void withdrawParts(const QMap<QString, Connection>& parts, const QMap<QString, quint32>& replaced);
    // The model joins the list the source serves (see connectToDps); false when a part
    // that had to be asked for again was refused, which ends the list.
    bool joinList(const QSharedPointer<AlarmsModel>& model, const QMap<QString, QStringList>& bySystem);
    // Whether a target other than the model holds a part of the data point list.
    bool isListHeldByOthers(const AlarmsModel* model) const;
    // The model leaves a list that other models hold: its parts and their alarms go.
    void releaseList(const AlarmsModel* model);
    // Whether the model holds a connection made for the data point list.
    bool holdsListPart(const AlarmsModel* model) const;
    // In data point mode: whether the list is held by another model and the model holds
    // no part of it, so that the model's requests to give up leave it as it is.
    bool keepsListFor(const AlarmsModel* model) const;
    // Whether a target holds a part of the data point list.
    bool isListHeld() const;
    // Whether the system's answers go to the model: it holds the system, or it wants
    // the whole system and the answer is the connection's first, which holds the state
    // (it becomes a holder).
    bool servesTarget(const QSharedPointer<AlarmsModel>& model, const QString& system, bool firstAnswer);
    // The other model that holds the system through its open connection and counts it
    // as connected, whose alarms a copy takes; null when there is none.
    QSharedPointer<AlarmsModel> findDonor(const QSharedPointer<AlarmsModel>& model, const QString& system) const;
    // Replaces the connection of the system (ended, or answered with no model holding
    // its alarms) by a new one for the model, for the same data points; its holders
    // stay holders. When the new one is refused, every model drops the system.
    bool renewConnection(const QSharedPointer<AlarmsModel>& model, const QString& system);
    // Closes the system's connection, if there is one, and every model drops the system
    // (removeSystem's result).
    bool closeSystem(const QString& system);
    // Serves the model's request for the whole system while the source serves whole
    // systems: a new connection, a renewed one, or a copy from another model.
    bool connectWholeSystem(const QSharedPointer<AlarmsModel>& model, const QString& system);
    // Closes every connection. With restore the holders of the whole-system connections
    // keep their systems (their alarms go until the new answers), and the result holds
    // them by system; otherwise every model drops every system. The models that held the
    // data point list are told that it ended.
    QMap<QString, QVector<QWeakPointer<AlarmsModel>>> closeAllConnections(bool restore);
    // Opens a whole-system connection for each system of held that has none, and for
    // each system a model wants, with its former holders and the models that want it
    // as holders. A refused one leaves no model counting its system as connected.
    void restoreSystems(const QMap<QString, QVector<QWeakPointer<AlarmsModel>>>& held);
    // Whether the source serves the list of data points grouped by system, to any model
    // that still holds a part of it.
    bool servesList(const QMap<QString, QStringList>& bySystem) const;
    // Closes and forgets the open connection of the system, if there is one; its models
    // drop the system's alarms and are returned, to hold the connection that replaces it.
    QVector<QWeakPointer<AlarmsModel>> replaceConnection(const QString& system);
    // Asks the platform to close the connection; logs a refusal.
    void closePlatformConnection(const Connection& connection);
    // Forgets the connection of the system: its results still on their way are
    // dropped and its answer object is deleted.
    void forgetConnection(const QString& system);

    // Between the two halves of a reconnection: the data points of the connections
    // that were made for data points, by system.
    QMap<QString, QStringList> m_reconnectDps;
    // Between the two halves of a reconnection: the holders of each connection.
    QMap<QString, QVector<QWeakPointer<AlarmsModel>>> m_reconnectHolders;
};

#endif // ALARMSOURCEONLINE_H
