#include "ScreenFixture.h"

#include "AlertPlayer.h"
#include "Sim.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
// Three systems with two pending alerts each, their priorities interleaved, so that
// the rows of one system are spread over a view sorted by priority; every element
// can take further alerts. The configuration connects every system, sorts by
// priority and offers a long pause; its archive is the value archive.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3"}],
    "types": {"Cfg": {"ConfigJSON": "string"},
              "Plant": {"a": "bool", "b": "bool", "c": "bool", "d": "bool", "e": "bool"}},
    "dps": [{"name": "PathsCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"},
                                {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"Version": 1,
                                 "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false}],
                                 "pauseModeConfiguration": {"color": "{255,200,0}", "duration": 3600}}}}},
            {"name": "p", "type": "Plant"}, {"name": "p", "type": "Plant", "system": "Sys2"},
            {"name": "p", "type": "Plant", "system": "Sys3"}],
    "alerts": [{"dpe": "p.a", "came": -60, "attributes": {"_text": "Sys1 a", "_prior": 90}},
               {"dpe": "Sys2:p.a", "came": -59, "attributes": {"_text": "Sys2 a", "_prior": 85}},
               {"dpe": "Sys3:p.a", "came": -58, "attributes": {"_text": "Sys3 a", "_prior": 80}},
               {"dpe": "p.b", "came": -57, "attributes": {"_text": "Sys1 b", "_prior": 75}},
               {"dpe": "Sys2:p.b", "came": -56, "attributes": {"_text": "Sys2 b", "_prior": 70}},
               {"dpe": "Sys3:p.b", "came": -55, "attributes": {"_text": "Sys3 b", "_prior": 65}}]
})";

const QStringList Systems{"Sys1", "Sys2", "Sys3"};
const QStringList Elements{"a", "b", "c", "d", "e"};

// The system of an element as the platform writes it.
QString systemOf(const QString& dpe)
{
    return dpe.contains(QLatin1Char(':')) ? dpe.section(QLatin1Char(':'), 0, 0) : QStringLiteral("Sys1");
}

QString elementOf(const QString& system, const QString& element)
{
    return (system == QLatin1String("Sys1") ? QString() : system + QLatin1Char(':')) + QStringLiteral("p.") + element;
}

// A came alert whose went half is not stored yet.
bool isPending(const SimAlert& alert)
{
    const QDateTime partner = alert.attributes.value(QStringLiteral("_partner")).toDateTime();
    return alert.attributes.value(QStringLiteral("_direction")).toBool() &&
           (!partner.isValid() || partner.toSecsSinceEpoch() <= 0);
}
} // namespace

// Every count a screen reports to the panel (rowCountsChanged), on every path that
// changes what the view shows: the operator's systems menu, the panel's connect and
// disconnect methods, connection rules, a switch to the archive and back, and a
// pause. No report counts more alarms shown than in all, and once the events are
// processed the last one agrees with the rows the view shows and with the platform.
class ScreenCountPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyPath_data();
    void everyPath();
    void randomSteps_data();
    void randomSteps();

private:
    // What a screen should show: the systems it wants and the start of its pause.
    struct Expected
    {
        QStringList systems = Systems;
        QDateTime pausedAt;
        // The operator's connection rules; none: the configured ones.
        QStringList rules;
    };

    std::unique_ptr<ScreenFixture> place(bool grouped);
    // The alarm rows of the view; group rows are not counted.
    static int alarmRows(const ScreenFixture& screen);
    // Checks the reports raised since the last call and waits until the last one, the
    // view and the platform agree on the counts; false with a reason otherwise.
    bool settles(ScreenFixture& screen, const Expected& expected, QString& failure);
    bool settlesOnCounts(ScreenFixture& screen, const std::function<bool(int, int)>& agree, QString& failure);
    // The screen's panel script refreshes the footer whenever the rows move, while the
    // screen is still busy with them.
    static void refreshesFooterWhenRowsMove(ScreenFixture& screen);
    // The operator ticks or unticks the system in the menu of the systems button.
    static void pickInSystemsMenu(ScreenFixture& screen, const QString& system);
    // The user settings of the screen: sorting and pause, grouping by system when
    // asked, and the operator's connection rules when given.
    static QString settings(bool grouped, const QStringList& includes = QStringList());
    // A new alert of a free element of the system; false when all are taken.
    static bool comes(const QString& system, int priority, const QDateTime& time);

    QList<SimAlert> m_projectAlerts;
    // The last report of each screen, total and filtered: a step that changes nothing
    // the screen shows raises none.
    QHash<const ScreenFixture*, QPair<int, int>> m_lastReports;
    std::unique_ptr<ScreenFixture> m_first;
    std::unique_ptr<ScreenFixture> m_second;
};

void ScreenCountPathsTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    m_projectAlerts = sim::alerts();
}

void ScreenCountPathsTest::init()
{
    QFETCH(bool, grouped);
    m_first = place(grouped);
    m_second = place(false);
    QVERIFY(m_first && m_second);
}

void ScreenCountPathsTest::cleanup()
{
    m_first.reset();
    m_second.reset();
    m_lastReports.clear();
    // The next test starts from the project's alerts.
    for (const SimAlert& alert : sim::alerts())
        QVERIFY(sim::removeAlert(alert.dpe, alert.time, alert.index));
    QVERIFY(sim::setAlerts(m_projectAlerts));
}

std::unique_ptr<ScreenFixture> ScreenCountPathsTest::place(bool grouped)
{
    auto screen = std::make_unique<ScreenFixture>();
    QString error;
    if (!screen->place(error)) {
        qWarning() << error;
        return nullptr;
    }
    screen->setProperty("basicConfigDp", QStringLiteral("PathsCfg"));
    if (grouped && screen->call(QStringLiteral("applyUserSettings"), {settings(true)}, error) != QVariant(QString())) {
        qWarning() << "grouping refused:" << error;
        return nullptr;
    }
    QString failure;
    if (!settles(*screen, Expected(), failure)) {
        qWarning() << failure;
        return nullptr;
    }
    return screen;
}

int ScreenCountPathsTest::alarmRows(const ScreenFixture& screen)
{
    const QAbstractItemModel* model = screen.model();
    if (!model)
        return -1;
    const std::function<int(const QModelIndex&)> count = [&](const QModelIndex& parent) {
        int rows = 0;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            rows += model->hasChildren(index) ? count(index) : 1;
        }
        return rows;
    };
    return count(QModelIndex());
}

bool ScreenCountPathsTest::settles(ScreenFixture& screen, const Expected& expected, QString& failure)
{
    // The platform's alerts that the screen should count and show.
    int total = 0;
    int shown = 0;
    for (const SimAlert& alert : sim::alerts()) {
        if (!isPending(alert) || !expected.systems.contains(systemOf(alert.dpe)))
            continue;
        ++total;
        if (!expected.pausedAt.isValid() || alert.time < expected.pausedAt)
            ++shown;
    }
    const bool agree = settlesOnCounts(
        screen, [total, shown](int reportedTotal, int reportedShown) {
            return reportedTotal == total && reportedShown == shown;
        },
        failure);
    if (!agree)
        failure += QStringLiteral(", the platform has %1/%2").arg(total).arg(shown);
    return agree;
}

bool ScreenCountPathsTest::settlesOnCounts(ScreenFixture& screen, const std::function<bool(int, int)>& agree,
                                           QString& failure)
{
    QStringList reports;
    QStringList bad;
    const QPair<int, int> before = m_lastReports.value(&screen, qMakePair(-1, -1));
    int total = before.first;
    int filtered = before.second;
    const auto take = [&]() {
        for (const ScreenFixture::Event& event : screen.takeEvents(QStringLiteral("rowCountsChanged"))) {
            total = event.args.value(QStringLiteral("iTotal")).toInt();
            filtered = event.args.value(QStringLiteral("iFiltered")).toInt();
            reports << QStringLiteral("%1/%2").arg(total).arg(filtered);
            if (filtered > total)
                bad << reports.last();
        }
    };
    // The footer shows the same counts.
    const auto footer = [&screen] { return screen.call(QStringLiteral("getFooterText")).toString(); };
    const bool settled = ScreenFixture::waitFor([&]() {
        take();
        return bad.isEmpty() && filtered == alarmRows(screen) && agree(total, filtered) &&
               footer() == QStringLiteral("Displaying %1 of %2 alarms").arg(filtered).arg(total);
    });
    m_lastReports.insert(&screen, qMakePair(total, filtered));
    if (settled)
        return true;
    failure = QStringLiteral("reports (total/filtered) %1, more filtered than total in %2; the view shows %3, "
                             "the footer '%4'")
                  .arg(reports.join(QLatin1Char(' ')), bad.join(QLatin1Char(' ')))
                  .arg(alarmRows(screen))
                  .arg(footer());
    return false;
}

