#ifndef SCOPELEDGER_H
#define SCOPELEDGER_H

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What each view of the shared-source rig is to show and claim, kept from what the view
// was asked, the platform's facts (the requests it refused, the systems it lost, which of
// its notices were delivered) and the refusals armed, by the rules the live source and
// the alarm model promise; never from what a view, a model or a source says of itself,
// nor from what the platform accepted:
// - a view shows its scope: the data points of its list, or else the systems it asked
//   for (one refused included: the view keeps wanting it) that its model wants whole and
//   is served whole: what the model holds of a system for a list alone is not shown on
//   the rules;
// - a model holds what its connections serve: per system one connection, of the whole
//   system (asked for whole with success by a view of it, and kept while its views' lists
//   need the system) or of the data points its views' lists name there; models of one
//   source whose connections of a system serve the same share one;
// - a request serves what it needs until the system is lost: then the system's
//   connections end, and nothing counts the system as connected; nothing that ended is
//   asked of the platform while its system is down (the monitor heard of the loss) or
//   while a refused try waits for the source's next one: such a request fails;
// - once a system is up the source renews every ended connection that a model still
//   needs, each at most 1 + renewal retries times since the system last changed or the
//   connection last answered: a renewal that the refusals armed cannot all refuse is
//   served, one that they refuse every time stays ended until a request needs it, and one
//   where the order of the tries decides is left open (served whole or not at all);
// - a refused request of a new wish changes nothing; one of a wish the model held keeps
//   the wish, and its connection ended for the source to renew;
// - a wish given up while its system is down is kept, suspended, with the model's ended
//   connection of the system (if any) until the source hears the system is up: asked for
//   again before then, it is the wish held; else it is given up for good.
// Systems and data points are numbered as the rig numbers them (Sys is system 1).
class ScopeLedger
{
public:
    // A data point: its system and its name without the system ("pump", "pump2").
    using DataPoint = QPair<int, QString>;
    // What a connection serves of its system: the names of its data points, sorted; none
    // for the whole system.
    struct Key
    {
        int system = 0;
        QStringList dps;
        bool operator==(const Key& other) const { return system == other.system && dps == other.dps; }
    };
    // What the platform refused while a request was served, and the platform's delivery
    // queue: the number of the last delivery queued before the request and after it (an
    // answer to the request is numbered between), and whether answers were held back (an
    // answer to the request then comes once they are released).
    struct Answers
    {
        QList<Key> refused;
        quint64 queuedBefore = 0;
        quint64 lastQueued = 0;
        bool held = false;
    };
    // Whether something is to be so; Either where the rules leave it open.
    enum class Claim
    {
        No,
        Yes,
        Either
    };

    // Every model on its source (its index), every view on its model; nothing asked yet.
    // A source tries a failed renewal again that many times.
    void reset(const QList<int>& sourceOfModel, const QList<int>& modelOfView, int renewalRetries);

    // The requests of a view, each with the platform's answers. A request that answers
    // whether it succeeded returns the result it is to give; where the rules leave that
    // open (a refused try whose next one may have run), what follows is what the result
    // given says (Either: not known yet, taken as failed).
    Claim askSystem(int view, int system, const Answers& answers, Claim given);
    void giveUpSystem(int view, int system);
    // An empty list leaves the view's list.
    Claim askList(int view, const QList<DataPoint>& list, const Answers& answers, Claim given);
    void leaveList(int view);
    // The view leaves its model (for the value archive, or closed); alone on it, the model
    // goes, and the view's model is a new one from then on.
    void leaveModel(int view);
    // Back to live alarms: a view that was on a list is on none and wants nothing; any
    // other asks for the systems it wants.
    void returnToModel(int view, const Answers& answers);
    // A closed view's successor, which wants nothing.
    void replaceView(int view);
    // New query filter parameters: every connection of the source is opened again.
    void renew(int source, const Answers& answers);
    // The platform loses the system, or has it back; its notice of the change is the
    // delivery of that number (the monitor hears of it once it is delivered). The errors
    // that end the lost system's connections come first, after the delivery numbered from.
    void lose(int system, quint64 from, quint64 notice);
    void back(int system, quint64 notice);
    // Every delivery up to that number has reached its receiver; with all, every answer
    // held back too.
    void delivered(quint64 lastDelivery, bool all);
    // The answers held back were queued, numbered after from and up to to.
    void released(quint64 from, quint64 to);
    // The event loop is to run, with that many refusals armed: the sources handle the
    // changes of the systems they heard of first (suspended wishes of systems up are given
    // up, and what ended is renewed while the monitor shows its system up, also one that the
    // platform lost again meanwhile), and a refused try's next one may run.
    void eventsProcessed(int refusalsLeft = 0);
    // The sources tried every renewal they meant to (no try and no change of the systems
    // waits), with the refusals still armed when they began and the requests that pass
    // before them; answered: the first answers have arrived.
    void settle(int refusalsLeft, int requestsBefore, bool answered);
    // The view shows one row per pair: a came half whose alert went is hidden.
    void setPairs(int view, bool pairs) { m_views[view].pairs = pairs; }

