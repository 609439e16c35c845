/*
 * Checks that a counter of colour names passes its first use and its last release of a colour on
 * to a final target, also when the target changes or the counter is destroyed. RecordingCounter
 * serves as that target: it writes down each call and then counts it as its base class does, so
 * both the calls and the resulting counts can be compared. One LogCapture takes the messages of
 * the counters and is emptied before each test.
 */
#include "../core/LogCapture.h"

#include "ColorUsageCounter.h"

#include <QtTest>

namespace {
// A final target that records every call it gets: "+<colour>" and "-<colour>".
class RecordingCounter : public ColorUsageCounter
{
public:
    explicit RecordingCounter(const MsgLoggingProducer* producer) : ColorUsageCounter(producer) {}
    void incrementColorUsage(const QString& color) override
    {
        m_calls << QLatin1Char('+') + color;
        // The base class must still count, or isColorUsed() and getColors() of the target would
        // have nothing to show.
        ColorUsageCounter::incrementColorUsage(color);
    }
    void decrementColorUsage(const QString& color) override
    {
        m_calls << QLatin1Char('-') + color;
        ColorUsageCounter::decrementColorUsage(color);
    }
    QStringList m_calls;
};
}

// Counting the uses of colour names, and passing first uses and last releases on.
class ColorUsageCounterTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_log.clear(); }
    void countsAndFinalTarget();
    void emptyAndUnknownColours();
    void finalTargetChanges();

private:
    LogCapture m_log;
};

void ColorUsageCounterTest::countsAndFinalTarget()
{
    // Lives outside the block, so the releases sent by the destructors of both counters can still
    // be read afterwards.
    const QSharedPointer<RecordingCounter> engine(new RecordingCounter(&m_log));
    {
        ColorUsageCounter first(&m_log);
        ColorUsageCounter second(&m_log);
        first.setFinalTarget(engine);
        second.setFinalTarget(engine);
        first.incrementColorUsage(QStringLiteral("red"));
        first.incrementColorUsage(QStringLiteral("red"));
        first.decrementColorUsage(QStringLiteral("red"));
        QVERIFY(first.isColorUsed(QStringLiteral("red")));
        // The count of red went 1, 2, 1: neither the second use nor the first release reaches the
        // target.
        QCOMPARE(engine->m_calls, QStringList{"+red"});
        QVERIFY(m_log.messages().contains(QStringLiteral("0|incrementColorUsage: New color red for model color counter")));
        QVERIFY(m_log.messages().contains(QStringLiteral("0|incrementColorUsage: New color red for engine color counter")));

        // Two counters that use a colour: the target counts it twice.
        second.incrementColorUsage(QStringLiteral("red"));
        first.decrementColorUsage(QStringLiteral("red"));
        QVERIFY(!first.isColorUsed(QStringLiteral("red")));
        QVERIFY(engine->isColorUsed(QStringLiteral("red")));
        QVERIFY(m_log.messages().contains(QStringLiteral("0|decrementColorUsage: Color disappeared red in model color counter")));

        // A counter that goes releases its colours once each.
        second.incrementColorUsage(QStringLiteral("Blue"));
        second.incrementColorUsage(QStringLiteral("red"));
        QCOMPARE(second.getColors(), (QStringList{"Blue", "red"}));
    }
    // second is destroyed before first and releases Blue and red in name order, red once although
    // its count was 2; first has nothing left to release.
    QCOMPARE(engine->m_calls, (QStringList{"+red", "+red", "-red", "+Blue", "-Blue", "-red"}));
    QVERIFY(engine->getColors().isEmpty());
}

void ColorUsageCounterTest::emptyAndUnknownColours()
{
    const QSharedPointer<RecordingCounter> engine(new RecordingCounter(&m_log));
    ColorUsageCounter counter(&m_log);
    counter.setFinalTarget(engine);
    // Drops what the set-up logged, so the next check covers the two calls with a null name alone.
    m_log.clear();
    counter.incrementColorUsage(QString());
    counter.decrementColorUsage(QString());
    QVERIFY(m_log.messages().isEmpty());
    QVERIFY(!counter.isColorUsed(QString()));
    counter.decrementColorUsage(QStringLiteral("gray"));
    QCOMPARE(m_log.messages(),
             QStringList{"2|decrementColorUsage: Decrement usage for unknown color gray in model color counter"});
    QVERIFY(engine->m_calls.isEmpty());
    QVERIFY(counter.getColors().isEmpty());
}

void ColorUsageCounterTest::finalTargetChanges()
{
    const QSharedPointer<RecordingCounter> oldTarget(new RecordingCounter(&m_log));
    const QSharedPointer<RecordingCounter> newTarget(new RecordingCounter(&m_log));
    ColorUsageCounter counter(&m_log);
    for (int i = 0; i < 5; ++i)
        counter.incrementColorUsage(QStringLiteral("yellow"));
    counter.incrementColorUsage(QStringLiteral("green"));
    // Every colour once, in name order, whatever its count.
    counter.setFinalTarget(oldTarget);
    QCOMPARE(oldTarget->m_calls, (QStringList{"+green", "+yellow"}));
    counter.setFinalTarget(newTarget);
    QCOMPARE(oldTarget->m_calls, (QStringList{"+green", "+yellow", "-green", "-yellow"}));
    QCOMPARE(newTarget->m_calls, (QStringList{"+green", "+yellow"}));
    counter.setFinalTarget(newTarget);
    // Setting the same target again is no shortcut: two releases and two new uses join the 2
    // earlier calls.
    QCOMPARE(newTarget->m_calls.size(), 6);
    counter.setFinalTarget(QSharedPointer<ColorUsageCounter>());
    QVERIFY(newTarget->getColors().isEmpty());
    counter.decrementColorUsage(QStringLiteral("green"));
    // Six calls and the two releases from unsetting the target make 8; the later release of green
    // goes nowhere.
    QCOMPARE(newTarget->m_calls.size(), 8);
    QCOMPARE(counter.getColors(), QStringList{"yellow"});
}

QTEST_GUILESS_MAIN(ColorUsageCounterTest)
#include "tst_colorusagecounter.moc"
