/*
 * Checks the path of a log message from a producer to the output streams and to the rows of a
 * buffer model. MSG_LOG asks the producer whether a severity is logged and only then builds the
 * message; one threshold decides about printing, the other about storing. Buffers have a limited
 * number of rows, announce changes by signals and accept messages from other threads, which become
 * rows once the model's own thread handles them. The multi-producer tests cover how settings of
 * several buffers are combined, how a shared buffer is counted and how changes reach the combined
 * settings.
 */
#include <QtTest>

#include "ModelCheck.h"
#include "MsgLoggerEnums.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingMessage.h"
#include "MsgLoggingMultiProducer.h"
#include "MsgLoggingOwner.h"
#include "MsgLoggingProducer.h"

#include <QAbstractItemModelTester>
#include <QMetaEnum>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace
{
// Redirects the process's standard output and standard error file
// descriptors into temporary files while it is running.
class OutputCapture
{
public:
    // The redirection works on file descriptors, so it catches output however it is written,
    // including what Qt Test itself prints meanwhile. Tests should fetch the texts before they
    // compare, or a failure message may end up in the file.
    OutputCapture()
    {
        m_out.open();
        m_err.open();
        // Text still waiting in the C buffers belongs to the old target. It has to be written
        // before the descriptors are changed, or it would land in the capture.
        fflush(stdout);
        fflush(stderr);
        // The duplicates keep the real targets open, because dup2 closes what the descriptors
        // referred to before.
        m_savedOut = dup(STDOUT_FILENO);
        m_savedErr = dup(STDERR_FILENO);
        dup2(m_out.handle(), STDOUT_FILENO);
        dup2(m_err.handle(), STDERR_FILENO);
    }
    // A failed check returns from the test early; the destructor then gives the process its output
    // back.
    ~OutputCapture() { stop(); }

    // Ends the capture and loads both texts. It may be called repeatedly: out(), err() and the
    // destructor all come here, and after the first call the rest do nothing.
    void stop()
    {
        if (m_savedOut < 0)
            return;
        // This time the waiting text belongs to the capture, so it must be flushed while the
        // descriptors still point to the files.
        fflush(stdout);
        fflush(stderr);
        dup2(m_savedOut, STDOUT_FILENO);
        dup2(m_savedErr, STDERR_FILENO);
        // The duplicates are no longer needed, and each capture would otherwise leave two
        // descriptors open.
        close(m_savedOut);
        close(m_savedErr);
        m_savedOut = m_savedErr = -1;
        // Both texts are read at once, so out() followed by err() returns the two sides of the
        // same capture.
        m_outText = readAll(m_out);
        m_errText = readAll(m_err);
    }

    // Asking for the text ends the capture. What is printed afterwards goes to the real output and
    // is not included.
    QString out()
    {
        stop();
        return m_outText;
    }
    QString err()
    {
        stop();
        return m_errText;
    }

private:
    static QString readAll(QTemporaryFile& file)
    {
        // The file is opened a second time by name, because the redirected descriptor shares its
        // position with the temporary file and stands behind the last text written. The new one
        // starts at the beginning.
        QFile reader(file.fileName());
        reader.open(QIODevice::ReadOnly);
        return QString::fromUtf8(reader.readAll());
    }

    QTemporaryFile m_out;
    QTemporaryFile m_err;
    // A value of -1 means that no capture is running; stop() relies on this to do its work only
    // once.
    int m_savedOut = -1;
    int m_savedErr = -1;
    QString m_outText;
    QString m_errText;
};

// A root producer whose buffer settings the tests reach directly.
class RootProducer : public MsgLoggingProducer
{
public:
    using MsgLoggingProducer::MsgLoggingProducer;
    using MsgLoggingProducer::setLogBuffer;

    // The pointer stays owned by the shared pointer in the producer, so it must not be deleted or
    // kept longer than the buffer. It is null for a producer without a buffer.
    MsgLoggerModel* buffer() const { return getLogBuffer().data(); }

    // The name, the parameter types and the const are part of the texts expected by
    // functionPrefix. A change here has to be repeated in longNameOfLogger.
    void logIn_dpGet(MsgLoggerEnums::LogSeverity severity, const QString& text) const
    {
        MSG_LOG(this, severity) << text;
    }
};

QString longNameOfLogger()
{
    // The name the compiler gives RootProducer::logIn_dpGet.
    return QStringLiteral("void {anonymous}::RootProducer::logIn_dpGet(MsgLoggerEnums::LogSeverity, const QString&) const");
}

// Takes the rows back out through the model's interface. The edit role gives the real time and
// severity, where the display role would give formatted text.
QList<MsgLoggerModel::MessageLogItem> rows(const MsgLoggerModel& model)
{
    QList<MsgLoggerModel::MessageLogItem> result;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The item is filled in the order time, text, severity, while the columns are time,
        // severity, text. That is why column 2 is read before column 1.
        result.append({model.data(model.index(row, 0), Qt::EditRole).toDateTime(),
                       model.data(model.index(row, 2)).toString(),
                       static_cast<MsgLoggerEnums::LogSeverity>(model.data(model.index(row, 1), Qt::EditRole).toInt())});
    }
    return result;
}
} // namespace

// The class holds no data: each test builds its own producers and buffers, so settings and rows
// don't carry over from one test to the next.
class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void enumerations();
    void newBuffer();

    void routing_data();
    void routing();
    void functionPrefix_data();
    void functionPrefix();
    void timeStamp();
    void notLoggedIsNotBuilt();
    void childSharesParentBuffer();

    void rowBoundAndContentChanged();
    void maxSeverityFollowsDroppedRows();
    void lastOfSeverity_data();
    void lastOfSeverity();
    void clear();
    void cellTexts_data();
    void cellTexts();
    void headerTexts();

    void temporaryThresholdExpires();
    void temporaryExpiryNoticedOnceAcrossThreads();
    void workerThreadAdditionsReachViewInOrder();
    void workerThreadAdditionsKeepRowBound();
    void guiAdditionAppliesQueuedOnesFirst();
    void receiversMayReadTheBuffer();

    void producerWithoutBuffer();

    void multiCombinesSettings();
    void multiStoresOncePerBuffer();
    void multiCountsSharedBuffers();
    void multiRegistrationRefusals();
    void multiNestedFollowsFirstBuffer();
    void multiFollowsOwnerSettings();
    void multiTemporaryThreshold();
    void multiExpiryOnWorkerReachesMulti();
    void multiOutlivedByProducers();
};

