#include "ScreenFixture.h"

#include "AlertPlayer.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
QByteArray demoFile(const QString& name)
{
    QFile file(QDir(QStringLiteral(ALARMSCREEN_DEMO_DIR)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo project as it stands when it starts: its later steps (alerts that come, go
// or are acknowledged seconds after the start) are left out, so that what the screen
// shows does not depend on how long the machine takes to show it.
QByteArray demoProjectAtStart()
{
    QJsonObject project = QJsonDocument::fromJson(demoFile(QStringLiteral("project.json"))).object();
    QJsonArray alerts;
    for (const QJsonValue& value : project.value(QStringLiteral("alerts")).toArray()) {
        QJsonObject alert = value.toObject();
        if (alert.value(QStringLiteral("came")).toDouble() > 0)
            continue;
        for (const QString& key : {QStringLiteral("went"), QStringLiteral("acknowledged")}) {
            if (alert.contains(key) && alert.value(key).toDouble() > 0)
                alert.remove(key);
        }
        alerts.append(alert);
    }
    project.insert(QStringLiteral("alerts"), alerts);
    return QJsonDocument(project).toJson();
}
} // namespace

// The screen of the demo project, as its script sets it up, in a panel of the demo's
// size, with the alerts the project has at its start: an operator reads every cell, clicks rows without errors and sees an
// acknowledged alarm stop blinking.
class DemoScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnsShowWholeTexts();
    void rowClickRaisesMouseEvent();
    void acknowledgedAlarmTakesItsOwnColour();

private:
    QTreeView* table() const { return m_screen->child<QTreeView>("treeView"); }
    // The row of the table whose alarm text is the one given; -1 when none.
    int rowOf(const QString& text) const;

    std::unique_ptr<ScreenFixture> m_screen;
};

void DemoScreenTest::initTestCase()
{
    QVERIFY(ScreenFixture::writeColorDatabase(demoFile(QStringLiteral("colorDB/demo_colors"))));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(demoProjectAtStart(), error), qPrintable(error));
    m_screen = std::make_unique<ScreenFixture>();
    QVERIFY2(m_screen->place(error), qPrintable(error));
    m_screen->host().panel()->resize(1200, 520);
    QVERIFY(m_screen->setProperty("userSettingsDp", QStringLiteral("DemoUser")));
    QVERIFY(m_screen->showAlarms(QStringLiteral("DemoScreen"), 5));
    m_screen->call(QStringLiteral("ownerPanelReady"));
}

void DemoScreenTest::cleanupTestCase()
{
    m_screen.reset();
}

int DemoScreenTest::rowOf(const QString& text) const
{
    const QAbstractItemModel* model = m_screen->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->data(model->index(row, column)).toString() == text)
                return row;
        }
    }
    return -1;
}

void DemoScreenTest::columnsShowWholeTexts()
{
    QTreeView* view = table();
    QHeaderView* header = view->header();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QString title = m_screen->model()->headerData(column, Qt::Horizontal).toString();
        // Every cell and the title fit their column: nothing is elided.
        const int indentation = column == 0 && view->rootIsDecorated() ? view->indentation() : 0;
        for (int row = 0; row < m_screen->model()->rowCount(); ++row) {
            const QModelIndex cell = m_screen->model()->index(row, column);
            const int needed = view->sizeHintForIndex(cell).width() + indentation;
            QVERIFY2(needed <= view->columnWidth(column),
                     qPrintable(QStringLiteral("%1 of %2: %3 > %4")
                                    .arg(cell.data().toString(), title)
                                    .arg(needed)
                                    .arg(view->columnWidth(column))));
        }
        QVERIFY2(header->sectionSizeHint(column) <= view->columnWidth(column), qPrintable(title));
        total += view->columnWidth(column);
    }
    // The window has room for all columns.
    QVERIFY2(total <= view->viewport()->width(), qPrintable(QString::number(total)));
}

void DemoScreenTest::rowClickRaisesMouseEvent()
{
    const int row = rowOf(QStringLiteral("pump fault"));
    QVERIFY(row >= 0);
    m_screen->clearLog();
    m_screen->takeEvents();
    QTreeView* view = table();
    const QRect cell = view->visualRect(m_screen->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The press and the click reach the panel as events, and nothing is logged as failed.
    int events = 0;
    QTRY_VERIFY_WITH_TIMEOUT((events += m_screen->takeEvents(QStringLiteral("mouseEvent")).size()) >= 2, 30000);
    QCOMPARE(m_screen->logTexts(MsgLoggerEnums::Critical), QStringList());
}

void DemoScreenTest::acknowledgedAlarmTakesItsOwnColour()
{
    const auto colourOf = [this](const QString& text) {
        for (const QVariant& row : m_screen->call(QStringLiteral("getAllRowsData")).toList()) {
            const QVariantMap values = row.toMap();
            if (values.value(QStringLiteral("Text")) == text)
                return values.value(QStringLiteral("AlertColor")).toString();
        }
        return QString();
    };
    QCOMPARE(colourOf(QStringLiteral("pump fault")), QStringLiteral("DemoAlarm"));
    QDateTime time;
    int index = 0;
    QString error;
    QVERIFY2(AlertPlayer::newestUnacknowledged(QStringLiteral("pump1.alarm"), time, index, error) &&
                 AlertPlayer::acknowledgePair(QStringLiteral("pump1.alarm"), time, index, error),
             qPrintable(error));
    // The acknowledged alarm shows the steady colour of its state.
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(QStringLiteral("pump fault")), QStringLiteral("DemoAlarmAck"), 30000);
    const int row = rowOf(QStringLiteral("pump fault"));
    QCOMPARE(m_screen->model()->data(m_screen->model()->index(row, 0), Qt::BackgroundRole),
             QVariant(QBrush(QColor(230, 40, 40))));
}

QTEST_MAIN(DemoScreenTest)
#include "tst_demoscreen.moc"
