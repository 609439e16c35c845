/*
 * Holds the filter panel settings read from one JSON object and hands them out through read-only
 * getters. The private parsers share one signature, a JSON path and the value found there, and
 * report success as a bool. Callers fill the object through parse and then read the getters.
 */
#ifndef FILTERWIDGETCONFIGURATION_H
#define FILTERWIDGETCONFIGURATION_H

#include "JsonParser.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// The "FilterWidget" object of the basic configuration: which source-and-filter
// panel is built and where filter value completions come from.
class FilterWidgetConfiguration : public JsonParser
{
public:
    explicit FilterWidgetConfiguration(MsgLoggingProducer const* producer);

    void reset() override;
    bool parse(QStringList const& path, QJsonValue const& value);

    // The string and map getters return references into this object, so a caller that outlives it
    // or needs the values across another read must take a copy.
    const QString& getWidgetBuilder() const { return m_widgetBuilder; }
    const QString& getCompleterLib() const { return m_completerLib; }
    const QString& getMasterCompleterFunc() const { return m_masterCompleterFunc; }
    const QString& getSlaveCompleterFunc() const { return m_slaveCompleterFunc; }
    // Look up with value() or constFind(); iteration runs in key order, as in any QMap.
    const QMap<QString, QStringList>& getCompletions() const { return m_completions; }
    const QMap<QString, QString>& getBuilderOptions() const { return m_builderOptions; }
    bool isNoSourceFiltersUi() const { return m_noSourceFiltersUi; }

private:
    bool parseWidgetBuilder(QStringList const& path, QJsonValue const& value);
    bool parseBuilderOptions(QStringList const& path, QJsonValue const& value);
    bool parseCompleterLib(QStringList const& path, QJsonValue const& value);
    bool parseMasterCompleterFunc(QStringList const& path, QJsonValue const& value);
    bool parseSlaveCompleterFunc(QStringList const& path, QJsonValue const& value);
    bool parseCompletions(QStringList const& path, QJsonValue const& value);
    bool parseNoSourceFiltersUi(QStringList const& path, QJsonValue const& value);

    QString m_widgetBuilder;
    QString m_completerLib;
    QString m_masterCompleterFunc;
    QString m_slaveCompleterFunc;
    QMap<QString, QStringList> m_completions;
    QMap<QString, QString> m_builderOptions;
    // The strings and maps start out empty by themselves; a plain bool needs this initializer to
    // have a defined value before the first read.
    bool m_noSourceFiltersUi = false;
};

#endif // FILTERWIDGETCONFIGURATION_H
