#include "ScreenFixture.h"

#include "Constants.h"

#include "AlarmSourceOnline.h"
#include "AlertPlayer.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingProducer.h"
#include "Sim.h"
#include "SimProject.h"
#include "SysConnectMonitor.h"
#include "TestAnimationDriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTreeView>

namespace {
SimProject& project()
{
    // Its later alert steps play while the program runs.
    static SimProject theProject;
    return theProject;
}

const MsgLoggingProducer* loggerOf(QWidget* widget)
{
    return dynamic_cast<const MsgLoggingProducer*>(widget);
}
}

ScreenFixture::ScreenFixture() : m_stream(&m_output), m_library(libraryFile()) {}

ScreenFixture::~ScreenFixture()
{
    remove();
}

QString ScreenFixture::projectFolder()
{
    static QTemporaryDir folder;
    static const bool made = QDir(folder.path()).mkpath(QStringLiteral("bin/plugins")) &&
                             QDir(folder.path()).mkpath(QStringLiteral("colorDB")) &&
                             QDir(folder.path()).mkpath(QStringLiteral("pictures"));
    return made ? folder.path() : QString();
}

bool ScreenFixture::setUpProject(const QByteArray& description, QString& error)
{
    // A renewal the platform refuses is tried twice more, soon, rather than three times
    // 5 seconds apart.
    AlarmSourceOnline::setRenewalRetries(2, 50);
    return project().read(description, projectFolder(), error) && project().setUp(error);
}

QString ScreenFixture::libraryFile()
{
    return EwoLibrary::resolve(QStringLiteral("DRAVIK"), QStringLiteral(STAGE_WIDGET_DIR));
}

bool ScreenFixture::place(QString& error)
{
    remove();
    TestAnimationDriver::instance();
    if (!m_library.load(error))
        return false;
    m_host = std::make_unique<PanelHost>(m_stream);
    if (!m_host->place(m_library, error))
        return false;
    // A panel of a small operator display: every change repaints what it shows.
    m_host->panel()->resize(800, 450);
    connect(m_host->object(), &BaseExternWidget::eventRaised, this, &ScreenFixture::eventRaised);
    // The log buffer keeps the newest messages only: Critical ones are noted as they come.
    m_criticals = logTexts(MsgLoggerEnums::Critical);
    const MsgLoggingProducer* logger = loggerOf(widget());
    if (const QSharedPointer<MsgLoggerModel> buffer = logger ? logger->getLogBuffer() : nullptr) {
        MsgLoggerModel* model = buffer.data();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this, model](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) {
                if (model->data(model->index(row, 1), Qt::EditRole).toInt() == int(MsgLoggerEnums::Critical))
                    m_criticals << model->data(model->index(row, 2)).toString();
            }
        });
    }
    // Critical messages are not shown, unless a test asks for it.
    setProperty("displayCriticalMsg", int(MsgLoggerEnums::None));
    // Messages from Info up are stored (a test that reads Debug messages asks for them),
    // none is printed, without function names.
    setProperty("userLogSeverity", int(MsgLoggerEnums::Info));
    setProperty("logSeverity", int(MsgLoggerEnums::Disabled));
    setProperty("logFunction", int(MsgLoggerEnums::NoFuncName));
    return true;
}

void ScreenFixture::remove()
{
    const bool placed = m_host != nullptr;
    m_host.reset();
    m_events.clear();
    m_criticals.clear();
    // Animations of the screen's widgets that ran while they went (a fading clear
    // button, say) run out.
    if (placed)
        TestAnimationDriver::runOut();
    // Deferred deletions (the proxy model) happen before the next screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BaseExternWidget* ScreenFixture::object() const
{
    return m_host ? m_host->object() : nullptr;
}

QWidget* ScreenFixture::widget() const
{
    return object() ? object()->widget() : nullptr;
}

QAbstractItemModel* ScreenFixture::model() const
{
    QTreeView* view = child<QTreeView>("treeView");
    return view ? view->model() : nullptr;
}

QStringList ScreenFixture::sortedColumnTexts(int column) const
{
    QStringList texts;
    const QAbstractItemModel* table = model();
    for (int row = 0; table && row < table->rowCount(); ++row)
        texts << table->data(table->index(row, column)).toString();
    texts.sort();
    return texts;
}

QStringList ScreenFixture::alarmTexts(const QString& columnTitle) const
{
    QStringList texts;
    const QAbstractItemModel* table = model();
    if (!table)
        return texts;
    int column = -1;
    for (int section = 0; section < table->columnCount() && column < 0; ++section) {
        if (table->headerData(section, Qt::Horizontal, Qt::EditRole) == columnTitle)
            column = section;
    }
    const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        for (int row = 0; row < table->rowCount(parent); ++row) {
            const QModelIndex index = table->index(row, 0, parent);
            if (table->hasChildren(index))
                collect(index);
            else
                texts << table->index(row, column, parent).data().toString();
        }
    };
    collect(QModelIndex());
    texts.sort();
    return texts;
}

