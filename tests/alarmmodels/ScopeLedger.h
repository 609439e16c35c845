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
// was asked and from the platform's facts (the requests it accepted or refused, the
// systems it lost), by the rules the live source and the alarm model promise; never from
// what a view, a model or a source says of itself:
// - a view shows its scope: the data points of its list, or else the systems it asked
//   for (one refused included: the view keeps wanting it) that its model is served
//   whole: what the model holds of a system for a list is not shown on the rules;
// - a model holds what its connections serve: per system one connection, of the whole
//   system (asked for whole with success by a view of it, and kept while its views' lists
//   need the system) or of the data points its views' lists name there; models of one
//   source whose connections of a system serve the same share one;
// - a request serves what it needs until the system is lost: then the system's
//   connections end, and nothing counts the system as connected; the source renews an
//   ended connection as it was, for every model that shares it, once its system is back
//   (or at once while it is up), and so does a request that needs it;
// - a refused request changes nothing: it serves nothing new and leaves every scope as
//   it was; a renewal the platform accepted on its way stands, and one it refused leaves
//   the connection ended.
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
    // The connections the platform accepted and refused while a request was served.
    struct Answers
    {
        QList<Key> accepted;
        QList<Key> refused;
    };
    // Whether a party is to count a system as connected; Either where the rules leave it
    // open (an ended connection).
    enum class Claim
    {
        No,
        Yes,
        Either
    };

    // Every model on its source (its index), every view on its model; nothing asked yet.
    void reset(const QList<int>& sourceOfModel, const QList<int>& modelOfView);

    // The requests of a view, each with the platform's answers; a request that answers
    // whether it succeeded gives the result it is to give.
    bool askSystem(int view, int system, const Answers& answers);
    void giveUpSystem(int view, int system);
    // An empty list leaves the view's list.
    bool askList(int view, const QList<DataPoint>& list, const Answers& answers);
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
    void lose(int system);
    void back(int system);
    // Connections the sources renewed by themselves: an ended connection whose system is
    // up is served again once the platform accepted its renewal.
    void renewed(const Answers& answers);
    // The view shows one row per pair: a came half whose alert went is hidden.
    void setPairs(int view, bool pairs) { m_views[view].pairs = pairs; }

    bool isLost(int system) const { return m_lost.contains(system); }
    bool pairs(int view) const { return m_views.at(view).pairs; }
    // Whether an active alarm of the data point is a row of the view, or held by the model.
    bool shows(int view, const DataPoint& dp) const;
    bool holds(int model, const DataPoint& dp) const;
    // Whether the model's connection of the system serves the whole system (live or not).
    bool servedWhole(int model, int system) const;
    bool isOnList(int view) const { return m_views.at(view).onList; }
    // The view's list, sorted.
    QList<DataPoint> list(int view) const;
    // The systems the view wants, ascending.
    QList<int> wanted(int view) const;
    Claim modelCountsConnected(int model, int system) const;
    // A view on no list counts what its model counts of the systems it wants.
    Claim viewCountsConnected(int view, int system) const;
    // The connections the platform is to hold for every source.
    int connectionCount() const;
    // "Sys2 [pump2] ended" of every connection of the model, for fault reports.
    QString describe(int model) const;

private:
    struct Connection
    {
        QStringList dps;
        bool ended = false;
        // The platform holds it (an ended one until its owner closes it); a reopening it
        // refused left none.
        bool open = true;
    };
    struct Model
    {
        int source = 0;
        // The systems asked for whole with success and not given up since.
        QSet<int> whole;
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

    static bool covers(const Connection& connection, const QStringList& dps);
    bool aloneOnModel(int view) const;
    // The data points of the system that the lists of the model's present views name, sorted.
    QStringList listed(int model, int system) const;
    // The systems of those lists.
    QSet<int> listedSystems(int model) const;
    // What the model needs of the system: false for nothing, else the data points (none
    // for the whole system).
    bool needs(int model, int system, QStringList& dps) const;
    // Whether a present view of the model other than except, on no list, wants the system.
    bool wantedWhole(int model, int system, int except) const;
    // The connection the model's need of the system asks of the platform (a new one, or
    // its own renewed); false when it asks nothing: the model's own connection serves
    // it, or another model's that it joins.
    bool asksPlatform(int model, int system, Key& key) const;
    // Serves the model's need of the system: its own connection, one it joins, a new one
    // or a renewal for every holder; false (nothing changed) when the platform refused it.
    bool serve(int model, int system, const Answers& answers);
    // The renewals the platform accepted for a request that was refused in the end.
    void keepAcceptedRenewals(int source, const Answers& answers);
    // Every connection of the model that it no longer needs closes.
    void releaseUnneeded(int model);
    // The model gives up the systems it held whole that no present view on no list wants.
    void giveUpUnwanted(int model, const QSet<int>& systems);

    QVector<Model> m_models;
    QVector<View> m_views;
    QSet<int> m_lost;
};

#endif // SCOPELEDGER_H
