#ifndef COLORENGINE_H
#define COLORENGINE_H

#include "Color.h"
#include "ColorUsageCounter.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWeakPointer>

class MsgLoggerModel;
class QDir;
class QTimer;

// The process-wide source of named colours. It reads the platform's colour database
// files once, adds the names of the application palette, resolves aliases and caches
// every further name asked for by parsing the name itself as a colour definition.
// Blinking colours advance on one 125 ms timer; a change of a colour that some alarm
// model uses (counted through the usage counter base) is announced by colorChanged.
// Everything runs on the GUI thread.
class ColorEngine : public QObject, public ColorUsageCounter
{
    Q_OBJECT

public:
    // The single engine; the first call creates it with the producer's log buffer and
    // loads the colours, later calls ignore the producer.
    static QSharedPointer<ColorEngine> getInstance(const MsgLoggingProducer* producer);

    // An engine with an empty table and the blink timer running; it loads nothing.
    ColorEngine(const MsgLoggingProducer* producer, QObject* parent = nullptr);
    ~ColorEngine() override;

    // The colour of the name, never null: a name not in the table is parsed as a
    // colour definition (opaque black when that yields nothing) and cached.
    QSharedPointer<Color> getColor(const QString& name) const;

    // Whether the producer is to log now, at Warning, that a colour name it uses does
    // not resolve: true once per name and log, that is once per screen, until the
    // screen forgets its reports (when its configuration changes). A warning that the
    // producer does not log counts as not reported.
    bool shouldReportUnresolved(const MsgLoggingProducer* producer, const QString& name);
    void forgetUnresolvedReports(const MsgLoggingProducer* producer);

    // Loading: the database files, then the palette names, then the aliases.
    void loadAllColorDbs();
    // The absolute names of the database files, in reading order.
    QVector<QString> getColorDbs() const;
    void addColorDbOfDir(const QDir& dir, QVector<QString>& files) const;
    void addColorDatabase(const QString& fileName);
    void addApplicationPaletteColors();
    void addApplicationPaletteColor(const QString& name, QPalette::ColorRole role);
    void resolveAliases();

    // Parsing of database files, lines and colour definitions; producer logs.
    static QMap<QString, QSharedPointer<Color> > parseColorDatabaseFile(const MsgLoggingProducer* producer,
                                                                       const QString& fileName);
    // Null when the line defines nothing.
    static QSharedPointer<Color> parseColorLine(const MsgLoggingProducer* producer, QString line);
    // Appends the entries of the definition to the colour; false when an item could not be taken.
    static bool parseColorValue(const MsgLoggingProducer* producer, QSharedPointer<Color>& color,
                                const QString& definition);
    static bool parseNextColorDef(const MsgLoggingProducer* producer, QString& rest, bool blinking,
                                  QSharedPointer<Color>& color);
    // Each takes its item from the start of rest; an invalid colour (an empty alias) when none.
    static QColor takeColor255Based(const MsgLoggingProducer* producer, QString& rest);
    static QColor takeColor100Based(const MsgLoggingProducer* producer, QString& rest);
    static QString takeColorAlias(const MsgLoggingProducer* producer, QString& rest);

    // Drops the processed part from the start of rest, blanks around it and one comma.
    static void removeProcessedStringPart(const QString& processed, QString& rest);

signals:
    // The current colour of a blinking colour in use changed.
    void colorChanged(const QString& name, const QColor& color);

public slots:
    void blinkingTimeout();

private:
    // The colour database folders of the platform's paths, in reading order, whether
    // they exist or not.
    QStringList colorDbFolders() const;

    // The unresolved colour names reported in one log.
    struct UnresolvedReports
    {
        // Watched: a log that has gone leaves its names behind.
        QWeakPointer<MsgLoggerModel> m_log;
        QSet<QString> m_names;
    };

    // Names asked for are cached, also through a const engine.
    mutable QMap<QString, QSharedPointer<Color> > m_colors;
    QHash<const MsgLoggerModel*, UnresolvedReports> m_unresolvedReports;
    QTimer* m_blinkTimer;

    static QSharedPointer<ColorEngine> m_instance;
};

#endif // COLORENGINE_H
