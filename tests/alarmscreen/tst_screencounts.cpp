#include "ScreenFixture.h"

#include "Sim.h"

#include <QtTest>

#include <memory>

namespace {
// Two systems with two pending alerts each; every system is connected by itself.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool"}},
    "dps": [{"name": "CountsCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant", "system": "Sys2"}],
    "alerts": [{"dpe": "p1.a", "came": -50, "attributes": {"_text": "own a", "_prior": 90}},
               {"dpe": "p1.b", "came": -45, "attributes": {"_text": "own b", "_prior": 80}},
               {"dpe": "Sys2:p2.a", "came": -40, "attributes": {"_text": "remote a", "_prior": 70}},
               {"dpe": "Sys2:p2.b", "came": -35, "attributes": {"_text": "remote b", "_prior": 60}}]
})";
} // namespace

// The counts a screen reports to the panel with every footer refresh: never more
// alarms filtered than in all, also while the model removes a batch of rows or a
// system leaves the view, and the last report agrees with the screen.
class ScreenCountsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closedPairsAndUntickedSystems();

private:
    std::unique_ptr<ScreenFixture> place();
    // The reports of the screen since the last call that say more filtered than total.
    static QStringList badReports(ScreenFixture& screen, QString& last);
    static QString counts(ScreenFixture& screen);
    // The pending alert of the element goes, and both halves are acknowledged.
    static void close(const QString& dpe);

    std::unique_ptr<ScreenFixture> m_first;
    std::unique_ptr<ScreenFixture> m_second;
};

void ScreenCountsTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
}

void ScreenCountsTest::init()
{
    m_first = place();
    m_second = place();
    QVERIFY(m_first && m_second);
}

void ScreenCountsTest::cleanup()
{
    m_first.reset();
    m_second.reset();
}

std::unique_ptr<ScreenFixture> ScreenCountsTest::place()
{
    auto screen = std::make_unique<ScreenFixture>();
    QString error;
    if (!screen->place(error)) {
        qWarning() << error;
        return nullptr;
    }
    screen->setProperty("basicConfigDp", QStringLiteral("CountsCfg"));
    ScreenFixture* placed = screen.get();
    if (!ScreenFixture::waitFor([placed] { return placed->model() && placed->model()->rowCount() == 4; }))
        return nullptr;
    return screen;
}

QStringList ScreenCountsTest::badReports(ScreenFixture& screen, QString& last)
{
    QStringList bad;
    for (const ScreenFixture::Event& event : screen.takeEvents(QStringLiteral("rowCountsChanged"))) {
        const int total = event.args.value(QStringLiteral("iTotal")).toInt();
        const int filtered = event.args.value(QStringLiteral("iFiltered")).toInt();
        last = QStringLiteral("%1/%2").arg(total).arg(filtered);
        if (filtered > total)
            bad << last;
    }
    return bad;
}

QString ScreenCountsTest::counts(ScreenFixture& screen)
{
    return QStringLiteral("%1/%2")
        .arg(screen.widget()->property("totalRowCount").toInt())
        .arg(screen.widget()->property("filteredRowCount").toInt());
}

void ScreenCountsTest::close(const QString& dpe)
{
    QString error;
    QVERIFY2(ScreenFixture::closeAlert(dpe, error), qPrintable(error));
}

void ScreenCountsTest::closedPairsAndUntickedSystems()
{
    QString last;
    badReports(*m_first, last);
    badReports(*m_second, last);

    // Gone alarms acknowledged: the pairs leave the table in the model's batches.
    close(QStringLiteral("p1.a"));
    close(QStringLiteral("Sys2:p2.a"));
    QVERIFY(ScreenFixture::waitFor([this] { return m_first->model()->rowCount() == 2; }));
    QVERIFY(ScreenFixture::waitFor([this] { return m_second->model()->rowCount() == 2; }));
    QCOMPARE(badReports(*m_first, last), QStringList());
    QCOMPARE(last, counts(*m_first));
    QCOMPARE(badReports(*m_second, last), QStringList());
    QCOMPARE(last, QStringLiteral("2/2"));

    // The first screen unticks Sys2, which the second still shows: the model keeps it.
    QString error;
    QCOMPARE(m_first->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QCOMPARE(m_first->model()->rowCount(), 1);
    QCOMPARE(badReports(*m_first, last), QStringList());
    QCOMPARE(last, QStringLiteral("1/1"));
    QCOMPARE(counts(*m_second), QStringLiteral("2/2"));

    // The second unticks it too: the model drops the system's rows.
    QCOMPARE(m_second->call(QStringLiteral("disconnectSystem"), {QStringLiteral("Sys2")}, error), QVariant(true));
    QCOMPARE(m_second->model()->rowCount(), 1);
    QCOMPARE(badReports(*m_second, last), QStringList());
    QVERIFY(ScreenFixture::waitFor([this, &last] {
        badReports(*m_second, last);
        return last == QStringLiteral("1/1");
    }));
    QCOMPARE(badReports(*m_first, last), QStringList());
    QCOMPARE(m_first->call(QStringLiteral("isViewFiltered")), QVariant(false));
}

QTEST_MAIN(ScreenCountsTest)
#include "tst_screencounts.moc"