void TestLogging::enumerations()
{
    const QMetaObject& meta = MsgLoggerEnums::staticMetaObject;
    // The lookup goes by name, so it fails if an enumeration is no longer registered with the meta
    // object, even though the code would still compile.
    const QMetaEnum severity = meta.enumerator(meta.indexOfEnumerator("LogSeverity"));
    QVERIFY(severity.isValid());
    // Thresholds compare these numbers, so their order carries meaning: Debug is the lowest and
    // Disabled lies above Critical. cellTexts_data also uses them directly.
    QCOMPARE(severity.keyToValue("Debug"), 0);
    QCOMPARE(severity.keyToValue("Disabled"), 4);
    const QMetaEnum func = meta.enumerator(meta.indexOfEnumerator("LogFunctionDetails"));
    QCOMPARE(func.keyToValue("LongFuncName"), 2);
    const QMetaEnum display = meta.enumerator(meta.indexOfEnumerator("DisplayCritical"));
    QCOMPARE(display.keyToValue("InPlaceOfTable"), 2);
}

void TestLogging::newBuffer()
{
    // Without a parent argument the producer gets a buffer of its own. Passing a null parent is
    // different, see producerWithoutBuffer.
    RootProducer root;
    QCOMPARE(root.getLogThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(root.getLogUserLogThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(root.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QCOMPARE(root.isLogAddTime(), false);
    QCOMPARE(root.isMulti(), false);
    // Only a multi-producer keeps such a list. For a plain producer it is empty although there is
    // a buffer.
    QVERIFY(root.getUniqueLogBuffers().isEmpty());
    QCOMPARE(root.buffer()->rowCount(), 0);
    QCOMPARE(root.buffer()->columnCount(), 3);
    // An empty buffer reports the lowest severity, so the first message above Debug raises it.
    QCOMPARE(root.buffer()->getMaxSeverity(), MsgLoggerEnums::Debug);
    QCOMPARE(root.buffer()->getThreshold(), MsgLoggerEnums::Warning);
    QVERIFY(root.isLogged(MsgLoggerEnums::Warning));
    QVERIFY(!root.isLogged(MsgLoggerEnums::Info));
}

// The first threshold decides about printing and the second, the user threshold, about storing; a
// message passes if its severity is at least the threshold. Printed messages go to stderr from
// Warning upwards and to stdout below that.
void TestLogging::routing_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("userThreshold");
    QTest::addColumn<int>("severity");
    QTest::addColumn<bool>("toStdout");
    QTest::addColumn<bool>("toStderr");
    QTest::addColumn<bool>("stored");

    using E = MsgLoggerEnums::LogSeverity;
    QTest::newRow("defaults, warning") << int(E::Warning) << int(E::Warning) << int(E::Warning) << false << true << true;
    QTest::newRow("defaults, critical") << int(E::Warning) << int(E::Warning) << int(E::Critical) << false << true << true;
    QTest::newRow("defaults, info") << int(E::Warning) << int(E::Warning) << int(E::Info) << false << false << false;
    // Debug is 0 and reaches the print threshold 0, but not the user threshold 2, so it is printed
    // and not stored.
    QTest::newRow("debug printed to stdout") << int(E::Debug) << int(E::Warning) << int(E::Debug) << true << false << false;
    QTest::newRow("info printed and stored") << int(E::Info) << int(E::Info) << int(E::Info) << true << false << true;
    // Warning is 2: below the print threshold 3, above the user threshold 0.
    QTest::newRow("stored, not printed") << int(E::Critical) << int(E::Debug) << int(E::Warning) << false << false << true;
    // Disabled is 4, which even Critical with 3 doesn't reach. It switches off printing only, as
    // storing has its own threshold.
    QTest::newRow("printing disabled") << int(E::Disabled) << int(E::Critical) << int(E::Critical) << false << false << true;
    QTest::newRow("all off") << int(E::Disabled) << int(E::Disabled) << int(E::Critical) << false << false << false;
}

void TestLogging::routing()
{
    QFETCH(int, threshold);
    QFETCH(int, userThreshold);
    QFETCH(int, severity);
    QFETCH(bool, toStdout);
    QFETCH(bool, toStderr);
    QFETCH(bool, stored);

    RootProducer root;
    root.buffer()->setThreshold(MsgLoggerEnums::LogSeverity(threshold));
    root.buffer()->setUserLogThreshold(MsgLoggerEnums::LogSeverity(userThreshold));

    OutputCapture capture;
    root.logIn_dpGet(MsgLoggerEnums::LogSeverity(severity), QStringLiteral("x 42"));
    // Both texts are fetched before the first comparison, so that a failure message reaches the
    // real output.
    const QString out = capture.out();
    const QString err = capture.err();

    QCOMPARE(out, toStdout ? QStringLiteral("x 42\n") : QString());
    QCOMPARE(err, toStderr ? QStringLiteral("x 42\n") : QString());
    // Exactly one row or none: a message that is both printed and stored must not be added twice.
    QCOMPARE(root.buffer()->rowCount(), stored ? 1 : 0);
    if (stored) {
        // The line end is added for printing only and isn't part of the stored text.
        QCOMPARE(root.buffer()->data(root.buffer()->index(0, 2)).toString(), QStringLiteral("x 42"));
        QCOMPARE(root.buffer()->data(root.buffer()->index(0, 1), Qt::EditRole).toInt(), severity);
    }
}

void TestLogging::functionPrefix_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << int(MsgLoggerEnums::NoFuncName) << QStringLiteral("x");
    QTest::newRow("short") << int(MsgLoggerEnums::ShortFuncName) << QStringLiteral("logIn_dpGet: x");
    QTest::newRow("long") << int(MsgLoggerEnums::LongFuncName) << longNameOfLogger() + QStringLiteral(": x");
}

void TestLogging::functionPrefix()
{
    QFETCH(int, style);
    QFETCH(QString, expected);

    // Without a producer there are no settings to ask for the style, and the prefix is empty.
    QCOMPARE(MsgLoggingMessage::funcPrefix(nullptr, "a", "b"), QString());

    MsgLoggingOwner owner;
    owner.setLogFunc(MsgLoggerEnums::LogFunctionDetails(style));
    // Info reaches the print threshold but not the user threshold, which is still Warning, so the
    // first message is printed only.
    owner.setLogThreshold(MsgLoggerEnums::Info);
    // The child is created from the owner and shares its buffer, so the style set on the owner
    // also applies to the child's messages.
    const RootProducer child(&owner);
    OutputCapture capture;
    child.logIn_dpGet(MsgLoggerEnums::Info, QStringLiteral("x"));
    QCOMPARE(capture.out(), expected + QLatin1Char('\n'));
    QCOMPARE(child.buffer()->rowCount(), 0);

    // Now the other way round: stored and not printed. This shows that the prefix is part of the
    // stored text too.
    owner.setLogThreshold(MsgLoggerEnums::Disabled);
    owner.setLogUserLogThreshold(MsgLoggerEnums::Info);
    child.logIn_dpGet(MsgLoggerEnums::Info, QStringLiteral("x"));
    QCOMPARE(child.buffer()->data(child.buffer()->index(0, 2)).toString(), expected);
}

void TestLogging::timeStamp()
{
    MsgLoggingOwner owner;
    // The flag concerns the printed line. The stored text stays without a stamp, since a row has a
    // column for the time.
    owner.setLogAddTime(true);
    const RootProducer child(&owner);
    OutputCapture capture;
    child.logIn_dpGet(MsgLoggerEnums::Warning, QStringLiteral("x"));
    const QString line = capture.err();

    MsgLoggerModel& model = *child.buffer();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("x"));
    const QString stamp = model.data(model.index(0, 0)).toString();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$")).match(stamp).hasMatch());
    // The printed stamp equals the stored one to the millisecond, so a message takes its time once
    // and uses it for both.
    QCOMPARE(line, stamp + QStringLiteral(": x\n"));
}