void ScreenCountPathsTest::refreshesFooterWhenRowsMove(ScreenFixture& screen)
{
    connect(screen.object(), &BaseExternWidget::eventRaised, &screen, [&screen](const QString& name) {
        if (name == QLatin1String("countPosChanged"))
            screen.call(QStringLiteral("updateFooterText"));
    });
}

void ScreenCountPathsTest::pickInSystemsMenu(ScreenFixture& screen, const QString& system)
{
    bool picked = false;
    ScreenFixture::whenMenu(screen.widget(), [&picked, system](QMenu* menu) {
        const QList<QAction*> entries = menu->actions();
        for (int position = 0; position < entries.size(); ++position) {
            if (entries.at(position)->text() != system)
                continue;
            for (int down = 0; down <= position; ++down)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            picked = true;
        }
        if (!picked)
            menu->close();
        return true;
    });
    QTest::mouseClick(screen.child<QPushButton>("systemsButton"), Qt::LeftButton);
    QVERIFY2(picked, qPrintable(system));
}

QString ScreenCountPathsTest::settings(bool grouped, const QStringList& includes)
{
    QString json = QStringLiteral(R"({"Version": 1,
        "sortingOrder": [{"columnTitle": "Prio", "sortAscending": false}],
        "pauseModeConfiguration": {"color": "{255,200,0}", "duration": 3600})");
    if (grouped) {
        json += QStringLiteral(R"(, "GroupingConfiguration": {"groupHeader": "Groups", "columnWidth": 60,
            "groupingRules": [{"alarmPropId": "SystemName"}]})");
    }
    if (!includes.isEmpty()) {
        json += QStringLiteral(R"(, "overrideDefaultAutoConnectRules": true, "autoConnectIncludes": ["%1"])")
                    .arg(includes.join(QStringLiteral("\", \"")));
    }
    return json + QLatin1Char('}');
}

bool ScreenCountPathsTest::comes(const QString& system, int priority, const QDateTime& time)
{
    QSet<QString> taken;
    for (const SimAlert& alert : sim::alerts()) {
        if (isPending(alert))
            taken.insert(alert.dpe);
    }
    for (const QString& element : Elements) {
        const QString dpe = elementOf(system, element);
        if (taken.contains(dpe))
            continue;
        const QString text = QStringLiteral("%1 %2 %3").arg(system, element).arg(priority);
        const QVariantMap attributes{{QStringLiteral("_text"), text}, {QStringLiteral("_prior"), priority}};
        int index = 0;
        QString error;
        if (!AlertPlayer::came(dpe, attributes, time, index, error)) {
            qWarning() << error;
            return false;
        }
        return true;
    }
    return false;
}

void ScreenCountPathsTest::everyPath_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::newRow("plain view") << false;
    QTest::newRow("grouped view") << true;
}

