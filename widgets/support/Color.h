#ifndef COLOR_H
#define COLOR_H

#include "MsgLoggingProducer.h"

#include <QColor>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

// One named colour of the colour engine: a sequence of entries, one for a steady
// colour, several for a blinking one, each shown for its number of blink ticks. An
// entry may name another colour (an alias) whose colour it takes once the aliases
// of the colour table are resolved.
class Color : public MsgLoggingProducer
{
public:
    // One element of a colour's sequence.
    class ColorEntry : public MsgLoggingProducer
    {
    public:
        // An empty entry: no alias, an invalid colour, duration -1.
        explicit ColorEntry(const MsgLoggingProducer* producer);
        ColorEntry(const MsgLoggingProducer* producer, const QColor& color, int duration);
        ColorEntry(const MsgLoggingProducer* producer, const QString& alias, int duration);
        ~ColorEntry() override;

        ColorEntry(const ColorEntry&) = delete;
        ColorEntry& operator=(const ColorEntry&) = delete;

        bool isAlias() const;
        // Resolves this alias entry from the table; stack holds the alias names already
        // followed in this resolution, so that a chain leading back is noticed.
        void findColorForAlias(const QMap<QString, QSharedPointer<Color> >& colors, QStringList& stack) const;

        const QString& getAlias() const { return m_alias; }
        // Invalid for an alias that is not (or cannot be) resolved.
        QColor getColor() const { return m_color; }
        // Blink ticks of 125 ms; 0 in a steady definition, -1 for a single built entry.
        int getDuration() const { return m_duration; }
        bool isColorKnown() const { return m_colorKnown; }

    private:
        QString m_alias;
        // Written through a const entry when its alias is resolved.
        mutable QColor m_color;
        int m_duration;
        mutable bool m_colorKnown;
    };

    explicit Color(const MsgLoggingProducer* producer);
    Color(const MsgLoggingProducer* producer, const QString& name);
    Color(const MsgLoggingProducer* producer, const QString& name, const QString& alias);
    Color(const MsgLoggingProducer* producer, const QString& name, const QColor& color);
    ~Color() override;

    Color(const Color&) = delete;
    Color& operator=(const Color&) = delete;

    // A colour without entries gets one: opaque black, duration -1.
    void ensureNotEmpty();
    // Resolves every alias entry whose colour is not yet known.
    void resolveAliases(const QMap<QString, QSharedPointer<Color> >& colors);

    void addEntry(const QSharedPointer<ColorEntry>& entry);

    const QString& getName() const { return m_name; }
    const QVector<QSharedPointer<ColorEntry> >& getEntries() const { return m_entries; }
    int getBlinkPosition() const { return m_blinkPosition; }
    // The colour of the entry at the blink position; invalid without entries.
    QColor getCurrentColor() const;
    // The colour to paint with now: the current colour, or an invalid colour when the
    // colour could not be resolved (no entries, the black stand-in of ensureNotEmpty
    // for a name that defines nothing, an alias that names no colour). Painters leave
    // the palette's colour in place of an invalid one.
    QColor getResolvedColor() const;

    // One blink tick: true when it moved the blink position to the next entry.
    bool blinkTick();

private:
    QString m_name;
    QVector<QSharedPointer<ColorEntry> > m_entries;
    int m_blinkPosition = 0;
    int m_tickCounter = 0;
    // The only entry is the stand-in that ensureNotEmpty added.
    bool m_standIn = false;
};

#endif // COLOR_H
