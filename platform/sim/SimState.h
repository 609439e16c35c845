#ifndef SIMSTATE_H
#define SIMSTATE_H

#include "DpIdentList.h"
#include "ErrClass.h"
#include "ManagerIdentifier.h"
#include "SimAlert.h"
#include "SimAlertQuery.h"
#include "Variable.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>
#include <tuple>

class DpHLGroup;
class DynVar;
class DpMsgAnswer;
class HotLinkWaitForAnswer;
class QTimer;
class WaitForAnswer;

// The state of the simulated platform behind the manager API: systems, types, data
// points with their values, subscriptions, the queue of answers and the faults asked
// for by tests. All state is guarded by one mutex, which is never held while an
// answer object is called back.
class SimState
{
public:
    static SimState& instance();

    // Identification; callable from any thread.
    bool parseName(const QString& name, DpIdentifier& dpId);
    bool nameOf(const DpIdentifier& dpId, QString& name);
    QList<QPair<SystemNumType, QString>> allSystems();
    bool systemName(SystemNumType system, QString& name);
    bool systemNumber(const QString& name, SystemNumType& system);
    bool dpName(SystemNumType system, unsigned int dp, QString& name);
    bool dpTypeOf(const DpIdentifier& dpId, DpTypeId& type);
    bool typeName(DpTypeId type, QString& name);
    bool typeNumber(const QString& name, DpTypeId& type);
    // The number of an element of a type; a leading "." of the path is ignored.
    bool elementNumber(DpTypeId type, const QString& path, int& element);
    // The data points of the own system of a type whose names match the wildcard
    // pattern ("*" any run, "?" any one character), in the order of their numbers.
    QList<DpIdentifier> dpsOfType(const QString& pattern, DpTypeId type);
    bool alias(const DpIdentifier& dpId, QString& text);
    bool comment(const DpIdentifier& dpId, QString& text);
    bool elementExists(const DpIdentifier& dpId);
    SystemNumType ownSystem();

    // Requests.
    bool requestGet(const DpIdentList& ids, const ManagerIdentifier& target, WaitForAnswer* answer, bool owned);
    bool requestConnect(const DpIdentList& ids, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer,
                        bool owned);
    bool requestDisconnect(const DpIdentList& ids, const ManagerIdentifier& target, HotLinkWaitForAnswer* answer);
    // Alert queries: a first answer with the current result when wantAnswer is set,
    // then one group per change of an alert the query selects.
    bool requestQueryConnect(const QString& query, unsigned int& connectionId, bool wantAnswer,
                             const ManagerIdentifier& target, WaitForAnswer* answer, bool owned);
    bool requestQueryDisconnect(unsigned int connectionId, const ManagerIdentifier& target, WaitForAnswer* answer);
    // A value-archive alert query: one answer with the query's result over the alert history.
    bool requestQuery(const QString& query, const ManagerIdentifier& target, WaitForAnswer* answer, bool owned);
    void forget(WaitForAnswer* answer);
    // Queues a call that is made on the GUI thread in turn with the answers (held
    // back and dropped like them); the stand-in's CTRL interpreter completes its
    // function calls this way.
    void queueCall(std::function<void()> call);
    void dispatch(int maxMsec);
    // Delivers every queued answer that is due, one at a time; returns how many.
    int deliverDue();
    void recordError(const ErrClass& error);

