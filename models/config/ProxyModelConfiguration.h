#ifndef PROXYMODELCONFIGURATION_H
#define PROXYMODELCONFIGURATION_H

#include "AlarmModelConfiguration.h"
#include "AlarmsModelColumn.h"
#include "JsonParser.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// The configuration of one alarm view's proxy model: the configuration of the
// shared alarm model it binds to, the table columns and the header format of
// the columns that show previous values. Copies share the column definitions.
class ProxyModelConfiguration : public JsonParser
{
public:
    typedef bool (ProxyModelConfiguration::*ValueParser)(const QStringList& path, const QJsonValue& value);

    explicit ProxyModelConfiguration(MsgLoggingProducer const* producer);
    ProxyModelConfiguration(ProxyModelConfiguration const& other);
    ProxyModelConfiguration& operator=(ProxyModelConfiguration const& other);
    ~ProxyModelConfiguration() override;

    bool parse(const QStringList& path, const QJsonValue& value);
    void reset() override;
    // Binds every column to the descriptor of its alarm property.
    bool validateAfterParsing(const QStringList& path) override;

    bool isValid() const;
    // Same validity, the very same column definitions in the same order and equal model configurations.
    bool operator==(const ProxyModelConfiguration& other) const;
    bool operator!=(const ProxyModelConfiguration& other) const { return !operator==(other); }

    const QList<QSharedPointer<AlarmsModelColumn>>& getColumns() const { return m_columns; }
    bool getDisplayEmbeddedFilterWarning() const;
    void setDisplayEmbeddedFilterWarning(bool display);
    // The model configuration's embedded filter selection becomes the given one.
    void applyEmbeddedFilters(SourceAndFilter filter);

    bool parseAlarmModelConfig(const QStringList& path, const QJsonValue& value);
    bool parseColumns(const QStringList& path, const QJsonValue& value);
    bool parseOldColumnHeaderFormat(const QStringList& path, const QJsonValue& value);

    AlarmModelConfiguration m_modelConfig;
    QList<QSharedPointer<AlarmsModelColumn>> m_columns;
    // The title of a previous-value column; "%1" stands for the title of the
    // column whose previous value it shows. Empty: the proxy model's default.
    QString m_oldColumnHeaderFormat;
};

#endif // PROXYMODELCONFIGURATION_H