void TestLogging::notLoggedIsNotBuilt()
{
    RootProducer root;
    int evaluated = 0;
    auto sideEffect = [&evaluated]() {
        ++evaluated;
        return 1;
    };
    // Severity is checked before the right-hand side is evaluated. Code that has to run in any
    // case must therefore not be placed in a log statement.
    MSG_LOG(&root, MsgLoggerEnums::Debug) << sideEffect();
    QCOMPARE(evaluated, 0);
    OutputCapture capture;
    MSG_LOG(&root, MsgLoggerEnums::Critical) << "n=" << sideEffect();
    // The parts are joined without a space, so the calling code has to put separators into its
    // texts.
    QCOMPARE(capture.err(), QStringLiteral("n=1\n"));
    QCOMPARE(evaluated, 1);
}

void TestLogging::childSharesParentBuffer()
{
    RootProducer root;
    RootProducer child(&root);
    QCOMPARE(child.getLogBuffer(), root.getLogBuffer());
    // The threshold belongs to the buffer, so setting it there changes what the child logs as
    // well.
    root.buffer()->setThreshold(MsgLoggerEnums::Debug);
    QVERIFY(child.isLogged(MsgLoggerEnums::Debug));

    // A null buffer is ignored and the child keeps the one it has.
    child.setLogBuffer(QSharedPointer<MsgLoggerModel>());
    QCOMPARE(child.getLogBuffer(), root.getLogBuffer());
    RootProducer other;
    child.setLogBuffer(other.getLogBuffer());
    QCOMPARE(child.getLogBuffer(), other.getLogBuffer());
    // The new buffer brings its own settings: its threshold is the default Warning, so Debug is
    // off again.
    QVERIFY(!child.isLogged(MsgLoggerEnums::Debug));
}

void TestLogging::rowBoundAndContentChanged()
{
    MsgLoggerModel model;
    const QDateTime now = QDateTime::currentDateTime();
    // Fills 4095 of the 4096 rows, so the next message is the last one that fits. The spies are
    // created afterwards and start from zero.
    for (int i = 0; i < MsgLoggerModel::MaxItems - 1; ++i)
        model.addMessage(now, MsgLoggerEnums::Info, QString::number(i));

    QSignalSpy content(&model, &MsgLoggerModel::contentChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // The 4096th row is appended without a removal.
    QCOMPARE(model.addMessage(now, MsgLoggerEnums::Info, QStringLiteral("last")), 4096);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(content.count(), 1);
    // The signal carries the new number of rows and the worst severity.
    QCOMPARE(content.at(0).at(0).toInt(), 4096);

    // A full buffer drops row 0 first; the worst severity is unchanged.
    QCOMPARE(model.addMessage(now, MsgLoggerEnums::Info, QStringLiteral("more")), 4096);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 0);
    // One row went and one came, so neither the number of rows nor the worst severity changed, and
    // contentChanged stays silent. Whoever needs to see each message has to use the row signals.
    QCOMPARE(content.count(), 1);
    QCOMPARE(model.rowCount(), 4096);
    // The message "0" was dropped, so the first row is now "1".
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(4095, 2)).toString(), QStringLiteral("more"));

    // A new worst severity in a full buffer is announced.
    model.addMessage(now, MsgLoggerEnums::Critical, QStringLiteral("bad"));
    QCOMPARE(content.count(), 2);
    QCOMPARE(content.at(1).at(0).toInt(), 4096);
    QCOMPARE(content.at(1).at(1).value<MsgLoggerEnums::LogSeverity>(), MsgLoggerEnums::Critical);
}

