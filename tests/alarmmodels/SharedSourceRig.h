#ifndef SHAREDSOURCERIG_H
#define SHAREDSOURCERIG_H

#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "GroupingTestSupport.h"
#include "ModelCheck.h"
#include "ScopeLedger.h"

#include <QAbstractItemModelTester>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class LogCapture;

// Alarm models of different update periods sharing one live source (or two), each
// shown by views, over the simulated systems Sys (the own one), Sys2, Sys3 and Sys4.
// System n holds the data points pump<n> and valve<n> ("pump" and "valve" in Sys) of a
// type with the elements a, b and c.
// The views are asked through the rig, which keeps a ScopeLedger of what each was asked
// and of the platform's facts (the requests it refused, the systems it lost, the notices
// it delivered, the refusals armed): what
// every view and model is to show and claim follows from that alone, and is compared
// with the platform's alert store. A view may be grouped or not, show one row per pair,
// show a data point list, or go to the value archive and back.
class SharedSourceRig
{
public:
    struct ViewSetup
    {
        int model = 0;
        // Grouped by priority: the view's rows are groups, its inner proxy filters.
        bool grouped = false;
    };

    // A request made from a signal handler, as a panel that answers a signal with a
    // request of its own makes it.
    struct HandlerRequest
    {
        bool made = false;
        bool result = false;
        // What checkClaims found when the handler began: a source, model or view that
        // is not settled yet.
        QStringList claimsOnEntry;
    };

    explicit SharedSourceRig(LogCapture& log);
    ~SharedSourceRig();

    // Builds the plant on a reset platform, then one model per update period and the
    // views on them, each view (and with testModels each model) checked by a model
    // tester that reports as given; false with the reason when anything fails. The
    // models from secondSourceFrom on share a second live source.
    bool build(const QList<int>& blockingTimes, const QList<ViewSetup>& views, QString& error,
               QAbstractItemModelTester::FailureReportingMode reporting =
                   ModelCheck::reporting(),
               bool testModels = true, int secondSourceFrom = -1);
    // Releases the views, the models and the sources.
    void tearDown();

    static int systemCount() { return 4; }
    static QString systemName(int system);
    // The system's number of its name; 0 for none.
    static int systemNumber(const QString& name);
    // The system's data point (0 pump, 1 valve) as a data point list names it: "pump"
    // in the own system, "Sys2:pump2" in another.
    static QString dataPoint(int system, int dataPoint = 0);
    // The element of the system's data point as the platform names it.
    static QString element(int system, const QString& name, int dataPoint = 0);
    // A data point of a list as the ledger knows it.
    static ScopeLedger::DataPoint ledgerDataPoint(const QString& name);

    int viewCount() const { return m_views.size(); }
    int modelCount() const { return m_models.size(); }
    ChainProxy& view(int index) const { return *m_views.at(index); }
    AlarmsModel& model(int index) const;
    int modelOfView(int index) const { return m_viewSetups.at(index).model; }
    // The proxy that filters for the view: the inner proxy of a grouped view.
    const AlarmsProxyModel& filtering(int index) const;
    AlarmsProxyModel& filtering(int index);
    AlarmSourceOnline& source() const;
    // The source of the model.
    AlarmSourceOnline& sourceOf(int model) const;
    const ScopeLedger& ledger() const { return m_ledger; }

    // ---- requests, as a screen makes them; each is entered in the ledger with the
    // platform's answers, and a result that disagrees with them is a fault ----
    bool askSystem(int view, int system);
    bool giveUpSystem(int view, int system);
    bool askList(int view, const QStringList& dps);
    bool leaveList(int view);
    // New query filter parameters for the source of the view's model.
    void renew(int view);
    // The platform loses the system, or has it back: what it sent before it tells of the
    // return (the loss's errors, answers held back) has arrived then, though perhaps not
    // been decoded yet.
    bool lose(int system);
    bool back(int system);
    // Takes the view to the value archive and, once what the platform sent meanwhile
    // has arrived, back to live, the platform refusing refused requests after
    // refusedAfter on the way back; false with the reason when it does not come back
    // to its model. A view alone on its model releases the model on the way: it comes
    // back to a new model of the same configuration, which takes the old one's place.
    bool tripToArchive(int view, QString& error, int refused = 0, int refusedAfter = 0);
    // Deletes the view, as a screen that closes, and builds a new one of the same setup
    // in its place, which wants no system yet. A view alone on its model releases the
    // model: the new view binds a new model of the same configuration. False with the
    // reason when the new view is not bound to its model.
    bool replaceView(int view, QString& error);
    // What a screen does when a lost system is back: every view that wants it gives it
    // up and asks for it again (each view at once, or all first giving it up).
    void reconnectViews(int system, const QList<int>& views, bool allFirst);

    // Applies user settings to the view as a screen does: grouped by priority or not,
    // one row per pair or not; false with the reason when they are refused.
    bool applySettings(int view, bool grouped, bool singleRowPerPair, QString& error);

