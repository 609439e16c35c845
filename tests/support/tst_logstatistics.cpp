/*
 * Drives a MsgLoggerStatistics label through the MsgLoggerModel buffer it watches and checks what
 * a user would see: the count, the background colour, the reports of critical messages and the
 * history dialog. Before each test init() makes a new buffer and label and joins them with
 * setModel(); cleanup() destroys both. Tests add messages through log(), and the buffer's changes
 * then update the label. A click on the label opens a DialogLogHistory as its child, which
 * dialog(), table() and total() find again by type or object name, so they need a click first. The
 * coloured model is tested on its own, on top of the same buffer.
 */
#include "DialogLogHistory.h"
#include "ModelCheck.h"
#include "MsgLoggerColoredModel.h"
#include "MsgLoggerModel.h"
#include "MsgLoggerStatistics.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QtTest>

Q_DECLARE_METATYPE(MsgLoggerEnums::LogSeverity)

namespace {
// The label and the coloured model are both compared with these exact values, so a change of shade
// in either of them fails here.
const QColor WarningColor(255, 255, 192);
const QColor CriticalColor(255, 192, 192);

// The background the label shows; invalid when it fills none.
QColor background(const QLabel& label)
{
    // The palette returns a colour even when the label does not paint it, so the fill flag decides
    // first. The invalid QColor() equals the QColor() that the data rows use for "no colour".
    return label.autoFillBackground() ? label.palette().color(label.backgroundRole()) : QColor();
}
}

// The footer's message counter, the coloured log model and the history dialog.
class tst_LogStatistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newLabelShowsNoMessages();
    void countAndColourOfTheWorstSeverity_data();
    void countAndColourOfTheWorstSeverity();
    void eachCriticalMessageIsReportedOnce();
    void criticalMessagesSeenUnderOtherPopupSeverityAreNotReportedLater();
    void anotherBufferReplacesTheFirst();
    void messagesOfAWorkerThreadReachTheLabel();
    void severityColours_data();
    void severityColours();
    void clickOpensOneHistoryDialog();
    void resetEmptiesTheLog();
    void severitiesSortByNumber();

private:
    // Writes to m_buffer whatever buffer the label watches at the moment;
    // anotherBufferReplacesTheFirst() relies on that to write to the abandoned one.
    void log(MsgLoggerEnums::LogSeverity severity, const QString& text)
    {
        // Each message a millisecond after the one before, as the buffer tells them apart by time.
        m_time = m_time.addMSecs(1);
        m_buffer->addMessage(m_time, severity, text);
    }
    // Null while no dialog is open. table() and total() dereference the result unchecked, so call
    // them only after a click has opened one.
    DialogLogHistory* dialog() const { return m_label->findChild<DialogLogHistory*>(); }
    QTableView* table() const { return dialog()->findChild<QTableView*>(QStringLiteral("tableView")); }
    QString total() const { return dialog()->findChild<QLabel*>(QStringLiteral("labelCount"))->text(); }

    QSharedPointer<MsgLoggerModel> m_buffer;
    MsgLoggerStatistics* m_label = nullptr;
    // Time of the last message from log(). It starts at the current time in init() and rises by
    // one millisecond a call, so two quick messages cannot share a time.
    QDateTime m_time;
};

void tst_LogStatistics::init()
{
    m_buffer.reset(new MsgLoggerModel);
    m_label = new MsgLoggerStatistics(nullptr);
    m_label->setModel(m_buffer);
    m_time = QDateTime::currentDateTime();
}

void tst_LogStatistics::cleanup()
{
    // The label goes first and takes a dialog still open with it as its child, so neither is left
    // when the test drops its reference to the buffer.
    delete m_label;
    m_buffer.reset();
}

void tst_LogStatistics::newLabelShowsNoMessages()
{
    // A label of its own, because init() has already given m_label a buffer. This one shows the
    // state before setModel() was ever called.
    MsgLoggerStatistics label(nullptr);
    QCOMPARE(label.text(), QStringLiteral("Messages: 0"));
    QVERIFY(!background(label).isValid());
}