void TestLogging::maxSeverityFollowsDroppedRows()
{
    MsgLoggerModel model;
    const QDateTime now = QDateTime::currentDateTime();
    // The only critical message is put in row 0, where it will be the first to be dropped.
    model.addMessage(now, MsgLoggerEnums::Critical, QStringLiteral("oldest"));
    // The loop starts at 1 because one row is there already, which fills the buffer to exactly
    // 4096.
    for (int i = 1; i < MsgLoggerModel::MaxItems; ++i)
        model.addMessage(now, MsgLoggerEnums::Info, QString::number(i));
    QCOMPARE(model.getMaxSeverity(), MsgLoggerEnums::Critical);

    QSignalSpy content(&model, &MsgLoggerModel::contentChanged);
    model.addMessage(now, MsgLoggerEnums::Info, QStringLiteral("pushes out"));
    // The worst severity describes the rows still there, not what was ever logged. It falls back
    // to Info with the dropped row, and this is announced although the number of rows stays the
    // same.
    QCOMPARE(model.getMaxSeverity(), MsgLoggerEnums::Info);
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.at(0).at(1).value<MsgLoggerEnums::LogSeverity>(), MsgLoggerEnums::Info);
}

void TestLogging::lastOfSeverity_data()
{
    QTest::addColumn<int>("afterIndex"); // -1: invalid time
    QTest::addColumn<QString>("expectedText"); // empty: none found

    // Messages at t0..t4: Critical "c0", Info, Critical "c2", Warning, Info.
    QTest::newRow("invalid after: newest critical") << -1 << QStringLiteral("c2");
    // The search passes over the newer warning and info at the end and stops at the critical
    // message of t2.
    QTest::newRow("critical later than after, newer others follow") << 1 << QStringLiteral("c2");
    // Only messages strictly later than the given time count, so the time of the last hit can be
    // passed in again without finding the same message twice.
    QTest::newRow("after the newest critical") << 2 << QString();
    QTest::newRow("after everything") << 4 << QString();
    // Both critical messages exist, but c0 has the very time given and isn't later; c2 is found.
    QTest::newRow("before everything") << 0 << QStringLiteral("c2");
}

void TestLogging::lastOfSeverity()
{
    QFETCH(int, afterIndex);
    QFETCH(QString, expectedText);

    MsgLoggerModel model;
    const QDateTime t0 = QDateTime::currentDateTime();
    const QList<MsgLoggerEnums::LogSeverity> severities{MsgLoggerEnums::Critical, MsgLoggerEnums::Info,
                                                        MsgLoggerEnums::Critical, MsgLoggerEnums::Warning,
                                                        MsgLoggerEnums::Info};
    // Each text carries its index, and the times are one millisecond apart, so the text tells
    // which message was found and when it was added.
    for (int i = 0; i < severities.size(); ++i)
        model.addMessage(t0.addMSecs(i), severities.at(i), QStringLiteral("c%1").arg(i));

    QString text = QStringLiteral("untouched");
    const QDateTime after = afterIndex < 0 ? QDateTime() : t0.addMSecs(afterIndex);
    const QDateTime found = model.getLastOfSeverity(MsgLoggerEnums::Critical, after, text);
    // When nothing is found, the returned time is invalid and the text argument keeps its old
    // content. A caller has to check the time before using the text.
    if (expectedText.isEmpty()) {
        QVERIFY(!found.isValid());
        QCOMPARE(text, QStringLiteral("untouched"));
    } else {
        QCOMPARE(text, expectedText);
        // For "c2" the part after the first letter is 2, so the time must be t0 plus 2
        // milliseconds.
        QCOMPARE(found, t0.addMSecs(expectedText.mid(1).toInt()));
    }
}

void TestLogging::clear()
{
    MsgLoggerModel model;
    // The tester watches the model during the whole test and checks that its signals and its rows
    // agree.
    QAbstractItemModelTester tester(&model, ModelCheck::reporting());
    QSignalSpy content(&model, &MsgLoggerModel::contentChanged);
    // Clearing an empty buffer changes nothing and is not announced.
    model.clear();
    QCOMPARE(content.count(), 0);

    model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, QStringLiteral("a"));
    model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, QStringLiteral("b"));
    // This empties the spy, not the model, so that only the signal of the following clear is
    // counted.
    content.clear();
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getMaxSeverity(), MsgLoggerEnums::Debug);
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.at(0).at(0).toInt(), 0);
    QCOMPARE(content.at(0).at(1).value<MsgLoggerEnums::LogSeverity>(), MsgLoggerEnums::Debug);
}

void TestLogging::cellTexts_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<QVariant>("display");

    QTest::newRow("Debug") << 0 << QVariant(QStringLiteral("Debug"));
    QTest::newRow("Info") << 1 << QVariant(QStringLiteral("Info"));
    QTest::newRow("Warning") << 2 << QVariant(QStringLiteral("Warning"));
    // The shown text is not the name of the enumerator: Critical appears as Error, and Disabled as
    // None.
    QTest::newRow("Critical shows Error") << 3 << QVariant(QStringLiteral("Error"));
    QTest::newRow("Disabled shows None") << 4 << QVariant(QStringLiteral("None"));
    // A number without a name gives an empty display value, but the row is stored and the edit
    // role still returns 7.
    QTest::newRow("outside the enumeration") << 7 << QVariant();
}

