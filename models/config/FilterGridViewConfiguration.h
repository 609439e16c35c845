/*
 * Holds the settings of one grid of cells and offers them through getters, while parse() takes an
 * already decoded JSON value together with the path that names its place. FilterViewConfiguration
 * owns one such object: it calls reset() before it reads a text, then parse() for the grid part,
 * and after a failure asks isError() how to word its message. The private methods for the settings
 * share the signature of parse(), and the helpers below them take the member to fill as a
 * reference. The getters hand out whatever is held at that moment, parsed or default.
 */
#ifndef FILTERGRIDVIEWCONFIGURATION_H
#define FILTERGRIDVIEWCONFIGURATION_H

#include "FilterViewItemConfiguration.h"
#include "FrameConfigEnum.h"
#include "JsonParser.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The grid layout of a filter statistics tab: the look of the container and of
// its cells, the statistics colours the cells are painted with, the text
// templates and the cells with their grid positions.
class FilterGridViewConfiguration : public JsonParser
{
public:
    explicit FilterGridViewConfiguration(const MsgLoggingProducer* producer);

    // Back to the defaults; the selected line colour and width keep what the
    // last layout that held them set.
    void reset() override;
    // When a failed check leaves isError() true, FilterViewConfiguration::parseLayout words the
    // failure as an invalid grid and not as one that could not be read.
    bool validateAfterParsing(const QStringList& path) override;
    bool parse(const QStringList& path, const QJsonValue& value);

    FrameConfigEnum::Shape getFrameShape() const { return m_frameShape; }
    FrameConfigEnum::Shadow getFrameShadow() const { return m_frameShadow; }
    int getFrameLineWidth() const { return m_frameLineWidth; }
    int getFrameMidLineWidth() const { return m_frameMidLineWidth; }
    int getFrameSpacing() const { return m_frameSpacing; }
    // The string getters and getFilters() return references into this object, so a caller that
    // keeps a value beyond the object's life, or past the next reset() or parse(), needs a copy of
    // its own.
    const QString& getFrameBackColor() const { return m_frameBackColor; }
    // As reset() keeps this colour and the selected line width, an object used for several layouts
    // may report a value that the current one does not name.
    const QString& getSelectedLineColor() const { return m_selectedLineColor; }
    FrameConfigEnum::Shape getItemShape() const { return m_itemShape; }
    FrameConfigEnum::Shadow getItemShadow() const { return m_itemShadow; }
    int getSelectedLineWidth() const { return m_selectedLineWidth; }
    int getItemLineWidth() const { return m_itemLineWidth; }
    int getItemMidLineWidth() const { return m_itemMidLineWidth; }
    // Background and foreground share one enum, so the type itself also lets a background take a
    // foreground colour such as TotalFg.
    FilterViewItemConfiguration::StatsColorSource getItemBackColorSource() const { return m_itemBackColorSource; }
    FilterViewItemConfiguration::StatsColorSource getItemForeColorSource() const { return m_itemForeColorSource; }
    const QString& getItemTextFormat() const { return m_itemTextFormat; }
    const QString& getItemToolTipTextFormat() const { return m_itemToolTipTextFormat; }
    const QList<FilterViewItemConfiguration>& getFilters() const { return m_filters; }
    int getItemFilterTimeout() const { return m_itemFilterTimeout; }

private:
    bool parseFilters(const QStringList& path, const QJsonValue& value);
    bool parseItemTextFormat(const QStringList& path, const QJsonValue& value);
    bool parseItemToolTipTextFormat(const QStringList& path, const QJsonValue& value);
    bool parseFrameShape(const QStringList& path, const QJsonValue& value);
    bool parseFrameShadow(const QStringList& path, const QJsonValue& value);
    bool parseFrameLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseFrameMidLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseFrameSpacing(const QStringList& path, const QJsonValue& value);
    bool parseFrameBackColor(const QStringList& path, const QJsonValue& value);
    bool parseItemShape(const QStringList& path, const QJsonValue& value);
    bool parseItemShadow(const QStringList& path, const QJsonValue& value);
    bool parseItemLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseItemMidLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseBackColorSource(const QStringList& path, const QJsonValue& value);
    bool parseForeColorSource(const QStringList& path, const QJsonValue& value);
    bool parseItemFilterTimeout(const QStringList& path, const QJsonValue& value);
    bool parseSelectedLineWidth(const QStringList& path, const QJsonValue& value);
    bool parseSelectedLineColor(const QStringList& path, const QJsonValue& value);

    bool parseColorString(const QStringList& path, const QJsonValue& value, QString& target);
    bool parseColorSource(const QStringList& path, const QJsonValue& value,
                          FilterViewItemConfiguration::StatsColorSource& target);
    bool parseShape(const QStringList& path, const QJsonValue& value, FrameConfigEnum::Shape& target);
    bool parseShadow(const QStringList& path, const QJsonValue& value, FrameConfigEnum::Shadow& target);
    bool parseNumber(const QStringList& path, const QJsonValue& value, int& target);
    // Looks a name up in a table of names; an unknown name is an error.
    template <typename T>
    bool parseNamedValue(const QStringList& path, const QJsonValue& value, const QMap<QString, T>& names, T& target);

    // These initial values apply to a new object before anything is parsed; a grid without frame
    // settings thus reports NoFrame, Plain and 0 for the widths and the spacing.
    FrameConfigEnum::Shape m_frameShape = FrameConfigEnum::NoFrame;
    FrameConfigEnum::Shadow m_frameShadow = FrameConfigEnum::Plain;
    int m_frameLineWidth = 0;
    int m_frameMidLineWidth = 0;
    int m_frameSpacing = 0;
    QString m_frameBackColor = QStringLiteral("");
    QString m_selectedLineColor;
    FrameConfigEnum::Shape m_itemShape = FrameConfigEnum::NoFrame;
    FrameConfigEnum::Shadow m_itemShadow = FrameConfigEnum::Plain;
    int m_selectedLineWidth = 0;
    int m_itemLineWidth = 0;
    int m_itemMidLineWidth = 0;
    FilterViewItemConfiguration::StatsColorSource m_itemBackColorSource = FilterViewItemConfiguration::None;
    FilterViewItemConfiguration::StatsColorSource m_itemForeColorSource = FilterViewItemConfiguration::None;
    QString m_itemTextFormat = QStringLiteral("");
    QString m_itemToolTipTextFormat = QStringLiteral("");
    // A grid cell carries its own row and column, which FilterViewItemConfiguration requires to be
    // 0 or more, so its place is not taken from its position in this list.
    QList<FilterViewItemConfiguration> m_filters;
    // Seconds; 1 or more: a click on a cell toggles its filter after this delay.
    int m_itemFilterTimeout = 0;
};

#endif // FILTERGRIDVIEWCONFIGURATION_H