    // Control.
    void reset();
    bool addSystem(SystemNumType number, const QString& name, bool own);
    DpTypeId addType(const QString& name, const QList<QPair<QString, VariableType>>& elements);
    unsigned int addDp(const QString& name, const QString& typeName, SystemNumType system);
    bool removeDp(const QString& name);
    bool elementType(const QString& dpeName, VariableType& type);
    // Takes over value.
    bool setValue(const QString& dpeName, Variable* value);
    // A copy of the element's value (the caller owns it); null when there is none.
    Variable* valueCopy(const QString& dpeName);
    bool setComment(const QString& dpeName, const QString& text);
    bool setAlias(const QString& dpeName, const QString& text);
    bool setMarker(const QString& dpeName, int marker);
    bool setFormat(const QString& dpeName, const QString& format);
    bool setUnit(const QString& dpeName, const QString& unit);
    bool format(const DpIdentifier& dpId, QString& text);
    bool unit(const DpIdentifier& dpId, QString& text);
    // The alert store.
    bool setAlerts(const QList<SimAlert>& alerts);
    bool removeAlert(const QString& dpe, const QDateTime& time, int index);
    QList<SimAlert> alerts();
    // The alert history: stores alerts there only.
    bool archiveAlerts(const QList<SimAlert>& alerts);
    QList<SimAlert> alertHistory();
    bool failQueryConnections(const QString& systemName, const ErrClass& error);
    // A system whose connection breaks or comes back (see sim::disconnectSystem).
    bool setSystemReachable(SystemNumType system, bool reachable, const ErrClass& error);
    QStringList queryTexts();
    QStringList refusedQueryTexts();
    int queryConnectionCount();
    QStringList openQueryConnectionTexts();
    void setAnswerDelay(int msec);
    // Value-archive answers in blocks of at most this many rows; 0: one answer.
    void setArchiveBlockRows(int rows);
    void refuseRequests(int count, int after);
    void refuseQueryConnections(int count, int after);
    int refusalsLeft();
    int requestsBeforeRefusals();
    quint64 lastQueuedDelivery();
    quint64 lastDelivery();
    void holdAnswers(bool hold);
    int releaseHeldAnswers();
    bool releaseHeldAnswer(int index);
    void dropAnswers(bool drop);
    void failNextAnswer(const ErrClass& error, bool errorOnly = false);
    QList<ErrClass> recordedErrors();
    void clearRecordedErrors();
    int requestCount();
    QList<QStringList> readRequests();
    int pendingCount();
    int heldCount();
    int subscriptionCount();
    int ownedCount();

private:
    struct ElementDef
    {
        int number;
        QString path;
        VariableType type;
    };
    struct DpType
    {
        DpTypeId number;
        QString name;
        QVector<ElementDef> elements;
    };
    struct ElementState
    {
        std::shared_ptr<Variable> value;
        QString comment;
        QString alias;
        QString format;
        QString unit;
        int marker = 0;
    };
    struct Dp
    {
        QString name;
        DpTypeId type;
        QMap<int, ElementState> elements;
    };
    struct System
    {
        QString name;
        QMap<unsigned int, Dp> dps;
        QHash<QString, unsigned int> dpNumbers;
        unsigned int nextDp = 1;
    };
    struct Subscription
    {
        HotLinkWaitForAnswer* target;
        DpIdentifier dpId;
        // The dpConnect call that made it: a change reports every element of that call.
        unsigned int connection;
    };
    struct Delivery
    {
        WaitForAnswer* target = nullptr;
        // Set instead of a target for a queued call.
        std::function<void()> call;
        std::shared_ptr<DpMsgAnswer> answer;
        std::shared_ptr<DpHLGroup> group;
        bool deleteAfter = false;
        qint64 due = 0;
        // Its number, given as it is queued.
        quint64 number = 0;
    };
    struct StoredAlert
    {
        // The alert handling config of the element.
        DpIdentifier config;
        QDateTime time;
        int index = 0;
        QVariantMap attributes;
        // The "_alert_color" of the acknowledged half; empty: none of its own.
        QString acknowledgedColor;
    };
    // Alerts in the order of their time, then element and index.
    typedef std::tuple<qint64, SystemNumType, unsigned int, unsigned int, int> AlertKey;
    struct QueryConnection
    {
        unsigned int id;
        WaitForAnswer* target;
        // The target when it can take change groups, else null.
        HotLinkWaitForAnswer* hotLink;
        SimAlertQuery query;
        // The system of a query with a named REMOTE system.
        SystemNumType system;
        // Ended by the loss of its system: it delivers nothing more until it is closed.
        bool ended;
    };
    struct Delivering
    {
        WaitForAnswer* target;
        bool destroyed;
        bool deleteRequested;
    };

    SimState();