    // Waits until the platform has nothing queued or held back, no source has a
    // decoded result on its way and every model has processed its update buffer.
    bool waitQuiet(int timeoutMs = 300000);
    // Waits until every answer that is not held back has been decoded and handed on, and
    // no source waits to try a renewal again or to handle a change of the systems.
    bool waitDelivered(int timeoutMs = 300000);
    // One turn of the event loop: what is due is delivered, a source's next try of a
    // renewal may run, and the sources handle the changes of the systems.
    void turnEventLoop();
    // How often a source tries a refused renewal again by itself.
    static int renewalRetries() { return 3; }

    // Makes the request once, from the handler of the view's next connectedSystemsChanged
    // (with onSourceState, of its next sourceStateChanged).
    QSharedPointer<HandlerRequest> requestFromHandler(int view, bool onSourceState, const std::function<bool()>& request);
    // Whether the platform holds as many alert query connections as the ledger's models
    // need (as many as it may, where a renewal is left open).
    bool connectionsMatchThePlatform() const;

    // Every difference of the models and views with what the ledger and the alert store
    // say they are to show, one a line: an alarm missing (LOST), one they are not to
    // show (GHOST), or one with another direction or acknowledgement (STALE); the
    // claims and counts besides.
    QStringList compareWithStore() const;
    // Every claim that differs from the ledger: the list a view is on, the systems it
    // wants and counts as connected, the systems its model counts, and the platform's
    // connections. Part of compareWithStore.
    QStringList checkClaims() const;
    // The counts of every view against its rows: the total counts every alarm of the
    // view's scope, the filtered count is what it shows. With quiet, both are compared
    // with what the ledger says the view shows.
    QStringList checkCounts(bool quiet = false) const;
    // Results of requests that disagreed with the platform's answers, since the last call.
    QStringList takeRequestFaults();
    // Counts that the views sent out (footer and statistics) where more alarms were
    // filtered than counted in all, since the last call.
    QStringList takeCountEmissionFaults();
    // Critical messages other than the refusals of the platform, since the last call.
    QStringList takeUnexpectedCriticals();
    // Everything of the above at a quiet point.
    QStringList faults();

    // "<element>@<second>" of every alarm the view shows (through its filtering
    // proxy), sorted.
    QStringList shown(int view) const;
    QStringList held(int model) const;
    // The same of the store's active alerts of the system.
    static QStringList activeInStore(int system);

    // Alerts as the tests play them: a came half that waits for its acknowledgement,
    // its went half (which waits too), and the acknowledgement of a half.
    static bool came(int system, const QString& element, int second, int priority = 10, int dataPoint = 0);
    static bool went(int system, const QString& element, int cameSecond, int wentSecond);
    static bool acknowledge(int system, const QString& element, int second);

private:
    class Model;
    class Request;

    // Makes the call and enters the request in the ledger; with hasResult, a result
    // that disagrees with what the ledger says it is to be is a fault.
    template <typename Call>
    bool run(Request& request, bool hasResult, const Call& call);
    void watchCounts(int view);
    // Whether no other view shows the view's model.
    bool aloneOnModel(int view) const;
    QSharedPointer<AlarmSourceOnline> sourceOfModel(int model) const;
    int sourceIndexOf(int model) const;
    // A new model of the configuration of that index on its source, with a model tester
    // when the models are tested.
    QSharedPointer<Model> createModel(int model);
    // Whether no registered source has a decoded result on its way.
    static bool decodingDone();
    // Whether the view is to show a half of the store: of the data point, active or not,
    // a came half whose alert went or not.
    ScopeLedger::Claim shows(int view, const ScopeLedger::DataPoint& dp, bool active, bool went) const;
    // Before the event loop runs: the sources handle the changes of the systems they were
    // told of first, before anything is delivered.
    void beforeEvents();
    // Queues the answers held back, as the ledger hears.
    void releaseHeldAnswers();
    // Whether a source waits to try a failed renewal again.
    bool renewalsWaiting() const;

    LogCapture& m_log;
    ScopeLedger m_ledger;
    QSharedPointer<AlarmSourceOnline> m_source;
    QSharedPointer<AlarmSourceOnline> m_secondSource;
    QVector<QSharedPointer<Model>> m_models;
    QVector<ChainProxy*> m_views;
    QList<ViewSetup> m_viewSetups;
    QList<ProxyModelConfiguration> m_configurations;
    int m_secondSourceFrom = -1;
    bool m_testModels = true;
    QAbstractItemModelTester::FailureReportingMode m_reporting = QAbstractItemModelTester::FailureReportingMode::Warning;
    QStringList m_countFaults;
    QStringList m_requestFaults;
    int m_checkedMessages = 0;
    // The requests under way, outermost first.
    QList<Request*> m_requests;
};

#endif // SHAREDSOURCERIG_H