void ScreenCountPathsTest::everyPath()
{
    QFETCH(bool, grouped);
    QString error;
    QString failure;
    Expected first;
    Expected second;
    refreshesFooterWhenRowsMove(*m_first);

    // The second screen lets the second system go: the first is its last view.
    QCOMPARE(m_second->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    second.systems.removeOne(QStringLiteral("Sys2"));
    QVERIFY2(settles(*m_second, second, failure), qPrintable(failure));

    // Systems menu: the model drops the second system's rows, spread over the view.
    pickInSystemsMenu(*m_first, QStringLiteral("Sys2"));
    first.systems.removeOne(QStringLiteral("Sys2"));
    QVERIFY2(settles(*m_first, first, failure), qPrintable("Sys2 unticked: " + failure));
    // The third system stays in the model for the second screen: the view filters it out.
    pickInSystemsMenu(*m_first, QStringLiteral("Sys3"));
    first.systems.removeOne(QStringLiteral("Sys3"));
    QVERIFY2(settles(*m_first, first, failure), qPrintable("Sys3 unticked: " + failure));
    pickInSystemsMenu(*m_first, QStringLiteral("Sys2"));
    first.systems << QStringLiteral("Sys2");
    QVERIFY2(settles(*m_first, first, failure), qPrintable("Sys2 ticked: " + failure));

    // The panel's methods.
    QCOMPARE(m_first->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    first.systems.removeOne(QStringLiteral("Sys2"));
    QVERIFY2(settles(*m_first, first, failure), qPrintable("disconnectSystem: " + failure));
    QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys3")}, error), QVariant(true));
    first.systems << QStringLiteral("Sys3");
    QVERIFY2(settles(*m_first, first, failure), qPrintable("connectSystem: " + failure));

    // Connection rules of the operator, and the configured ones again. New rules undo
    // every decision before they decide system by system; the first system decided,
    // which the second screen let go, leaves the model.
    QCOMPARE(m_second->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys1")}, error), QVariant(true));
    second.systems.removeOne(QStringLiteral("Sys1"));
    QVERIFY2(settles(*m_second, second, failure), qPrintable(failure));
    QCOMPARE(m_first->call(QStringLiteral("applyUserSettings"), {settings(grouped, {"Sys2"})}, error),
             QVariant(QString()));
    first.systems = QStringList{"Sys2"};
    QVERIFY2(settles(*m_first, first, failure), qPrintable("own rules: " + failure));
    QCOMPARE(m_first->call(QStringLiteral("applyUserSettings"), {settings(grouped)}, error), QVariant(QString()));
    first.systems = Systems;
    QVERIFY2(settles(*m_first, first, failure), qPrintable("configured rules: " + failure));

    // A pause holds new alarms back from the view, not from the total.
    QCOMPARE(m_first->call(QStringLiteral("test_isPauseModeEnabled")), QVariant(true));
    QTest::mouseClick(m_first->child<QAbstractButton>("pauseButton"), Qt::LeftButton);
    first.pausedAt = QDateTime::currentDateTime();
    QVERIFY2(settles(*m_first, first, failure), qPrintable("paused: " + failure));
    QVERIFY(comes(QStringLiteral("Sys1"), 88, first.pausedAt.addSecs(2)));
    QVERIFY(comes(QStringLiteral("Sys2"), 72, first.pausedAt.addSecs(2)));
    QVERIFY2(settles(*m_first, first, failure), qPrintable("alarms while paused: " + failure));
    QTest::mouseClick(m_first->child<QAbstractButton>("resumeButton"), Qt::LeftButton);
    first.pausedAt = QDateTime();
    QVERIFY2(settles(*m_first, first, failure), qPrintable("resumed: " + failure));

    // The archive and back to the live alarms.
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(m_first->call(QStringLiteral("queryArchived"), {now.addSecs(-3600), now.addSecs(60), Systems}, error),
             QVariant(QString()));
    const auto archived = [](int total, int filtered) { return total > 0 && filtered == total; };
    QVERIFY2(settlesOnCounts(*m_first, archived, failure), qPrintable("archive: " + failure));
    QCOMPARE(m_first->call(QStringLiteral("connectSystem"), {QStringLiteral("Sys1")}, error), QVariant(true));
    QVERIFY2(settles(*m_first, first, failure), qPrintable("live again: " + failure));
    QVERIFY2(settles(*m_second, second, failure), qPrintable("second screen: " + failure));
}

void ScreenCountPathsTest::randomSteps_data()
{
    everyPath_data();
}

void ScreenCountPathsTest::randomSteps()
{
    QFETCH(bool, grouped);
    // A seed given in the environment repeats a run.
    bool seeded = false;
    const quint32 seed = qEnvironmentVariableIntValue("COUNT_PATHS_SEED", &seeded);
    const quint32 used = seeded ? seed : QRandomGenerator::global()->generate();
    QRandomGenerator random(used);
    qInfo() << "COUNT_PATHS_SEED" << used;

    QString error;
    QString failure;
    refreshesFooterWhenRowsMove(*m_first);
    Expected expected[2];
    ScreenFixture* screens[2] = {m_first.get(), m_second.get()};
    QDateTime lastAlarm = QDateTime::currentDateTime();
    for (int step = 0; step < 30; ++step) {
        const int which = random.bounded(2);
        ScreenFixture& screen = *screens[which];
        Expected& wanted = expected[which];
        const QString system = Systems.at(random.bounded(Systems.size()));
        QString done;
        switch (random.bounded(6)) {
        case 0:
            pickInSystemsMenu(screen, system);
            done = (wanted.systems.contains(system) ? "menu unticks " : "menu ticks ") + system;
            if (!wanted.systems.removeOne(system))
                wanted.systems << system;
            break;
        case 1: {
            const bool connect = !wanted.systems.contains(system);
            const QString method = connect ? QStringLiteral("connectSystem") : QStringLiteral("disconnectSystem");
            QCOMPARE(screen.call(method, {system}, error), QVariant(true));
            if (connect)
                wanted.systems << system;
            else
                wanted.systems.removeOne(system);
            done = method + ' ' + system;
            break;
        }
        case 2: {
            // Rules of the operator that take one or two systems, or the configured ones.
            QStringList includes;
            if (random.bounded(3) > 0) {
                includes << system;
                if (random.bounded(2))
                    includes << Systems.at(random.bounded(Systems.size()));
                includes.removeDuplicates();
                includes.sort();
            }
            const bool groups = which == 0 && grouped;
            QCOMPARE(screen.call(QStringLiteral("applyUserSettings"), {settings(groups, includes)}, error),
                     QVariant(QString()));
            // Rules that differ from the last ones decide every system again (the
            // configured ones take all); the same rules leave the operator's choices.
            if (includes != wanted.rules)
                wanted.systems = includes.isEmpty() ? Systems : includes;
            wanted.rules = includes;
            done = "rules " + includes.join(',');
            break;
        }
        case 3: {
            // Later than every alarm before, so that a pause tells them apart.
            lastAlarm = qMax(lastAlarm, QDateTime::currentDateTime()).addSecs(2);
            if (comes(system, random.bounded(1, 100), lastAlarm))
                done = "alarm of " + system;
            break;
        }
        case 4: {
            QStringList pending;
            for (const SimAlert& alert : sim::alerts()) {
                if (isPending(alert))
                    pending << alert.dpe;
            }
            if (!pending.isEmpty()) {
                const QString dpe = pending.at(random.bounded(pending.size()));
                QVERIFY2(ScreenFixture::closeAlert(dpe, error), qPrintable(error));
                done = "closes " + dpe;
            }
            break;
        }
        default: {
            // The pause starts a moment before the test reads the time: no alarm may
            // fall in between.
            const QDateTime now = QDateTime::currentDateTime();
            const QList<SimAlert> alerts = sim::alerts();
            const bool nearAlarm = std::any_of(alerts.begin(), alerts.end(), [&now](const SimAlert& alert) {
                return qAbs(alert.time.msecsTo(now)) < 1000;
            });
            if (wanted.pausedAt.isValid()) {
                QTest::mouseClick(screen.child<QAbstractButton>("resumeButton"), Qt::LeftButton);
                wanted.pausedAt = QDateTime();
                done = "resume";
            } else if (!nearAlarm) {
                QTest::mouseClick(screen.child<QAbstractButton>("pauseButton"), Qt::LeftButton);
                // Alarms that come from now on are later than the pause's start.
                wanted.pausedAt = QDateTime::currentDateTime();
                lastAlarm = qMax(lastAlarm, wanted.pausedAt);
                done = "pause";
            }
            break;
        }
        }
        for (int index = 0; index < 2; ++index) {
            QVERIFY2(settles(*screens[index], expected[index], failure),
                     qPrintable(QStringLiteral("seed %1, step %2 (%3), screen %4: %5")
                                    .arg(used)
                                    .arg(step)
                                    .arg(done)
                                    .arg(index + 1)
                                    .arg(failure)));
        }
    }
}

QTEST_MAIN(ScreenCountPathsTest)
#include "tst_screencountpaths.moc"
