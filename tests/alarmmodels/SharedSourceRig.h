#ifndef SHAREDSOURCERIG_H
#define SHAREDSOURCERIG_H

#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "GroupingTestSupport.h"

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

// Alarm models of different update periods sharing one live source, each shown by
// views, over the simulated systems Sys (the own one), Sys2, Sys3 and Sys4. System n
// holds the data points pump<n> and valve<n> ("pump" and "valve" in Sys) of a type with
// the elements a, b and c.
// The rig compares every model and view with the platform's alert store and checks
// the counts of every view. A view may be grouped or not, show one row per pair, show
// a data point list, or go to the value archive and back.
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
                   QAbstractItemModelTester::FailureReportingMode::QtTest,
               bool testModels = true, int secondSourceFrom = -1);
    // Releases the views, the models and the source.
    void tearDown();

    static int systemCount() { return 4; }
    static QString systemName(int system);
    // The system's data point (0 pump, 1 valve) as a data point list names it: "pump"
    // in the own system, "Sys2:pump2" in another.
    static QString dataPoint(int system, int dataPoint = 0);
    // The element of the system's data point as the platform names it.
    static QString element(int system, const QString& name, int dataPoint = 0);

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
    // Whether the (first) source serves a data point list rather than whole systems.
    bool servesDps() const;
    // The data points of the list the model's source serves to the model; empty when
    // it serves the model whole systems.
    QStringList dpsServedTo(int model) const;
    // The data points of the list the model's source serves the model as its
    // connections say, as the store names them, sorted; empty without a list.
    QStringList listServedTo(int model) const;
    // The data points of a list as the store names them ("pump" in the own system).
    static QStringList storeNames(const QStringList& dps);

    // Waits until no answer is held or queued, no answer is being decoded and every
    // model has processed its update buffer.
    bool waitQuiet(int timeoutMs = 30000);
    // Waits until every answer that is not held back has been decoded and handed on.
    bool waitDelivered(int timeoutMs = 30000);

    // Applies user settings to the view as a screen does: grouped by priority or not,
    // one row per pair or not; false with the reason when they are refused.
    bool applySettings(int view, bool grouped, bool singleRowPerPair, QString& error);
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

    // Makes the request once, from the handler of the view's next connectedSystemsChanged
    // (with onSourceState, of its next sourceStateChanged).
    QSharedPointer<HandlerRequest> requestFromHandler(int view, bool onSourceState, const std::function<bool()>& request,
                                                      const QSet<int>& lostSystems = {});
    // Whether the platform holds as many alert query connections as the sources know.
    bool connectionsMatchThePlatform() const;

    // Every difference between the models and views and the alert store, one a line:
    // an alarm missing (LOST), one the store does not hold active for a system the
    // model holds (GHOST), or one with another direction or acknowledgement (STALE).
    // Nothing is expected of a lost system. A view on a data point list shows what its
    // model holds; one with one row per pair hides the came halves whose went half the
    // model holds. A view counts as connected the systems it wants that its model holds.
    QStringList compareWithStore(const QSet<int>& lostSystems) const;
    // Every claim that nothing serves, with its reason: a model counting a system as
    // connected that its source serves it neither whole nor through its list, a model
    // served another list than its requests left it, a view on a list its model is not
    // served whole, a view counting a system as connected that its model is not
    // served whole, a model served a list that none of its views shows, and a source
    // serving a list and whole systems at once. Nothing is expected of a lost system.
    // Part of compareWithStore.
    QStringList checkClaims(const QSet<int>& lostSystems) const;
    // The counts of every view against its rows: the total counts every alarm of the
    // systems it asked for, the filtered count is what it shows, and neither more.
    QStringList checkCounts() const;
    // Counts that the views sent out (footer and statistics) where more alarms were
    // filtered than counted in all, since the last call.
    QStringList takeCountEmissionFaults();
    // Critical messages other than the refusals of the platform, since the last call.
    QStringList takeUnexpectedCriticals();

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
    // What a screen does when a lost system is back: every view that wants it gives it
    // up and asks for it again (each view at once, or all first giving it up).
    void reconnectViews(int system, const QList<int>& views, bool allFirst);

private:
    class Source;
    class Model;

    void watchCounts(int view);
    // Whether no other view shows the view's model.
    bool aloneOnModel(int view) const;
    QSharedPointer<Source> sourceOfModel(int model) const;
    // A new model of the configuration of that index on its source, with a model tester
    // when the models are tested.
    QSharedPointer<Model> createModel(int model);
    // Whether either source decodes an answer.
    bool decoding() const;

    LogCapture& m_log;
    QSharedPointer<Source> m_source;
    QSharedPointer<Source> m_secondSource;
    QVector<QSharedPointer<Model>> m_models;
    QVector<ChainProxy*> m_views;
    QList<ViewSetup> m_viewSetups;
    QList<ProxyModelConfiguration> m_configurations;
    int m_secondSourceFrom = -1;
    bool m_testModels = true;
    QAbstractItemModelTester::FailureReportingMode m_reporting = QAbstractItemModelTester::FailureReportingMode::QtTest;
    QStringList m_countFaults;
    int m_checkedMessages = 0;
};

#endif // SHAREDSOURCERIG_H