    bool isLost(int system) const { return m_lost.contains(system); }
    bool pairs(int view) const { return m_views.at(view).pairs; }
    // Whether an active alarm of the data point is a row of the view, or held by the
    // model; Either where the connection that would serve it is left open (then the view
    // or model holds all or nothing of what that connection serves).
    Claim shows(int view, const DataPoint& dp) const;
    Claim holds(int model, const DataPoint& dp) const;
    bool isOnList(int view) const { return m_views.at(view).onList; }
    // The view's list, sorted.
    QList<DataPoint> list(int view) const;
    // The systems the view wants, ascending.
    QList<int> wanted(int view) const;
    Claim modelCountsConnected(int model, int system) const;
    // A view on no list counts what its model counts of the systems it wants.
    Claim viewCountsConnected(int view, int system) const;
    // The connections the platform is to hold for every source: at least, and at most.
    QPair<int, int> connectionCount() const;
    // "Sys2 [pump2] ended" of every connection of the model, for fault reports.
    QString describe(int model) const;

private:
    enum class Retry
    {
        // No refused try waits for the next.
        None,
        // The next try has not run: no event was processed since the refusal.
        Due,
        // The next try may have run.
        Open
    };
    struct Connection
    {
        QStringList dps;
        Claim live = Claim::Yes;
        // The platform holds it (an ended one until its owner closes it); Either after a
        // renewal left open.
        Claim open = Claim::Yes;
        // At most, and at least, this many tries failed since the system last changed or
        // the connection last answered (an answer may have come unseen between quiet points).
        int failures = 0;
        int failuresMin = 0;
        Retry retry = Retry::None;
        // Opened once the loss of its system was heard: the source counts it served until
        // its end (an error answer) arrives, a delivery numbered after endFrom and up to
        // endNotice (0: it has arrived), or once held answers are released.
        quint64 endFrom = 0;
        quint64 endNotice = 0;
        bool endHeld = false;
    };
    struct Model
    {
        int source = 0;
        // The systems wanted whole: asked for whole with success, or held after a refusal.
        QSet<int> whole;
        // The systems a view asked it for, whatever the answer, not given up since.
        QSet<int> asked;
        // The systems given up while they were down, kept with their ended connections.
        QSet<int> suspended;
        QMap<int, Connection> connections;
    };
    struct View
    {
        int model = 0;
        // False while the view is away from its model (in the value archive).
        bool present = true;
        bool onList = false;
        QSet<DataPoint> list;
        QSet<int> wanted;
        bool pairs = false;
    };
    // What a model's need of a system asks of the platform.
    enum class Ask
    {
        // Its own live connection serves it, or it joins another model's.
        Nothing,
        // A new connection, or the renewal of the ended one of its key.
        Platform,
        // Not asked: nothing is asked of a system that is down, and what ended is not asked
        // for while a refused try waits for its next one. The model takes the connection
        // as it is, ended (a new one of a system that is down too), and the source's
        // renewal serves it: the request answers true.
        Withheld,
        // A refused try waited for its next one, which may have run since; or the end of
        // a connection opened while its system was down may have arrived, and the system
        // is up again (renewed then).
        Open
    };
    // The outcome of serving a need.
    enum class Outcome
    {
        Served,
        Failed,
        Open
    };

    static bool covers(const Connection& connection, const QStringList& dps);
    bool aloneOnModel(int view) const;
    // Whether the system's loss has been heard: nothing ended is renewed then.
    bool isDown(int system) const;
    // The data points of the system that the lists of the model's present views name, sorted.
    QStringList listed(int model, int system) const;
    // The systems of those lists.
    QSet<int> listedSystems(int model) const;
    // What the model needs of the system: false for nothing, else the data points (none
    // for the whole system).
    bool needs(int model, int system, QStringList& dps) const;
    // Whether a present view of the model on no list wants the system.
    bool wantedWhole(int model, int system) const;
    // Every model's connection of the source with that key (the copies of one connection).
    QList<Connection*> shared(int source, const Key& key);
    // What the model's need of the system asks of the platform, and for which key.
    Ask plan(int model, int system, Key& key) const;
    // Serves the model's need of the system: its own connection, one it joins, a new one
    // or a renewal for every holder; Failed (nothing changed but the failed try) when it
    // was refused or withheld; Open where a refused try's next one may have run (served
    // when the result given says so).
    Outcome serve(int model, int system, const Answers& answers, Claim given);
    // A try of the key refused: every copy counts it, and waits for the source's next try.
    void countRefusal(int source, const Key& key);
    // The copies of the key are served again, by a try the platform accepted.
    void markServed(int source, const Key& key, const Answers& answers);
    // Every connection of the model that it no longer needs closes; a suspended one only
    // among the systems named.
    void releaseUnneeded(int model, const QSet<int>& releasingSuspended = QSet<int>());
    // The model gives up the systems it held whole that no present view on no list wants.
    void giveUpUnwanted(int model, const QSet<int>& systems);
    // The model wants the system whole again (a view asks for it, or comes back wanting
    // it): Served, Failed or Open; failed, a new wish goes and a held one stays.
    Outcome wantWhole(int model, int system, const Answers& answers, Claim given);

    QVector<Model> m_models;
    QVector<View> m_views;
    // The systems the platform has lost.
    QSet<int> m_lost;
    // The systems whose loss the monitor heard of, and not yet of their return.
    QSet<int> m_down;
    // The notices of losses and returns not delivered yet, in the order they were queued.
    struct Notice
    {
        quint64 from;
        quint64 number;
        int system;
        bool lost;
    };
    // Whether the errors of the system's loss may have arrived while its notice has not:
    // the source knows its connections ended (some perhaps waiting for a try again) and
    // the monitor does not know the system is down.
    bool lossHalfHeard(int system) const;
    QList<Notice> m_notices;
    // The highest number delivered so far.
    quint64 m_lastDelivery = 0;
    // A notice of a change was delivered that the sources have not handled yet.
    bool m_changePending = false;
    int m_retries = 0;
};

#endif // SCOPELEDGER_H
