/*
 * Keeps two text templates and the top-level cells of a tree, which parse() fills, the getters
 * expose by reference and reset() empties before another layout is read.
 */
#ifndef FILTERTREEVIEWCONFIGURATION_H
#define FILTERTREEVIEWCONFIGURATION_H

#include "FilterViewItemConfiguration.h"
#include "JsonParser.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The tree layout of a filter statistics tab: text templates and nested cells.
class FilterTreeViewConfiguration : public JsonParser
{
public:
    explicit FilterTreeViewConfiguration(const MsgLoggingProducer* producer);

    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;
    bool parse(const QStringList& path, const QJsonValue& value);

    const QString& getItemTextFormat() const { return m_itemTextFormat; }
    const QString& getItemToolTipTextFormat() const { return m_itemToolTipTextFormat; }
    const QList<FilterViewItemConfiguration>& getFilters() const { return m_filters; }

private:
    bool parseFilters(const QStringList& path, const QJsonValue& value);
    bool parseItemTextFormat(const QStringList& path, const QJsonValue& value);
    bool parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value);

    QString m_itemTextFormat;
    QString m_itemToolTipTextFormat;
    // Top-level cells only; deeper ones are reached through getChildren() of their parents. A
    // copied cell shares its children with the original, as they are held by QSharedPointer.
    QList<FilterViewItemConfiguration> m_filters;
};

#endif // FILTERTREEVIEWCONFIGURATION_H
