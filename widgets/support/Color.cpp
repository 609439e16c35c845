/*
 * Holds a colour as a sequence of entries, each with its own colour or the name of another colour,
 * and a duration counted in ticks. Aliases are looked up in the map given to resolveAliases, so
 * that map has to be filled before the call. After that, blinkTick moves the blink position
 * through the entries and getCurrentColor reads the entry at that position.
 */
#include "Color.h"

#include "MsgLoggingMessage.h"

Color::ColorEntry::ColorEntry(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer), m_duration(-1), m_colorKnown(false)
{
}

Color::ColorEntry::ColorEntry(const MsgLoggingProducer* producer, const QColor& color, int duration)
    : MsgLoggingProducer(producer), m_color(color), m_duration(duration), m_colorKnown(true)
{
}

// The colour stays unknown until findColorForAlias succeeds.
Color::ColorEntry::ColorEntry(const MsgLoggingProducer* producer, const QString& alias, int duration)
    : MsgLoggingProducer(producer), m_alias(alias), m_duration(duration), m_colorKnown(false)
{
}

Color::ColorEntry::~ColorEntry() = default;

bool Color::ColorEntry::isAlias() const
{
    return !m_alias.isEmpty();
}

void Color::ColorEntry::findColorForAlias(const QMap<QString, QSharedPointer<Color> >& colors,
                                          QStringList& stack) const
{
    // The stack holds the aliases followed so far. If A is an alias of B and B of A, resolving A
    // stacks B, then A, and then meets B again: the search stops here and both stay unresolved.
    if (stack.contains(m_alias)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "infinite loop detected while searching for alias: " << m_alias
                                                << ", search stack is " << stack.join(QLatin1Char(':'));
        return;
    }
    stack.append(m_alias);

    const auto found = colors.constFind(m_alias);
    if (found == colors.constEnd() || !found.value()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "alias '" << m_alias << "' is not found in loaded colors";
        return;
    }
    const QVector<QSharedPointer<ColorEntry> >& targetEntries = found.value()->getEntries();
    if (targetEntries.isEmpty())
        return;
    // Only the first entry of the named colour counts: an alias of a blinking colour is steady.
    const ColorEntry* first = targetEntries.first().data();
    // The recursion stores the colour in the target entry too, so a chain is walked once and later
    // searches end at the resolved entry.
    if (first->isAlias() && !first->m_colorKnown)
        first->findColorForAlias(colors, stack);
    if (first->m_colorKnown) {
        m_color = first->m_color;
        m_colorKnown = true;
    }
}

Color::Color(const MsgLoggingProducer* producer) : MsgLoggingProducer(producer)
{
}

Color::Color(const MsgLoggingProducer* producer, const QString& name) : MsgLoggingProducer(producer), m_name(name)
{
}

Color::Color(const MsgLoggingProducer* producer, const QString& name, const QString& alias)
    : MsgLoggingProducer(producer), m_name(name)
{
    m_entries.append(QSharedPointer<ColorEntry>::create(this, alias, -1));
}

Color::Color(const MsgLoggingProducer* producer, const QString& name, const QColor& color)
    : MsgLoggingProducer(producer), m_name(name)
{
    m_entries.append(QSharedPointer<ColorEntry>::create(this, color, -1));
}

Color::~Color() = default;

void Color::ensureNotEmpty()
{
    if (!m_entries.isEmpty())
        return;
    // Opaque black stands in for the absent entry; the flag lets getResolvedColor tell it from a
    // black that was really given.
    m_entries.append(QSharedPointer<ColorEntry>::create(this, QColor(0, 0, 0, 255), -1));
    m_standIn = true;
}

void Color::resolveAliases(const QMap<QString, QSharedPointer<Color> >& colors)
{
    for (const QSharedPointer<ColorEntry>& entry : qAsConst(m_entries)) {
        if (entry->isAlias() && !entry->isColorKnown()) {
            // Each entry starts with an empty stack; with a shared one, two entries naming the
            // same alias would be reported as a loop.
            QStringList stack;
            entry->findColorForAlias(colors, stack);
        }
    }
}

void Color::addEntry(const QSharedPointer<ColorEntry>& entry)
{
    if (entry)
        m_entries.append(entry);
}

QColor Color::getCurrentColor() const
{
    // A colour without entries also ends here, since no position is below a size of 0.
    if (m_blinkPosition < 0 || m_blinkPosition >= m_entries.size())
        return QColor();
    return m_entries.at(m_blinkPosition)->getColor();
}

QColor Color::getResolvedColor() const
{
    return m_standIn ? QColor() : getCurrentColor();
}

// Returns true only when the shown entry changes, so a caller can limit repainting to those ticks.
bool Color::blinkTick()
{
    if (m_entries.size() < 2)
        return false;
    const int duration = m_entries.at(m_blinkPosition)->getDuration();
    // An entry without a positive duration is never left; its counter need not run on.
    if (duration < 1)
        return false;
    // With durations 3 and 2 and the counter at 0, the third tick moves from the first entry to
    // the second, and two ticks later the modulo leads back to the first.
    if (++m_tickCounter != duration)
        return false;
    m_tickCounter = 0;
    m_blinkPosition = (m_blinkPosition + 1) % m_entries.size();
    return true;
}