bool ScreenFixture::writeColorDatabase(const QByteArray& content)
{
    QFile colors(projectFolder() + QStringLiteral("/colorDB/colors"));
    return colors.open(QIODevice::WriteOnly) && colors.write(content) == content.size();
}

QVariant ScreenFixture::call(const QString& method, QList<QVariant> arguments, QString& error)
{
    error.clear();
    return object() ? object()->invokeMethod(method, arguments, error) : QVariant();
}

QVariant ScreenFixture::call(const QString& method, QList<QVariant> arguments)
{
    QString error;
    const QVariant result = call(method, arguments, error);
    if (!error.isEmpty())
        qWarning("%s: %s", qPrintable(method), qPrintable(error));
    return result;
}

void ScreenFixture::addCallColumns()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
}

QString ScreenFixture::verifyCallRow()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QString given;
    const QVariant answer = call(method, arguments, given);
    [&]() {
        QCOMPARE(answer.isValid(), result.isValid());
        QCOMPARE(answer, result);
        if (error == QLatin1String("<count>"))
            QVERIFY2(given.startsWith(method) && given != result.toString(), qPrintable(given));
        else
            QCOMPARE(given, error);
    }();
    return error;
}

bool ScreenFixture::setProperty(const char* name, const QVariant& value)
{
    return widget() && widget()->setProperty(name, value);
}

bool ScreenFixture::showAlarms(const QString& configDp, int rows)
{
    return setProperty("basicConfigDp", configDp) &&
           waitFor([this, rows] { return model() && model()->rowCount() == rows; }, 30000);
}

std::unique_ptr<ScreenFixture> ScreenFixture::placeShowing(const QString& configDp, int rows, int reconnectDelayMs)
{
    auto screen = std::make_unique<ScreenFixture>();
    QString error;
    if (!screen->place(error) || !screen->showAlarms(configDp, rows)) {
        qWarning() << "screen not placed:" << error;
        return nullptr;
    }
    SysConnectMonitor::getInstance(loggerOf(screen->widget()))->setReconnectDelay(reconnectDelayMs);
    return screen;
}

QString ScreenFixture::changeSystem(const QList<ScreenFixture*>& screens, const QString& system, unsigned int number,
                                    bool connected)
{
    if (screens.isEmpty())
        return QStringLiteral("no screen");
    QString failure;
    if (!screens.first()->host().setSystemConnected(system, connected, failure))
        return failure;
    const QVariantMap event{{QStringLiteral("reason"), connected ? "connected" : "disconnected"},
                            {QStringLiteral("systemName"), system},
                            {QStringLiteral("system"), number}};
    for (ScreenFixture* screen : screens.mid(1)) {
        screen->call(QStringLiteral("sysConnectDist"), {event}, failure);
        if (!failure.isEmpty())
            return failure;
    }
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(loggerOf(screens.first()->widget()));
    if (!waitFor([&] {
            return monitor->m_systems.value(number).connected == connected && !monitor->isReconnectPending(number) &&
                   !renewalsWaiting();
        }) ||
        !sim::waitForIdle())
        return QStringLiteral("%1 does not settle").arg(system);
    return QString();
}

bool ScreenFixture::renewalsWaiting()
{
    for (const QWeakPointer<AbstractAlarmSource>& instance : AbstractAlarmSource::getAllInstances()) {
        const auto* source = dynamic_cast<const AlarmSourceOnline*>(instance.toStrongRef().data());
        if (source && source->isRenewalScheduled())
            return true;
    }
    return false;
}