void tst_LogStatistics::countAndColourOfTheWorstSeverity_data()
{
    QTest::addColumn<QList<int>>("severities");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    // The numbers are severities: 0 debug, 1 info, 2 warning, 3 critical. The last row has its
    // critical message in the middle, so a label coloured by the newest message, an info, would
    // fail.
    QTest::newRow("info only") << QList<int>{1, 1, 0} << "Messages: 3" << QColor();
    QTest::newRow("worst warning") << QList<int>{1, 2, 0} << "Messages: 3" << WarningColor;
    QTest::newRow("critical among them") << QList<int>{2, 3, 1} << "Messages: 3" << CriticalColor;
}

void tst_LogStatistics::countAndColourOfTheWorstSeverity()
{
    QFETCH(QList<int>, severities);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    // The text follows the buffer's next change, not the setting of the buffer.
    log(MsgLoggerEnums::Warning, QStringLiteral("before"));
    // Without this the warning "before" would stay in the buffer: the first row would count 4
    // instead of 3 and show the warning colour instead of none.
    m_buffer->clear();
    for (int severity : severities)
        log(static_cast<MsgLoggerEnums::LogSeverity>(severity), QStringLiteral("message"));
    QCOMPARE(m_label->text(), text);
    QCOMPARE(background(*m_label), color);

    // An empty buffer shows no background, whatever severity is reported with it.
    m_label->contentChanged(0, MsgLoggerEnums::Critical);
    QCOMPARE(m_label->text(), QStringLiteral("Messages: 0"));
    QVERIFY(!background(*m_label).isValid());
}

void tst_LogStatistics::eachCriticalMessageIsReportedOnce()
{
    // The spy records only what is emitted after its creation, so it has to exist before the first
    // message.
    QSignalSpy reported(m_label, &MsgLoggerStatistics::criticalMessage);
    log(MsgLoggerEnums::Critical, QStringLiteral("first failure"));
    log(MsgLoggerEnums::Critical, QStringLiteral("second failure"));
    QCOMPARE(reported.count(), 2);
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("first failure"));
    QCOMPARE(reported.at(1).at(0).toString(), QStringLiteral("second failure"));

    // The worst severity is still Critical, but nothing new is critical.
    log(MsgLoggerEnums::Info, QStringLiteral("info"));
    QCOMPARE(reported.count(), 2);

    // Of several critical messages between two changes only the newest is reported.
    m_buffer->blockSignals(true);
    log(MsgLoggerEnums::Critical, QStringLiteral("third"));
    log(MsgLoggerEnums::Critical, QStringLiteral("fourth"));
    // Signals emitted while blocked are lost, not delivered late. The label therefore learns of
    // both messages only from the change that the Debug message below causes.
    m_buffer->blockSignals(false);
    log(MsgLoggerEnums::Debug, QStringLiteral("debug"));
    // Two reports from the start of the test plus one for "fourth"; "third" gets none.
    QCOMPARE(reported.count(), 3);
    QCOMPARE(reported.at(2).at(0).toString(), QStringLiteral("fourth"));
}

void tst_LogStatistics::criticalMessagesSeenUnderOtherPopupSeverityAreNotReportedLater()
{
    QSignalSpy reported(m_label, &MsgLoggerStatistics::criticalMessage);
    // One severity below Critical and one above it: neither setting may let a critical message be
    // reported.
    for (MsgLoggerEnums::LogSeverity other : {MsgLoggerEnums::Warning, MsgLoggerEnums::Disabled}) {
        m_label->setPopupSeverity(other);
        log(MsgLoggerEnums::Critical, QStringLiteral("quiet failure"));
        QCOMPARE(reported.count(), 0);
    }
    m_label->setPopupSeverity(MsgLoggerEnums::Critical);
    // This change comes while two unreported critical messages are still in the buffer. They were
    // seen under the other settings, so going back to Critical must not bring them up.
    log(MsgLoggerEnums::Info, QStringLiteral("info"));
    QCOMPARE(reported.count(), 0);
    log(MsgLoggerEnums::Critical, QStringLiteral("loud failure"));
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("loud failure"));
}