void TestLogging::cellTexts()
{
    QFETCH(int, severity);
    QFETCH(QVariant, display);

    MsgLoggerModel model;
    QAbstractItemModelTester tester(&model, ModelCheck::reporting());
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    // The model stores what it is given. The thresholds are checked by the logging code before, so
    // even a Debug row gets in here although the user threshold is still Warning.
    model.addMessage(time, MsgLoggerEnums::LogSeverity(severity), QStringLiteral("text"));

    QCOMPARE(model.data(model.index(0, 1)), display);
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole), QVariant(severity));
    // The background role returns the plain severity number and no brush, so whatever paints the
    // cell has to turn it into a colour.
    QCOMPARE(model.data(model.index(0, 1), Qt::BackgroundRole), QVariant(severity));
    QCOMPARE(model.data(model.index(0, 0)), QVariant(QStringLiteral("2024.03.05 07:08:09.012")));
    QCOMPARE(model.data(model.index(0, 0), Qt::EditRole), QVariant(time));
    QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole), QVariant());
    QCOMPARE(model.data(model.index(0, 2)), QVariant(QStringLiteral("text")));
    QCOMPARE(model.data(model.index(0, 2), Qt::EditRole), QVariant(QStringLiteral("text")));
    QCOMPARE(model.data(model.index(0, 2), Qt::ToolTipRole), QVariant());
    // There is only row 0. The index for row 1 is invalid and gives an empty value.
    QCOMPARE(model.data(model.index(1, 2)), QVariant());
}

void TestLogging::headerTexts()
{
    MsgLoggerModel model;
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant(QStringLiteral("Time")));
    QCOMPARE(model.headerData(1, Qt::Horizontal), QVariant(QStringLiteral("Severity")));
    QCOMPARE(model.headerData(2, Qt::Horizontal), QVariant(QStringLiteral("Message")));
    // Roles other than the display role are not answered for the header.
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant());
}

void TestLogging::temporaryThresholdExpires()
{
    MsgLoggerModel model;
    QSignalSpy settings(&model, &MsgLoggerModel::settingsChanged);
    // Long enough that a busy machine does not pass it before the checks of its time.
    model.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 3000);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(model.getThreshold(), MsgLoggerEnums::Debug);
    QVERIFY(model.isLogged(MsgLoggerEnums::Debug));
    QVERIFY(model.isLogged(MsgLoggerEnums::Warning));
    // Asking while the temporary threshold is in force emits nothing; the single signal so far
    // came from setting it.
    QCOMPARE(settings.count(), 1);

    // Waits past the 3000 milliseconds. No timer ends the temporary threshold: it stays until the
    // next question to isLogged.
    QTest::qWait(3300);
    // Expiry is noticed by isLogged only.
    QCOMPARE(model.getThreshold(), MsgLoggerEnums::Debug);
    // This call notices the expiry. It brings back the earlier threshold, tells the receivers and
    // already answers by the restored value.
    QVERIFY(!model.isLogged(MsgLoggerEnums::Debug));
    QCOMPARE(settings.count(), 2);
    QCOMPARE(model.getThreshold(), MsgLoggerEnums::Warning);
    QVERIFY(model.isLogged(MsgLoggerEnums::Warning));
    // The expiry is reported once; later calls find the normal threshold in place.
    QCOMPARE(settings.count(), 2);

    // While in force, the user-log threshold plays no part.
    model.setUserLogThreshold(MsgLoggerEnums::Debug);
    model.temporaryChangeLogThreshold(MsgLoggerEnums::Critical, 10000);
    // The user threshold Debug alone would let a warning through for storing. The temporary
    // threshold Critical replaces both, so the answer is no.
    QVERIFY(!model.isLogged(MsgLoggerEnums::Warning));
}

void TestLogging::temporaryExpiryNoticedOnceAcrossThreads()
{
    MsgLoggerModel model;
    std::atomic<int> emitted{0};
    // The direct connection runs the counter at once in whichever thread emits, without an event
    // loop. That is why the counter is atomic.
    connect(&model, &MsgLoggerModel::settingsChanged, &model, [&emitted]() { ++emitted; }, Qt::DirectConnection);
    for (int round = 0; round < 5; ++round) {
        emitted = 0;
        model.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 20);
        // Setting the temporary threshold emits the signal too, so the count is set to zero again
        // after it. Only the expiry is to be counted.
        emitted = 0;
        QTest::qWait(40);
        // The threads spin on this until they have all been started, so that their first questions
        // meet at about the same moment.
        std::atomic<bool> go{false};
        QList<QThread*> threads;
        for (int i = 0; i < 8; ++i) {
            threads.append(QThread::create([&model, &go]() {
                while (!go.load()) {
                }
                for (int k = 0; k < 100; ++k)
                    model.isLogged(MsgLoggerEnums::Debug);
            }));
            threads.last()->start();
        }
        go = true;
        // A QThread must not be deleted while it runs, and the threads refer to variables of this
        // round, so each one is waited for first.
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        // Of the 800 calls, 8 threads with 100 each, exactly one may restore the threshold and
        // report it.
        QCOMPARE(emitted.load(), 1);
    }
}

void TestLogging::workerThreadAdditionsReachViewInOrder()
{
    RootProducer root;
    // Info messages are to be stored, and printing is switched off so that the 300 messages don't
    // fill the test output.
    root.buffer()->setUserLogThreshold(MsgLoggerEnums::Info);
    root.buffer()->setThreshold(MsgLoggerEnums::Disabled);
    MsgLoggerModel& model = *root.buffer();
    QAbstractItemModelTester tester(&model, ModelCheck::reporting());
    QSignalSpy content(&model, &MsgLoggerModel::contentChanged);

    const int count = 300;
    QList<int> returned;
    QThread* worker = QThread::create([&root, &returned]() {
        // The producer is made on the worker thread, but it shares the root's buffer, whose model
        // lives in the main thread.
        RootProducer onWorker(&root);
        for (int i = 0; i < count; ++i) {
            // Logged and directly added messages take turns, so the order is checked across both
            // ways into the buffer.
            MSG_LOG(&onWorker, MsgLoggerEnums::Info) << "n" << i;
            returned.append(onWorker.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info,
                                                QStringLiteral("direct %1").arg(i)));
        }
    });
    worker->start();
    // After the wait the worker no longer writes to the list, so the main thread can read it
    // without a lock.
    worker->wait();
    delete worker;

    // Nothing reached the rows before the model's thread processed events.
    QCOMPARE(model.rowCount(), 0);
    // The returned count includes messages that are still waiting: the first direct addition
    // follows one logged message and gets 2, while the model has no rows yet.
    QCOMPARE(returned.first(), 2);
    QCOMPARE(returned.last(), 2 * count);

    // The macro processes events while it waits, and this is what lets the queued messages become
    // rows.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 2 * count, 30000);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(model.data(model.index(2 * i, 2)).toString(), QStringLiteral("n%1").arg(i));
        QCOMPARE(model.data(model.index(2 * i + 1, 2)).toString(), QStringLiteral("direct %1").arg(i));
    }
    // Each added row changed the number of rows, so there is one signal for each of the 600
    // messages even though they were queued.
    QCOMPARE(content.count(), 2 * count);
    QCOMPARE(content.last().at(0).toInt(), 2 * count);
}

