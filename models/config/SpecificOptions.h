#ifndef SPECIFICOPTIONS_H
#define SPECIFICOPTIONS_H

#include "JsonParser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <QVariant>

// Free-form options: every top-level key of the options object is accepted and
// kept as a variant, so that consumers can define options of their own.
class SpecificOptions : public JsonParser
{
public:
    explicit SpecificOptions(MsgLoggingProducer const* producer);

    void reset() override;
    virtual bool parse(const QStringList& path, const QJsonValue& value);

    QVariant getOption(const QString& name) const;
    bool operator==(const SpecificOptions& other) const;

    QVariant parseValue(const QStringList& path, const QJsonValue& value);
    QMap<QString, QVariant> parseObject(const QStringList& path, const QJsonObject& object);
    QList<QVariant> parseArray(const QStringList& path, const QJsonArray& array);

private:
    QMap<QString, QVariant> m_options;
};

#endif // SPECIFICOPTIONS_H