void tst_LogStatistics::anotherBufferReplacesTheFirst()
{
    QSharedPointer<MsgLoggerModel> other(new MsgLoggerModel);
    m_label->setModel(other);
    log(MsgLoggerEnums::Warning, QStringLiteral("old buffer"));
    // A count of 1 here would mean that the label still listens to its first buffer.
    QCOMPARE(m_label->text(), QStringLiteral("Messages: 0"));
    other->addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, QStringLiteral("new buffer"));
    QCOMPARE(m_label->text(), QStringLiteral("Messages: 1"));

    // A null buffer detaches the label but does not reset it: the text stays at 1 instead of
    // falling back to 0 or rising to 2.
    m_label->setModel(QSharedPointer<MsgLoggerModel>());
    other->addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, QStringLiteral("unseen"));
    QCOMPARE(m_label->text(), QStringLiteral("Messages: 1"));
}

void tst_LogStatistics::messagesOfAWorkerThreadReachTheLabel()
{
    QSignalSpy reported(m_label, &MsgLoggerStatistics::criticalMessage);
    // The worker captures its own shared reference, so the buffer stays alive for it without
    // reaching into the test object from another thread.
    const QSharedPointer<MsgLoggerModel> buffer = m_buffer;
    QThread* worker = QThread::create([buffer]() {
        buffer->addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, QStringLiteral("from a worker"));
    });
    worker->start();
    // wait() blocks this thread without running its event loop. An update queued to the label can
    // arrive only in the retrying comparison below, which processes events.
    QVERIFY(worker->wait(60000));
    // QThread::create() leaves the thread object to the caller, and it may be deleted only once
    // the thread has finished.
    delete worker;
    QTRY_COMPARE_WITH_TIMEOUT(m_label->text(), QStringLiteral("Messages: 1"), 30000);
    QCOMPARE(background(*m_label), CriticalColor);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("from a worker"));
}

void tst_LogStatistics::severityColours_data()
{
    // The column is an int rather than the enum, so that a number outside the enum, 17, can be
    // passed too.
    QTest::addColumn<int>("severity");
    QTest::addColumn<QColor>("color");
    QTest::newRow("debug") << 0 << QColor();
    QTest::newRow("info") << 1 << QColor();
    QTest::newRow("warning") << 2 << WarningColor;
    QTest::newRow("critical") << 3 << CriticalColor;
    QTest::newRow("disabled") << 4 << QColor();
    QTest::newRow("out of range") << 17 << QColor();
}

void tst_LogStatistics::severityColours()
{
    QFETCH(int, severity);
    QFETCH(QColor, color);
    QCOMPARE(MsgLoggerColoredModel::colorOfSeverity(severity), color);

    MsgLoggerColoredModel colored(nullptr);
    // Attached before the source model is set, so the tester also follows the signals sent when
    // the source is set and when the message is added.
    QAbstractItemModelTester tester(&colored, ModelCheck::reporting());
    colored.setSourceModel(m_buffer.data());
    // 17 is no severity that could be logged, so Info stands in for it. Info has no colour either,
    // so the expectations below hold for both.
    if (severity <= MsgLoggerEnums::Disabled)
        log(static_cast<MsgLoggerEnums::LogSeverity>(severity), QStringLiteral("message"));
    else
        log(MsgLoggerEnums::Info, QStringLiteral("message"));
    // Only the severity column is coloured; a severity without colour paints nothing.
    const QBrush brush = colored.index(0, 1).data(Qt::BackgroundRole).value<QBrush>();
    // For a severity without colour the model's data converts to a default QBrush, whose style is
    // NoBrush.
    QCOMPARE(brush.style(), color.isValid() ? Qt::SolidPattern : Qt::NoBrush);
    if (color.isValid())
        QCOMPARE(brush.color(), color);
    QVERIFY(!colored.index(0, 2).data(Qt::BackgroundRole).isValid());
    QCOMPARE(colored.index(0, 2).data().toString(), QStringLiteral("message"));
}

