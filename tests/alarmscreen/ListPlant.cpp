/*
 * Supplies the simulated project of the screen tests as one JSON text, together with the data
 * point list that goes with it. The alarms in the text and the names in dataPointList() belong
 * together: renaming a data point in one requires the same change in the other.
 */
#include "ListPlant.h"

// The six alarms have distinct priorities and rising came values, from -500 to -250, so each can
// be told by its priority and their order in time is fixed. Names of data points on the own system
// stand without a prefix, those on other systems carry one, such as Sys2:q2.a.
QByteArray ListPlant::project()
{
    // The raw string ends at the first closing parenthesis followed by a quote, so no value in the
    // JSON may contain that pair.
    return QByteArrayLiteral(R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"},
                {"number": 3, "name": "Sys3"}, {"number": 4, "name": "Sys4", "connected": false}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool", "b": "bool", "c": "bool"}},
    "dps": [{"name": "LiveCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"},
                                {"id": "Priority", "title": "Prio"}, {"id": "AckStateSummary", "title": "Ack"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true,
                                 "visibleColumns": [{"columnTitle": "Text", "width": 80, "visible": "always"},
                                                    {"columnTitle": "System", "width": 60, "visible": "always"},
                                                    {"columnTitle": "Prio", "width": 40, "visible": "always"},
                                                    {"columnTitle": "Ack", "width": 40, "visible": "online"}],
                                 "pauseModeConfiguration": {"color": "PauseCol", "duration": 600}}}}},
            {"name": "OwnSystemCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["Sys1"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"}]},
                "UserSettings": {"Version": 1, "showSourceModeSelector": true}}}},
            {"name": "FilterCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1, "FilterWidget": {"widgetBuilder": "TestPanelPlugin"},
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "SystemName", "title": "System"},
                                {"id": "Priority", "title": "Prio"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"},
            {"name": "q2", "type": "Plant", "system": "Sys2"}, {"name": "r3", "type": "Plant", "system": "Sys3"}],
    "alerts": [{"dpe": "p1.a", "came": -500, "attributes": {"_text": "p1 a", "_prior": 90, "_value": true}},
               {"dpe": "p1.b", "came": -450, "attributes": {"_text": "p1 b", "_prior": 20, "_value": true}},
               {"dpe": "p2.a", "came": -400, "attributes": {"_text": "p2 a", "_prior": 70, "_value": true}},
               {"dpe": "Sys2:q2.a", "came": -350, "attributes": {"_text": "q2 a", "_prior": 60, "_value": true}},
               {"dpe": "Sys2:q2.b", "came": -300, "attributes": {"_text": "q2 b", "_prior": 30, "_value": true}},
               {"dpe": "Sys3:r3.a", "came": -250, "attributes": {"_text": "r3 a", "_prior": 80, "_value": true}}]
})");
}

// Of the six alarms four belong to these data points, with priorities 90, 20, 60 and 30. Both ways
// of being left out occur: p2 shares its system with the listed p1, while r3 is on a system of
// which nothing is listed.
QStringList ListPlant::dataPointList()
{
    return {QStringLiteral("p1"), QStringLiteral("Sys2:q2")};
}
