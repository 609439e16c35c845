#ifndef COLORUSAGECOUNTER_H
#define COLORUSAGECOUNTER_H

#include "MsgLoggingProducer.h"

#include <QAtomicInt>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Counts the uses of each colour name and passes the first use and the last release
// of a colour on to an optional final target, another counter (the colour engine).
// A final target therefore counts a colour once per counter that uses it. The map is
// not locked: all calls on one counter and its final target come from the GUI thread.
class ColorUsageCounter : public MsgLoggingProducer
{
public:
    explicit ColorUsageCounter(const MsgLoggingProducer* parent);
    ~ColorUsageCounter() override;

    ColorUsageCounter(const ColorUsageCounter&) = delete;
    ColorUsageCounter& operator=(const ColorUsageCounter&) = delete;

    // Withdraws every colour from the old target and announces it to the new one.
    virtual void setFinalTarget(QSharedPointer<ColorUsageCounter> target);
    QSharedPointer<ColorUsageCounter> getFinalTarget() const { return m_finalTarget; }
    virtual void incrementColorUsage(const QString& color);
    virtual void decrementColorUsage(const QString& color);
    virtual bool isColorUsed(const QString& color) const;
    // The colours in use, in ascending order.
    virtual QStringList getColors() const;

private:
    // "model" for a counter that passes its colours on, "engine" for a final counter.
    QString counterKind() const;

    QMap<QString, QAtomicInt> m_colorCounts;
    QSharedPointer<ColorUsageCounter> m_finalTarget;
};

#endif // COLORUSAGECOUNTER_H
