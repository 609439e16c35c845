#ifndef PAUSEMODECONFIGURATION_H
#define PAUSEMODECONFIGURATION_H

#include "JsonWriterParser.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// How the alarm screen looks and behaves while the user has paused it: the
// colour it shows and how many seconds the pause lasts. An empty colour or a
// duration that is not positive fail the read silently: they mean "no pause
// mode", and the user settings decide whether that is an error.
class PauseModeConfiguration : public JsonWriterParser
{
public:
    typedef bool (PauseModeConfiguration::*ValueParser)(const QStringList& path, const QJsonValue& value);
    typedef bool (PauseModeConfiguration::*ValueWriter)(const QStringList& path, const QString& key,
                                                        QJsonObject& object);
    typedef JsonWriterParser::ProcessingMethods<ValueParser, ValueWriter> Methods;

    explicit PauseModeConfiguration(const MsgLoggingProducer* producer);
    PauseModeConfiguration(const MsgLoggingProducer* producer, const QString& color, const int& duration);

    void reset() override;
    QJsonValue toJson(const QStringList& path) override;
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    static QMap<QString, Methods> getAllJsonMethods();

    // Set by the user settings after a successful read; not touched here.
    bool m_enabled = false;
    QString m_color = QStringLiteral("");
    int m_duration = 0;

private:
    bool parseColor(const QStringList& path, const QJsonValue& value);
    bool writeColor(const QStringList& path, const QString& key, QJsonObject& object);
    bool parseDuration(const QStringList& path, const QJsonValue& value);
    bool writeDuration(const QStringList& path, const QString& key, QJsonObject& object);
};

#endif // PAUSEMODECONFIGURATION_H
