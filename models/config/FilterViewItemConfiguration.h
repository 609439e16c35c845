#ifndef FILTERVIEWITEMCONFIGURATION_H
#define FILTERVIEWITEMCONFIGURATION_H

#include "JsonParser.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One cell of a filter statistics layout: the filter data point it counts and
// either its grid position or its nested cells in a tree.
class FilterViewItemConfiguration : public JsonParser
{
public:
    enum FilterViewOrganizationType
    {
        Undefined = 0,
        Grid = 1,
        Tree = 2
    };

    // Which colour of the filter statistics paints a cell: Bg names a
    // background colour, Fg a foreground colour of that statistic.
    enum StatsColorSource
    {
        None = 0,
        TotalBg = 1,
        TotalFg = 2,
        CameBg = 3,
        CameFg = 4,
        WentBg = 5,
        WentFg = 6,
        NotAckedBg = 7,
        NotAckedFg = 8,
        NewBg = 9,
        NewFg = 10
    };

    FilterViewItemConfiguration(const MsgLoggingProducer* producer, FilterViewOrganizationType type);

    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;
    bool parse(const QStringList& path, const QJsonValue& value);

    // Reads the cells of a grid or tree layout, each with the path of the list
    // itself, and appends them to cells. At the first failing cell the result is
    // false with errorText set: invalidItemText (%1 the position, %2 the cell's
    // error) when a check of the cell failed, which also sets errorFlag;
    // otherwise a text naming the position and the path.
    static bool parseCells(const MsgLoggingProducer* producer, const QStringList& path, const QJsonArray& array,
                           FilterViewOrganizationType type, QList<FilterViewItemConfiguration>& cells,
                           const QString& invalidItemText, QString& errorText, bool& errorFlag);

    FilterViewOrganizationType getOrganizationType() const { return m_organizationType; }
    const QString& getFilterDp() const { return m_filterDp; }
    int getRow() const { return m_row; }
    int getColumn() const { return m_column; }
    const QList<QSharedPointer<FilterViewItemConfiguration>>& getChildren() const { return m_children; }

private:
    bool parseFilterDp(const QStringList& path, const QJsonValue& value);
    bool parseRow(const QStringList& path, const QJsonValue& value);
    bool parseColumn(const QStringList& path, const QJsonValue& value);
    bool parseChildren(const QStringList& path, const QJsonValue& value);
    bool parseRowOrColumn(const QStringList& path, const QJsonValue& value, int& target);

    FilterViewOrganizationType m_organizationType;
    QString m_filterDp = QStringLiteral("");
    // -1: not given.
    int m_row = -1;
    int m_column = -1;
    QList<QSharedPointer<FilterViewItemConfiguration>> m_children;
};

#endif // FILTERVIEWITEMCONFIGURATION_H