void TestLogging::workerThreadAdditionsKeepRowBound()
{
    MsgLoggerModel model;
    // 4096 + 500 makes 4596 messages, 500 more than there is room for, all waiting before the
    // model's thread handles the first.
    const int count = MsgLoggerModel::MaxItems + 500;
    int lastReturned = 0;
    QThread* worker = QThread::create([&model, &lastReturned]() {
        for (int i = 0; i < count; ++i)
            lastReturned = model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, QString::number(i));
    });
    worker->start();
    worker->wait();
    delete worker;
    // The count returned to the worker stops at the limit, so it describes the rows there will be
    // and not the number of messages sent.
    QCOMPARE(lastReturned, MsgLoggerModel::MaxItems);

    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), MsgLoggerModel::MaxItems, 30000);
    // Messages 0 to 499 were dropped, so the first row is 500 and the last one 4595.
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString::number(500));
    QCOMPARE(model.data(model.index(MsgLoggerModel::MaxItems - 1, 2)).toString(), QString::number(count - 1));
}

void TestLogging::guiAdditionAppliesQueuedOnesFirst()
{
    MsgLoggerModel model;
    QAbstractItemModelTester tester(&model, ModelCheck::reporting());
    QThread* worker = QThread::create([&model]() {
        model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, QStringLiteral("a"));
        model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, QStringLiteral("b"));
    });
    worker->start();
    worker->wait();
    delete worker;

    // An addition on the model's own thread first takes in what is waiting. Otherwise c would
    // stand before a and b, although they were logged earlier. The count 3 covers them all.
    QCOMPARE(model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, QStringLiteral("c")), 3);
    const auto items = rows(model);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).text, QStringLiteral("a"));
    QCOMPARE(items.at(1).text, QStringLiteral("b"));
    QCOMPARE(items.at(2).text, QStringLiteral("c"));
    // The queued call finds nothing left to do.
    QTest::qWait(20);
    // The call queued by the worker is still delivered, but its messages have already been taken
    // and must not be added again.
    QCOMPARE(model.rowCount(), 3);
}

void TestLogging::receiversMayReadTheBuffer()
{
    MsgLoggerModel model;
    int reads = 0;
    // The reader is called from inside the model's signals. If the model emitted them while
    // holding a lock that these getters also take, this test would hang.
    auto readBack = [&model, &reads]() {
        QString text;
        model.getLastOfSeverity(MsgLoggerEnums::Critical, QDateTime(), text);
        model.getMaxSeverity();
        ++reads;
    };
    // Direct connections make sure that the reads happen during the emission and not later from
    // the event loop.
    connect(&model, &MsgLoggerModel::contentChanged, &model, readBack, Qt::DirectConnection);
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model, readBack, Qt::DirectConnection);
    connect(&model, &QAbstractItemModel::rowsInserted, &model, readBack, Qt::DirectConnection);
    connect(&model, &QAbstractItemModel::rowsRemoved, &model, readBack, Qt::DirectConnection);
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model, readBack, Qt::DirectConnection);

    model.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, QStringLiteral("c"));
    // One addition gives three signals: rows about to be inserted, rows inserted and content
    // changed.
    QCOMPARE(reads, 3);
    model.clear();
    // clear gives three as well, with the two row removal signals, so it removes rows and doesn't
    // reset the model.
    QCOMPARE(reads, 6);
}

void TestLogging::producerWithoutBuffer()
{
    // A null parent leaves the producer without a buffer, unlike the constructor call without an
    // argument.
    const RootProducer orphan(nullptr);
    QVERIFY(orphan.getLogBuffer().isNull());
    QVERIFY(!orphan.isLogged(MsgLoggerEnums::Critical));
    // Without a buffer the thresholds read as Disabled, so code that compares severities with them
    // logs nothing.
    QCOMPARE(orphan.getLogThreshold(), MsgLoggerEnums::Disabled);
    QCOMPARE(orphan.getLogUserLogThreshold(), MsgLoggerEnums::Disabled);
    QCOMPARE(orphan.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QVERIFY(!orphan.isLogAddTime());
    QCOMPARE(orphan.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, QStringLiteral("x")), 0);
    // There is no buffer to hold the temporary threshold, so the call has no effect, and the
    // critical message below isn't printed.
    orphan.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 1000);
    OutputCapture capture;
    orphan.logIn_dpGet(MsgLoggerEnums::Critical, QStringLiteral("x"));
    { MsgLoggingMessage(&orphan, MsgLoggerEnums::Critical).getStream() << "built anyway"; }
    // The second message was built directly, without the check that MSG_LOG makes first, and isn't
    // printed either.
    QCOMPARE(capture.err(), QString());
    // A child takes over the lack of a buffer and doesn't create its own.
    const RootProducer child(&orphan);
    QVERIFY(child.getLogBuffer().isNull());
}