    qint64 now() const { return m_clock.elapsed(); }
    const System* findSystem(SystemNumType number) const;
    const DpType* findType(DpTypeId number) const;
    const Dp* findDp(const DpIdentifier& dpId) const;
    Dp* findDp(const DpIdentifier& dpId);
    ElementState* findElement(const DpIdentifier& dpId, bool dpRootForZero);
    bool parseNameLocked(const QString& name, DpIdentifier& dpId) const;
    bool nameOfLocked(const DpIdentifier& dpId, QString& name) const;
    bool resolveAlert(const SimAlert& alert, StoredAlert& stored) const;
    static AlertKey keyOf(const StoredAlert& alert);
    // Stores the alerts in the store, merging their attributes into those of an alert
    // stored before; the keys of the alerts.
    static QList<AlertKey> storeAlerts(QMap<AlertKey, StoredAlert>& store, const QList<StoredAlert>& alerts);
    bool resolveAlerts(const QList<SimAlert>& alerts, QList<StoredAlert>& resolved) const;
    bool queryCovers(const QueryConnection& connection, SystemNumType system) const;
    // Reads a query and finds its REMOTE system; false when it cannot be read or the
    // system is unknown.
    bool readQuery(const QString& text, QueryConnection& connection) const;
    // The result table of a query for the alerts of the keys in the store that it
    // selects; rowCount tells how many it selected. The caller owns the table.
    DynVar* alertTable(const QueryConnection& connection, const QMap<AlertKey, StoredAlert>& store,
                       const QList<AlertKey>& keys, int& rowCount) const;
    // The rows of that table, in the query's order.
    QList<SimAlertQuery::Row> alertRows(const QueryConnection& connection, const QMap<AlertKey, StoredAlert>& store,
                                        const QList<AlertKey>& keys) const;
    // A new answer holding the table, with the error of failNextAnswer, if any; or,
    // for a query of an unreachable system, a group carrying the error of its loss.
    DpMsgAnswer* queryAnswer(const QueryConnection& connection, const QMap<AlertKey, StoredAlert>& store);
    QList<SimAlert> listAlerts(const QMap<AlertKey, StoredAlert>& store) const;
    // Sends a change group carrying the error to every running alert query connection
    // that covers the system; with end, the connections to it by name end.
    bool sendConnectionError(SystemNumType system, const ErrClass& error, bool end);
    bool isKnownElement(const DpIdentifier& dpId) const;
    bool readElement(const DpIdentifier& dpId, const std::function<void(const ElementState&)>& read);
    bool changeElement(const QString& dpeName, const std::function<void(ElementState&)>& change);
    // Queues one change group, filled by fill, for each connection (dpConnect call) with a
    // subscription to an element that touches accepts; true when any was queued. The
    // mutex is held.
    bool queueConnectionGroups(const std::function<bool(const DpIdentifier&)>& touches,
                               const std::function<void(DpHLGroup&, const Subscription&)>& fill);
    DpMsgAnswer* buildAnswer(const DpIdentList& ids);
    // Adds the group with the error that failNextAnswer asked for, if any.
    void appendNextAnswerError(DpMsgAnswer& answer);
    void queueAnswer(Delivery delivery);
    void queue(Delivery delivery);
    void notifyQueued();
    void scheduleTimer();
    bool takeAskedRefusal();
    bool takeRefusal(const ManagerIdentifier& target, const WaitForAnswer* answer);
    // An answer object the platform owns that has nothing left to answer: true when
    // the caller deletes it after unlocking (not while it is being called back).
    bool takeOwnedForDeletion(WaitForAnswer* answer);
    // Drops every queued and held delivery to the answer object.
    void dropQueued(WaitForAnswer* answer);

    QMutex m_mutex;
    QWaitCondition m_queued;
    QElapsedTimer m_clock;
    QPointer<QTimer> m_timer;

    QMap<SystemNumType, System> m_systems;
    SystemNumType m_ownSystem = 0;
    QMap<DpTypeId, DpType> m_types;
    DpTypeId m_nextType = 1;

    QList<Subscription> m_subscriptions;
    QMap<AlertKey, StoredAlert> m_alerts;
    QMap<AlertKey, StoredAlert> m_history;
    // Systems whose connection broke, with the error their queries get.
    QMap<SystemNumType, ErrClass> m_unreachable;
    QList<QueryConnection> m_queryConnections;
    unsigned int m_nextQueryConnection = 1;
    unsigned int m_nextSubscription = 1;
    QStringList m_queryTexts;
    QStringList m_refusedQueryTexts;
    std::deque<Delivery> m_queue;
    QList<Delivery> m_held;
    QSet<WaitForAnswer*> m_owned;
    QVector<Delivering> m_delivering;

    int m_answerDelay = 0;
    int m_archiveBlockRows = 0;
    int m_refusals = 0;
    // Requests that still pass before the refusals begin.
    int m_refusalsAfter = 0;
    // The same for live alert query connections alone.
    int m_queryRefusals = 0;
    int m_queryRefusalsAfter = 0;
    // The number of the last delivery queued, and the highest whose receiver was called.
    quint64 m_lastQueued = 0;
    quint64 m_lastDelivered = 0;
    bool m_hold = false;
    bool m_drop = false;
    std::unique_ptr<ErrClass> m_nextAnswerError;
    // The next answer holds only its error group.
    bool m_nextAnswerErrorOnly = false;
    QList<ErrClass> m_errors;
    int m_requestCount = 0;
    QList<QStringList> m_readRequests;
};

#endif // SIMSTATE_H