void tst_LogStatistics::clickOpensOneHistoryDialog()
{
    log(MsgLoggerEnums::Warning, QStringLiteral("something"));
    m_label->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_label, 30000));
    QTest::mouseClick(m_label, Qt::LeftButton);
    // The second click must reuse the open dialog; a second child would make the count below 2.
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(m_label->findChildren<DialogLogHistory*>().size(), 1);
    DialogLogHistory* first = dialog();
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Log message history"));
    QCOMPARE(first->size(), QSize(617, 309));
    QCOMPARE(table()->model()->rowCount(), 1);
    QCOMPARE(total(), QStringLiteral("Total: 1"));
    QCOMPARE(table()->columnWidth(0), 170);
    QCOMPARE(table()->columnWidth(1), 72);
    QCOMPARE(table()->horizontalHeader()->sectionResizeMode(2), QHeaderView::ResizeToContents);

    // New messages show at once.
    log(MsgLoggerEnums::Info, QStringLiteral("more"));
    QCOMPARE(total(), QStringLiteral("Total: 2"));

    // Close deletes the dialog; the next click opens a fresh one.
    QPointer<DialogLogHistory> closed(first);
    QDialogButtonBox* buttons = first->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    // QPointer turns null when its object is destroyed. The retry loop runs the event loop, which
    // a deferred deletion needs.
    QTRY_VERIFY_WITH_TIMEOUT(closed.isNull(), 30000);
    QTest::mouseClick(m_label, Qt::LeftButton);
    QVERIFY(dialog());
    QVERIFY(dialog()->isVisible());
    // The messages belong to the buffer, not to the dialog, so a fresh dialog shows both again.
    QCOMPARE(total(), QStringLiteral("Total: 2"));
}

void tst_LogStatistics::resetEmptiesTheLog()
{
    log(MsgLoggerEnums::Critical, QStringLiteral("failure"));
    log(MsgLoggerEnums::Info, QStringLiteral("info"));
    QTest::mouseClick(m_label, Qt::LeftButton);
    QDialogButtonBox* buttons = dialog()->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Reset), Qt::LeftButton);
    // One Reset has to reach every view of the log: the buffer, the dialog's table and total, and
    // the label.
    QCOMPARE(m_buffer->rowCount(), 0);
    QCOMPARE(table()->model()->rowCount(), 0);
    QCOMPARE(total(), QStringLiteral("Total: 0"));
    QCOMPARE(m_label->text(), QStringLiteral("Messages: 0"));
    QVERIFY(!background(*m_label).isValid());
    // Unlike Close, Reset leaves the dialog open.
    QVERIFY(dialog()->isVisible());
}

void tst_LogStatistics::severitiesSortByNumber()
{
    // Logged as 3, 0, 2, 1, so neither the order of arrival (c, d, w, i) nor that of the texts (c,
    // d, i, w) matches the expected d, i, w, c.
    log(MsgLoggerEnums::Critical, QStringLiteral("c"));
    log(MsgLoggerEnums::Debug, QStringLiteral("d"));
    log(MsgLoggerEnums::Warning, QStringLiteral("w"));
    log(MsgLoggerEnums::Info, QStringLiteral("i"));
    QTest::mouseClick(m_label, Qt::LeftButton);
    QTableView* view = table();
    view->sortByColumn(1, Qt::AscendingOrder);
    // Read through the view's own model, whose rows follow the sorting; m_buffer need not be in
    // that order.
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, 2).data().toString();
    // By their names the order would be Debug, Error, Info, Warning.
    QCOMPARE(texts, (QStringList{"d", "i", "w", "c"}));
}

QTEST_MAIN(tst_LogStatistics)
#include "tst_logstatistics.moc"
