#include "ScreenFixture.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QDir>
#include <QtTest>

#include <memory>

namespace {
// A project whose colour database folder holds no file: two pending alerts, one
// coloured by names of a database, one by a colour definition.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"}},
    "dps": [{"name": "ColourCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio", "backColor": {"id": "AlertColor"},
                                 "foreColor": {"id": "AlertForeColor"}},
                                {"id": "Text", "title": "Text"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"}],
    "alerts": [
        {"dpe": "p1.a", "came": -50, "attributes": {"_text": "named", "_prior": 90,
            "_alert_color": "alarmCameUnack", "_alert_fore_color": "alarmText"}},
        {"dpe": "p2.a", "came": -40, "attributes": {"_text": "defined", "_prior": 50,
            "_alert_color": "{10,20,30}"}}]
})";
} // namespace

// Without a colour database the colour names of the alerts resolve to nothing: the
// table keeps the palette's colours, and the missing database is reported once.
class ScreenNoColorDbTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namedColoursLeaveThePalette();
    void missingDatabaseReportedOnce();

private:
    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenNoColorDbTest::initTestCase()
{
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    // The colour engine is read once, by the first screen: this one.
    m_screen = std::make_unique<ScreenFixture>();
    QVERIFY2(m_screen->place(error), qPrintable(error));
    QVERIFY(m_screen->showAlarms(QStringLiteral("ColourCfg"), 2));
}

void ScreenNoColorDbTest::cleanupTestCase()
{
    m_screen.reset();
}

void ScreenNoColorDbTest::namedColoursLeaveThePalette()
{
    const QAbstractItemModel* model = m_screen->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 0);
        if (model->data(model->index(row, 1)).toString() == QLatin1String("named")) {
            QCOMPARE(model->data(cell, Qt::BackgroundRole), QVariant());
            QCOMPARE(model->data(cell, Qt::ForegroundRole), QVariant());
        } else {
            // A colour definition needs no database.
            QCOMPARE(model->data(cell, Qt::BackgroundRole), QVariant(QBrush(QColor(10, 20, 30))));
        }
    }
}

void ScreenNoColorDbTest::missingDatabaseReportedOnce()
{
    const QStringList reports = m_screen->logTexts(MsgLoggerEnums::Warning)
                                    .filter(QStringLiteral("no color database found, searched: "));
    QCOMPARE(reports.size(), 1);
    const QString folder = QDir(ScreenFixture::projectFolder()).filePath(QStringLiteral("colorDB"));
    QVERIFY2(reports.first().contains(folder), qPrintable(reports.first()));
    // Another screen reads nothing again.
    ScreenFixture second;
    QString error;
    QVERIFY2(second.place(error), qPrintable(error));
    QVERIFY(second.showAlarms(QStringLiteral("ColourCfg"), 2));
    QVERIFY(second.logTexts(MsgLoggerEnums::Warning).filter(QStringLiteral("no color database")).isEmpty());
}

QTEST_MAIN(ScreenNoColorDbTest)
#include "tst_screennocolordb.moc"
