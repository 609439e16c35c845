/*
 * A colour's key stays in the map exactly as long as its count is above zero, so the keys are the
 * colours announced to the final target. Increment and decrement forward to the target only when a
 * key appears or vanishes. Changing the target and destroying the counter walk the keys instead of
 * the counts, which keeps the target's numbers balanced.
 */
#include "ColorUsageCounter.h"

#include "MsgLoggingMessage.h"

ColorUsageCounter::ColorUsageCounter(const MsgLoggingProducer* parent) : MsgLoggingProducer(parent)
{
}

ColorUsageCounter::~ColorUsageCounter()
{
    if (m_finalTarget) {
        for (auto it = m_colorCounts.cbegin(); it != m_colorCounts.cend(); ++it)
            m_finalTarget->decrementColorUsage(it.key());
    }
}

QString ColorUsageCounter::counterKind() const
{
    return m_finalTarget ? QStringLiteral("model") : QStringLiteral("engine");
}

void ColorUsageCounter::setFinalTarget(QSharedPointer<ColorUsageCounter> target)
{
    // One withdrawal per colour, whatever its count: a colour used three times here is a single
    // use at the target.
    if (m_finalTarget) {
        for (auto it = m_colorCounts.cbegin(); it != m_colorCounts.cend(); ++it)
            m_finalTarget->decrementColorUsage(it.key());
    }
    m_finalTarget = target;
    if (m_finalTarget) {
        for (auto it = m_colorCounts.cbegin(); it != m_colorCounts.cend(); ++it)
            m_finalTarget->incrementColorUsage(it.key());
    }
}

void ColorUsageCounter::incrementColorUsage(const QString& color)
{
    if (color.isEmpty())
        return;
    const auto it = m_colorCounts.find(color);
    if (it != m_colorCounts.end()) {
        it.value().ref();
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << QStringLiteral("New color %1 for %2 color counter").arg(color, counterKind());
    if (m_finalTarget)
        m_finalTarget->incrementColorUsage(color);
    m_colorCounts.insert(color, QAtomicInt(1));
}

void ColorUsageCounter::decrementColorUsage(const QString& color)
{
    if (color.isEmpty())
        return;
    const auto it = m_colorCounts.find(color);
    // The target is left alone here, so an unmatched release cannot take away a use that another
    // counter holds there.
    if (it == m_colorCounts.end()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << QStringLiteral("Decrement usage for unknown color %1 in %2 color counter").arg(color, counterKind());
        return;
    }
    // The call returns the count before the subtraction: 2 means one use is left, 1 means the last
    // use has ended and the entry must go.
    if (it.value().fetchAndSubOrdered(1) > 1)
        return;
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << QStringLiteral("Color disappeared %1 in %2 color counter").arg(color, counterKind());
    m_colorCounts.erase(it);
    if (m_finalTarget)
        m_finalTarget->decrementColorUsage(color);
}

bool ColorUsageCounter::isColorUsed(const QString& color) const
{
    return m_colorCounts.contains(color);
}

QStringList ColorUsageCounter::getColors() const
{
    return m_colorCounts.keys();
}