void TestLogging::multiCombinesSettings()
{
    MsgLoggingOwner first;
    MsgLoggingMultiProducer multi(&first);
    QVERIFY(multi.isMulti());
    QVERIFY(multi.isLogged(MsgLoggerEnums::Warning));
    QVERIFY(!multi.isLogged(MsgLoggerEnums::Info));
    QCOMPARE(multi.getLogBuffer(), first.getLogBuffer());

    MsgLoggingOwner second;
    // The second owner differs in print threshold and style and keeps the default user threshold,
    // so the results show from which of the two each combined value comes.
    second.setLogThreshold(MsgLoggerEnums::Debug);
    second.setLogFunc(MsgLoggerEnums::ShortFuncName);
    {
        // The recalculation announces itself at Debug.
        OutputCapture capture;
        QVERIFY(multi.addLogProducer(&second));
        // Each threshold is the lowest among the producers: 0 is Debug from the second, 2 is
        // Warning from both. The message already follows the new settings, hence the printing at
        // Debug and the short function name.
        QCOMPARE(capture.out(), QStringLiteral("calculateLogSettings: new logging thesholds: common 0, user 2\n"));
    }
    QVERIFY(multi.isLogged(MsgLoggerEnums::Debug));
    QCOMPARE(multi.getLogThreshold(), MsgLoggerEnums::Debug);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Warning);
    // One producer wants no name and the other a short one; the more detailed style wins.
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::ShortFuncName);
    QCOMPARE(multi.isLogAddTime(), false);

    OutputCapture capture;
    MSG_LOG(&multi, MsgLoggerEnums::Debug) << "d";
    QCOMPARE(capture.out(), QStringLiteral("multiCombinesSettings: d\n"));
    // The message was printed because of the combined print threshold, but each buffer still
    // applies its own user threshold when storing, and Debug is below both.
    QCOMPARE(first.getLogBuffer()->rowCount(), 0);
    QCOMPARE(second.getLogBuffer()->rowCount(), 0);

    // Removing the last producer returns to the starting values.
    QVERIFY(multi.removeLogProducer(&first));
    QVERIFY(multi.removeLogProducer(&second));
    // Without producers both thresholds are Critical, which is neither the Warning of a new buffer
    // nor the Disabled of a producer without one.
    QCOMPARE(multi.getLogThreshold(), MsgLoggerEnums::Critical);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Critical);
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QCOMPARE(multi.isLogAddTime(), false);
    QVERIFY(multi.getLogBuffer().isNull());
    QVERIFY(multi.getUniqueLogBuffers().isEmpty());

    // A producer created from a multi-producer without buffers is safe.
    const RootProducer orphan(&multi);
    QVERIFY(orphan.getLogBuffer().isNull());
    QVERIFY(!orphan.isLogged(MsgLoggerEnums::Critical));
    QCOMPARE(orphan.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, QStringLiteral("x")), 0);
    QCOMPARE(multi.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, QStringLiteral("x")), 0);
}

void TestLogging::multiStoresOncePerBuffer()
{
    MsgLoggingOwner warning;
    MsgLoggingOwner critical;
    critical.setLogUserLogThreshold(MsgLoggerEnums::Critical);
    MsgLoggingOwner debug;
    debug.setLogUserLogThreshold(MsgLoggerEnums::Debug);
    // This producer has no buffer of its own, which makes two registered producers with one
    // buffer.
    const RootProducer sharesWarning(&warning);

    MsgLoggingMultiProducer multi(&warning);
    QVERIFY(multi.addLogProducer(&sharesWarning));
    QVERIFY(multi.addLogProducer(&critical));
    QVERIFY(multi.addLogProducer(&debug));
    // Four producers are registered but only three buffers are in use. The value stored with each
    // buffer is the number of producers that share it.
    QCOMPARE(multi.getUniqueLogBuffers().size(), 3);
    QCOMPARE(multi.getUniqueLogBuffers().value(warning.getLogBuffer()), 2);
    // The recalculations were logged at Debug into the Debug buffer.
    QVERIFY(debug.getLogBuffer()->rowCount() > 0);
    // Takes out the recalculation messages, so that the counts below show only the test message.
    debug.getLogBuffer()->clear();

    // A warning passes the user thresholds Warning and Debug but not Critical. The shared buffer
    // gets one row although two producers stand for it, which makes two rows in all.
    QCOMPARE(multi.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, QStringLiteral("w")), 2);
    QCOMPARE(warning.getLogBuffer()->rowCount(), 1);
    QCOMPARE(critical.getLogBuffer()->rowCount(), 0);
    QCOMPARE(debug.getLogBuffer()->rowCount(), 1);

    // The first buffer is the lowest address.
    QSharedPointer<MsgLoggerModel> lowest = warning.getLogBuffer();
    // The order of the addresses can change from run to run, so the expected buffer is worked out
    // here and not fixed in the test.
    for (const auto& buffer : {critical.getLogBuffer(), debug.getLogBuffer()})
        if (buffer.data() < lowest.data())
            lowest = buffer;
    QCOMPARE(multi.getLogBuffer(), lowest);
}

void TestLogging::multiCountsSharedBuffers()
{
    MsgLoggingOwner owner;
    const RootProducer a(&owner);
    const RootProducer b(&owner);
    MsgLoggingMultiProducer multi(&a);
    QVERIFY(multi.addLogProducer(&b));
    QCOMPARE(multi.getUniqueLogBuffers().value(owner.getLogBuffer()), 2);
    // Removing one of two producers lowers the count but keeps the buffer, because the other still
    // uses it.
    QVERIFY(multi.removeLogProducer(&a));
    QCOMPARE(multi.getUniqueLogBuffers().value(owner.getLogBuffer()), 1);
    // The buffer is still followed for b.
    owner.setLogThreshold(MsgLoggerEnums::Info);
    QVERIFY(multi.isLogged(MsgLoggerEnums::Info));
    QVERIFY(multi.removeLogProducer(&b));
    // The entry disappears with the last producer of the buffer; it isn't kept with a count of 0.
    QVERIFY(!multi.getUniqueLogBuffers().contains(owner.getLogBuffer()));
}