void ScreenFixture::reconnectLostSystems(unsigned int last)
{
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(loggerOf(widget()));
    for (unsigned int number = 2; number <= last; ++number) {
        QString ignored;
        if (!monitor->m_systems.value(number).connected)
            host().setSystemConnected(QStringLiteral("Sys%1").arg(number), true, ignored);
    }
}

QString ScreenFixture::priorityFilter(const QString& numbers)
{
    return QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true,
        "filters": [{"filter": {"valueId": "Priority", "numbers": "%1"}}]}]})")
        .arg(numbers);
}

bool ScreenFixture::embedPriorityFilter(const QString& numbers)
{
    const QAbstractItemModel* before = model();
    QString error;
    const QVariant result = call(QStringLiteral("applyEmbeddedFilter"), {priorityFilter(numbers)}, error);
    return result == QVariant(QString()) && error.isEmpty() && model() != before;
}

bool ScreenFixture::queryLastHour(const QStringList& systems)
{
    call(QStringLiteral("enableWarningPopup"), {false});
    const QDateTime now = QDateTime::currentDateTime();
    QString error;
    const QVariant result =
        call(QStringLiteral("queryArchived"), {now.addSecs(-3600), now.addSecs(600), systems}, error);
    return result == QVariant(QString()) && error.isEmpty() && waitFor([this] {
               return widget()->property("sourceState").toInt() == int(Constants::QueryFinished);
           });
}

QList<ScreenFixture::Event> ScreenFixture::takeEvents(const QString& name)
{
    QList<Event> taken;
    for (auto event = m_events.begin(); event != m_events.end();) {
        if (name.isEmpty() || event->name == name) {
            taken.append(*event);
            event = m_events.erase(event);
        } else {
            ++event;
        }
    }
    return taken;
}

QStringList ScreenFixture::logTexts(MsgLoggerEnums::LogSeverity severity) const
{
    QStringList texts;
    const MsgLoggingProducer* logger = loggerOf(widget());
    const QSharedPointer<MsgLoggerModel> buffer = logger ? logger->getLogBuffer() : QSharedPointer<MsgLoggerModel>();
    if (!buffer)
        return texts;
    for (int row = 0; row < buffer->rowCount(); ++row) {
        if (buffer->data(buffer->index(row, 1), Qt::EditRole).toInt() == int(severity))
            texts << buffer->data(buffer->index(row, 2)).toString();
    }
    return texts;
}

QStringList ScreenFixture::criticalTexts() const
{
    return m_criticals;
}

void ScreenFixture::clearLog()
{
    const MsgLoggingProducer* logger = loggerOf(widget());
    if (logger && logger->getLogBuffer())
        logger->getLogBuffer()->clear();
}

QStringList ScreenFixture::takeLines()
{
    m_stream.flush();
    const QStringList lines = m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_output.clear();
    return lines;
}

bool ScreenFixture::closeAlert(const QString& dpe, QString& error)
{
    QDateTime came;
    int index = 0;
    return AlertPlayer::newestPending(dpe, came, index, error) &&
           AlertPlayer::went(dpe, came, index, {}, QDateTime::currentDateTime(), error) &&
           AlertPlayer::acknowledgePair(dpe, came, index, error);
}

bool ScreenFixture::rowExpectsRefusal()
{
    if (QTest::currentTestFunction() != QLatin1String("argumentChecks") || !QTest::currentDataTag())
        return false;
    QFETCH(QString, error);
    return !error.isEmpty();
}

bool ScreenFixture::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

void ScreenFixture::whenMenu(QObject* context, std::function<bool(QMenu*)> step, int tries)
{
    QTimer::singleShot(10, context, [context, step, tries]() {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && step(menu))
            return;
        if (tries > 0)
            whenMenu(context, step, tries - 1);
    });
}

void ScreenFixture::eventRaised(const QString& name, const QList<QVariant>& values)
{
    Event event{name, values, QVariantMap()};
    if (values.size() == 1 && values.at(0).type() == QVariant::Map)
        event.args = values.at(0).toMap();
    m_events.append(event);
}
