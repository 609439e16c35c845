#ifndef ALARMSMODELCOLUMN_H
#define ALARMSMODELCOLUMN_H

#include "Constants.h"
#include "JsonParser.h"

#include <QJsonValue>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmProp;
class AlarmViewColumn;

// One column of the alarm table: the alarm property it shows (identifier and the
// half of the alarm pair the value comes from), its title, whether the operator
// may hide it, and optional sources of the cell's background colour, foreground
// colour and font. A styling source is itself a (nested) column definition, of
// which the property id, the value source and the old flag are used.
//
// Definitions are shared through QSharedPointer; the proxy models read and set
// the members directly, so a change of width or visibility is seen by every holder.
class AlarmsModelColumn : public JsonParser
{
public:
    AlarmsModelColumn(MsgLoggingProducer const* producer, bool nested);
    // A copy of every member, sharing the styling sources, with the given old flag.
    AlarmsModelColumn(AlarmsModelColumn const& other, bool old);
    ~AlarmsModelColumn() override;

    void reset() override;
    bool parse(const QStringList& path, const QJsonValue& value);

    // Takes the availability per archive mode from the descriptor of the column's property.
    void configure(const AlarmProp* prop);
    bool isAvailableForMode(Constants::SourceMode mode) const;
    // Takes width and visibility from the user's setting for this column.
    void applyUserSettings(QSharedPointer<AlarmViewColumn> const& viewColumn, Constants::SourceMode mode);

    QString toString() const;
    bool operator==(const AlarmsModelColumn& other) const;
    bool colorSourcesAreEqual(const QSharedPointer<AlarmsModelColumn>& a,
                              const QSharedPointer<AlarmsModelColumn>& b) const;

    QSharedPointer<AlarmsModelColumn> m_backColor;
    QSharedPointer<AlarmsModelColumn> m_foreColor;
    QSharedPointer<AlarmsModelColumn> m_fontStyle;
    Constants::ValueSource m_source = Constants::This;
    QString m_id;
    QString m_title;
    // Modes in which the property is missing map to false; no entry means available.
    QMap<Constants::SourceMode, bool> m_availability;
    int m_width = 50;
    Constants::ColumnVisibility m_visibility = Constants::VisibleNever;
    bool m_hideable = true;
    bool m_nested = false;
    bool m_old = false;

private:
    bool parseSource(const QStringList& path, const QJsonValue& value);
    bool parseId(const QStringList& path, const QJsonValue& value);
    bool parseTitle(const QStringList& path, const QJsonValue& value);
    bool parseHideable(const QStringList& path, const QJsonValue& value);
    bool parseBackColor(const QStringList& path, const QJsonValue& value);
    bool parseForeColor(const QStringList& path, const QJsonValue& value);
    bool parseFontStyle(const QStringList& path, const QJsonValue& value);
    bool parseColorSource(const QStringList& path, const QJsonValue& value,
                          QSharedPointer<AlarmsModelColumn>& target);
};

#endif // ALARMSMODELCOLUMN_H
