#ifndef FILTERVIEWCONFIGURATION_H
#define FILTERVIEWCONFIGURATION_H

#include "FilterGridViewConfiguration.h"
#include "FilterTreeViewConfiguration.h"
#include "FilterViewItemConfiguration.h"
#include "JsonParser.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

// The layout of one filter statistics tab, read from JSON text: either a grid
// or a tree of cells, each counting the alarms of one filter.
class FilterViewConfiguration : public JsonParser
{
public:
    explicit FilterViewConfiguration(const MsgLoggingProducer* producer);

    // Reads a whole layout text; on failure the error text holds the reason and
    // the error flag tells whether a check after parsing failed.
    bool parse(const QString& text);
    bool parse(const QStringList& path, const QJsonValue& value);

    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;

    FilterViewItemConfiguration::FilterViewOrganizationType getOrganizationType() const
    {
        return m_organizationType;
    }
    const FilterGridViewConfiguration& getGridConfiguration() const { return m_grid; }
    const FilterTreeViewConfiguration& getTreeConfiguration() const { return m_tree; }

private:
    bool parseGrid(const QStringList& path, const QJsonValue& value);
    bool parseTree(const QStringList& path, const QJsonValue& value);
    // Reads one kind of layout; the two texts word a failed check of the layout
    // and a layout that could not be read.
    template <class Layout>
    bool parseLayout(const QStringList& path, const QJsonValue& value,
                     FilterViewItemConfiguration::FilterViewOrganizationType type, Layout& layout,
                     const QString& invalidText, const QString& failedText);

    FilterViewItemConfiguration::FilterViewOrganizationType m_organizationType =
        FilterViewItemConfiguration::Undefined;
    FilterGridViewConfiguration m_grid;
    FilterTreeViewConfiguration m_tree;
};

#endif // FILTERVIEWCONFIGURATION_H