void TestLogging::multiRegistrationRefusals()
{
    MsgLoggingOwner owner;
    const RootProducer orphan(nullptr);
    MsgLoggingMultiProducer multi(&owner);
    // Refused are, in this order, a producer already registered, one without a buffer and a null
    // pointer. Removing one that was not registered is refused too.
    QVERIFY(!multi.addLogProducer(&owner));
    QVERIFY(!multi.addLogProducer(&orphan));
    QVERIFY(!multi.addLogProducer(nullptr));
    QVERIFY(!multi.removeLogProducer(&orphan));
    // The refused second registration must not raise the count, or one removal would no longer be
    // enough to drop the buffer.
    QCOMPARE(multi.getUniqueLogBuffers().value(owner.getLogBuffer()), 1);
}

void TestLogging::multiNestedFollowsFirstBuffer()
{
    MsgLoggingOwner a;
    MsgLoggingOwner b;
    MsgLoggingMultiProducer inner(&a);
    inner.addLogProducer(&b);
    MsgLoggingMultiProducer outer(&inner);
    // The outer producer takes over both buffers of the inner one, each counted once, and not just
    // the buffer returned by getLogBuffer.
    QCOMPARE(outer.getUniqueLogBuffers().size(), 2);
    QCOMPARE(outer.getUniqueLogBuffers().value(a.getLogBuffer()), 1);
    QCOMPARE(outer.getUniqueLogBuffers().value(b.getLogBuffer()), 1);

    // The outer producer hears only from the buffer that getLogBuffer returns for the inner one.
    // Which of the two that is depends on their addresses, so the roles are given out at run time.
    MsgLoggingOwner& followed = inner.getLogBuffer() == a.getLogBuffer() ? a : b;
    MsgLoggingOwner& notFollowed = &followed == &a ? b : a;
    notFollowed.setLogThreshold(MsgLoggerEnums::Info);
    // The inner producer follows both buffers and knows the new threshold, while the outer one
    // keeps its old settings.
    QVERIFY(inner.isLogged(MsgLoggerEnums::Info));
    QVERIFY(!outer.isLogged(MsgLoggerEnums::Info));
    followed.setLogThreshold(MsgLoggerEnums::Debug);
    QVERIFY(outer.isLogged(MsgLoggerEnums::Debug));

    QVERIFY(outer.removeLogProducer(&inner));
    // Removing the inner producer takes out both of its buffers, matching what adding it had put
    // in.
    QVERIFY(outer.getUniqueLogBuffers().isEmpty());
}

void TestLogging::multiFollowsOwnerSettings()
{
    MsgLoggingOwner owner;
    MsgLoggingMultiProducer multi(&owner);
    owner.setLogThreshold(MsgLoggerEnums::Debug);
    // The multi-producer keeps a combined copy of the settings. The owner's signal renews it at
    // once, since both are in the same thread.
    QVERIFY(multi.isLogged(MsgLoggerEnums::Debug));
    owner.setLogUserLogThreshold(MsgLoggerEnums::Info);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Info);

    // Style and time flag emit nothing: taken up at the next recalculation.
    owner.setLogThreshold(MsgLoggerEnums::Warning);
    owner.setLogFunc(MsgLoggerEnums::LongFuncName);
    owner.setLogAddTime(true);
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QCOMPARE(multi.isLogAddTime(), false);
    // The threshold already has this value, yet setting it again triggers a recalculation, and
    // that picks up the style and the time flag.
    owner.setLogThreshold(MsgLoggerEnums::Warning);
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::LongFuncName);
    QCOMPARE(multi.isLogAddTime(), true);
}

void TestLogging::multiTemporaryThreshold()
{
    MsgLoggingOwner a;
    MsgLoggingOwner b;
    MsgLoggingMultiProducer multi(&a);
    multi.addLogProducer(&b);
    // The call is passed on to each of the buffers, so it also changes the settings of producers
    // that know nothing of the multi-producer.
    multi.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 10000);
    QCOMPARE(a.getLogThreshold(), MsgLoggerEnums::Debug);
    QCOMPARE(b.getLogThreshold(), MsgLoggerEnums::Debug);
    QVERIFY(multi.isLogged(MsgLoggerEnums::Debug));
}

void TestLogging::multiExpiryOnWorkerReachesMulti()
{
    MsgLoggingOwner owner;
    MsgLoggingMultiProducer multi(&owner);
    // Long enough that a busy machine does not pass it before the first check.
    owner.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 2000);
    QVERIFY(multi.isLogged(MsgLoggerEnums::Debug));
    // Nobody asks the buffer during this wait, so the threshold has run out but its end hasn't
    // been noticed yet.
    QTest::qWait(2300);

    bool workerAnswer = true;
    // The worker is the first to ask after the end, so the change of settings is announced from
    // its thread. The flag starts as true so that the false below must come from the worker.
    QThread* worker = QThread::create([&owner, &workerAnswer]() { workerAnswer = owner.isLogged(MsgLoggerEnums::Debug); });
    worker->start();
    worker->wait();
    delete worker;
    QVERIFY(!workerAnswer);
    // The expiry reaches the multi-producer as a queued call.
    QVERIFY(multi.isLogged(MsgLoggerEnums::Debug));
    // The combined copy still allows Debug until the main thread processes events, which this
    // macro does while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!multi.isLogged(MsgLoggerEnums::Debug), 30000);
}

void TestLogging::multiOutlivedByProducers()
{
    MsgLoggingOwner owner;
    auto multi = std::make_unique<MsgLoggingMultiProducer>(&owner);
    // The producer takes over the buffer when it is created and doesn't need the multi-producer
    // afterwards.
    const RootProducer fromMulti(multi.get());
    multi.reset();
    // Switches printing off, so that the message is only stored and the test output stays clear.
    owner.setLogThreshold(MsgLoggerEnums::Disabled);
    fromMulti.logIn_dpGet(MsgLoggerEnums::Warning, QStringLiteral("still here"));
    // The row arrives in the owner's buffer after the multi-producer is gone, so the new producer
    // holds the buffer itself.
    QCOMPARE(owner.getLogBuffer()->rowCount(), 1);
}

// Runs with a QCoreApplication, whose event handling the queued additions and the waiting macros
// need; no display is required.
QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
