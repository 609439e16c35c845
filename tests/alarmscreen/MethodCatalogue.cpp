/*
 * Holds the expected behaviour of the screen's script methods as data. table() builds the list of
 * calls, each with its tag, group, configuration, arguments and either a result with an error text
 * or a number of rows. The small lambdas in it fill in the fields for one kind of call each and
 * read the shared variable group, so every section sets that before its first call. The expected
 * values follow from project(): two systems with one alarm each, one usable configuration and one
 * that gives no model.
 */
#include "MethodCatalogue.h"

#include "BaseExternWidget.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// An invalid QVariant stands for a method that returns nothing. Some failures give this, others
// Missing, Invalid, false or the message itself, depending on the method.
const QVariant None;
const QVariant Missing(QStringLiteral("Missing argument"));
const QVariant Invalid(QStringLiteral("Invalid argument"));

// The description the platform's count check leaves for the call.
QString countError(const QString& method, const QVariantList& arguments, int count)
{
    // The expected text comes from the platform's own check, whose return value is not needed. The
    // rows thus prove that a method passes on its name, its arguments and the right count, without
    // repeating the platform's wording. The count must really differ from the arguments given.
    QString error;
    BaseExternWidget::hasNumArgs(method, arguments, count, error);
    return error;
}

QString unknown(const QString& method)
{
    // The name goes into the text unchanged, with its case and blanks.
    return QStringLiteral("Unknown method %1 for this EWO").arg(method);
}

// The file a valid export writes, removed when the program ends.
QString csvFile()
{
    // The folder is created on the first call, which happens whenever table() is built, and stays
    // the same for later calls.
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("rows.csv"));
}
} // namespace

// Both systems are connected through the "*", so CatCfg shows two rows: "one" with priority 90,
// then "two" with 70. Row texts, footer and acknowledgement counts in table() depend on these
// alarms. CatNoModelCfg names an unknown property as its only column, which is why no model comes
// of it. The pointer leads to a string literal, so it stays valid and must not be freed.
const char* MethodCatalogue::project()
{
    return R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}, {"number": 2, "name": "Sys2"}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"}},
    "dps": [{"name": "CatCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {
                        "autoConnectIncludes": ["*"], "archiveSource": "ArchiveValarch"}},
                    "columns": [{"id": "Text", "title": "Text"}, {"id": "Priority", "title": "Prio"}]},
                "UserSettings": {"visibleColumns": [{"columnTitle": "Text", "width": 100, "visible": "always"},
                                                    {"columnTitle": "Prio", "width": 50, "visible": "always"}]},
                "SpecificOptions": {"shift": "night", "limits": [1, 2]}}}},
            {"name": "CatNoModelCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "ProxyModelConfiguration": {"columns": [{"id": "NoSuchProperty", "title": "X"}]}}}},
            {"name": "p1", "type": "Plant"}, {"name": "p3", "type": "Plant", "system": "Sys2"}],
    "alerts": [
        {"dpe": "p1.a", "came": -50, "attributes": {"_text": "one", "_prior": 90}},
        {"dpe": "Sys2:p3.a", "came": -40, "attributes": {"_text": "two", "_prior": 70}}]
})";
}

// Has to equal the name of the data point in project().
QString MethodCatalogue::config()
{
    return QStringLiteral("CatCfg");
}

// Rows with this configuration show what a method answers without a table;
// MethodCallsTest::configure() compares with this name to know that no model will come.
QString MethodCatalogue::noModel()
{
    return QStringLiteral("CatNoModelCfg");
}

// The list is built once and returned by reference. The names must keep their exact spelling,
// since dispatch is case-sensitive.
const QStringList& MethodCatalogue::methods()
{
    static const QStringList names{
    "connectSystem", "disconnectSystem", "getConnectedSystems", "connectDps", "disconnectDps", "queryArchived",
    "queryArchivedDps", "setFixedDpNames", "test_compareActiveAlarms", "test_isPauseModeEnabled",
    "test_pauseAlarmScreen", "test_resumeAlarmScreen", "getAllProperties", "getTableColumns",
    "getColumnVisibilityNames", "getReducedColumnVisibilityNames", "toggleTableColumnVisibility",
    "showAllTableColumns", "getTableRowAsString", "test_hasSystemAlarms", "getAllRowsData", "getSelectedRowsData",
    "getVisibleRowsData", "getForAcknowledgementAll", "getForAcknowledgementSelected",
    "getForAcknowledgementAllGone", "applyUserSettings", "getUserSettings", "getFilter", "applyFilter",
    "applyEmbeddedFilter", "getFilterStatistics", "exportToCsv", "getAllActions", "setFixedActionState",
    "resetFixedActionState", "setActionEnabled", "ownerPanelReady", "setQueryFilterParams", "addCustomButton",
    "getSpecificOption", "getUniqueId", "setOracleRdbPass", "sysConnectDist", "getSourceStatistics", "setActivated",
    "debugPrintCounts", "enableAutoFooter", "setFooterText", "isViewFiltered", "enableAckBtn", "scrollTo",
    "scrollToTop", "getSourceMode", "getFooterText", "updateFooterText", "enableWarningPopup",
    "toggleSelectedFilterViewFilter"};
    return names;
}

// For these methods table() has no call with an error text. They may still fail through the result
// alone, as disconnectDps does with false. A new row with an error for one of them means removing
// its name here.
const QStringList& MethodCatalogue::withoutFailures()
{
    static const QStringList names{
    "getConnectedSystems", "disconnectDps", "getAllProperties", "getTableColumns", "getColumnVisibilityNames",
    "getReducedColumnVisibilityNames", "showAllTableColumns", "isViewFiltered", "getSourceMode", "scrollTo",
    "scrollToTop", "getForAcknowledgementAll", "getForAcknowledgementSelected", "getForAcknowledgementAllGone",
    "toggleSelectedFilterViewFilter", "getSourceStatistics", "exportToCsv", "getAllActions", "enableAutoFooter",
    "getFooterText", "setFooterText", "updateFooterText", "ownerPanelReady", "getUniqueId", "debugPrintCounts",
    "test_isPauseModeEnabled", "test_pauseAlarmScreen", "test_resumeAlarmScreen"};
    return names;
}

QList<MethodCatalogue::Call> MethodCatalogue::table()
{
    // A mapping converts to neither text, number, bool nor time, so it serves as the wrong type
    // where a method would accept a number by converting it. The one-element list below serves the
    // same purpose for texts and numbers.
    const QVariantMap mapping{{QStringLiteral("a"), 1}};
    const QVariant list(QVariantList{1});
    // A fixed local time, because one row expects its printed form, 2024-05-01T10:00:00.000.
    const QDateTime time(QDate(2024, 5, 1), QTime(10, 0));
    const QDateTime later = time.addSecs(3600);
    // Has no rules, so it can be applied even on a screen without a filter editor. highFilter
    // below has one rule, and >79 would keep only the alarm with priority 90.
    const QString emptyFilter = QStringLiteral(R"({"Version": 1, "matchCase": false, "filterRulesSets": []})");
    const QString highFilter = QStringLiteral(
        R"({"Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
            {"filter": {"valueId": "Priority", "numbers": ">79"}}]}]})");
    const QString Config = config();
    const QString NoModel = noModel();
    const int ConfigRows = configRows;
    QList<Call> calls;
    // The group of the calls added next.
    QString group;
    auto add = [&calls, &group](const char* tag, const QString& config, const QString& method,
                                const QVariantList& arguments, const QVariant& result, const QString& error) {
        // The -1 means that the result is compared and no rows are counted. The group is copied
        // into the call at this moment, so setting the variable anew affects later calls only.
        calls.append(Call{tag, group, config, method, arguments, result, error, -1});
    };
    // A valid call whose result is a list of that many mappings.
    auto addRows = [&calls, &group](const char* tag, const QString& config, const QString& method,
                                    const QVariantList& arguments, int rows) {
        // The result stays invalid because it is not looked at when a row count is given; the
        // error text must be empty.
        calls.append(Call{tag, group, config, method, arguments, QVariant(), QString(), rows});
    };
    // A count check that fails; the result is the method's count-failure result.
    auto addCount = [&add](const char* tag, const QString& method, const QVariantList& arguments, int count,
                           const QVariant& result) {
        // These calls need no configuration, since the count is refused before the content of the
        // screen matters.
        add(tag, QString(), method, arguments, result, countError(method, arguments, count));
    };
    // A failure whose message is also the result.
    auto addText = [&add](const char* tag, const QString& method, const QVariantList& arguments,
                          const QString& message) { add(tag, QString(), method, arguments, message, message); };

    // ---- dispatch: exact, case-sensitive names
    group = QStringLiteral("dispatch");
    add("unknown: case differs", QString(), "connectsystem", {"Sys1"}, false, unknown("connectsystem"));
    add("unknown: no such method", QString(), "frobnicate", {}, false, unknown("frobnicate"));
    // With an empty name the text still has the same form, with two blanks in a row where the name
    // would be.
    add("unknown: empty name", QString(), "", {}, false, unknown(""));
    // Names are not trimmed, so the blank makes it a different and unknown method.
    add("unknown: trailing blank", QString(), "getUniqueId ", {}, false, unknown("getUniqueId "));
    add("unknown: handler name", QString(), "invokeGetUniqueId", {}, false, unknown("invokeGetUniqueId"));

    // ---- connections to systems and data points
    group = QStringLiteral("connections");
    addCount("connectSystem: no argument", "connectSystem", {}, 1, None);
    add("connectSystem: unknown system", QString(), "connectSystem", {"SysX"}, None,
        "System name 'SysX' not found.");
    // The number is converted to the text "5" and looked up as a name, not as a system number.
    add("connectSystem: number converted", QString(), "connectSystem", {5}, None, "System name '5' not found.");
    add("connectSystem", Config, "connectSystem", {"Sys2"}, true, "");
    // The name Sys1 is known, so the lookup succeeds and the connection itself fails. That gives
    // false, whereas an unknown name gives no result at all.
    add("connectSystem: refused", NoModel, "connectSystem", {"Sys1"}, false, "Could not connect to 'Sys1'");
    addCount("disconnectSystem: two arguments", "disconnectSystem", {"Sys1", "Sys2"}, 1, None);
    // System names are case-sensitive: sys1 is not Sys1.
    add("disconnectSystem: unknown system", QString(), "disconnectSystem", {"sys1"}, None,
        "System name 'sys1' not found.");
    add("disconnectSystem", Config, "disconnectSystem", {"Sys2"}, true, "");
    add("disconnectSystem: refused", NoModel, "disconnectSystem", {"Sys1"}, false,
        "Could not disconnect from 'Sys1'");
    add("getConnectedSystems", Config, "getConnectedSystems", {}, QStringList({"Sys1", "Sys2"}), "");
    add("getConnectedSystems: no table", NoModel, "getConnectedSystems", {}, QStringList(), "");
    addCount("connectDps: no argument", "connectDps", {}, 1, None);
    add("connectDps", Config, "connectDps", {QStringList{"p1.a", "Sys2:p3.a"}}, true, "");
    // The names of a refused list appear in the message joined by commas, without blanks.
    add("connectDps: refused", NoModel, "connectDps", {QStringList{"p1.a", "p3.a"}}, false,
        "Could not connect to 'p1.a,p3.a'");
    add("disconnectDps", Config, "disconnectDps", {}, true, "");
    // Here the refusal shows only in the result; no error text is set.
    add("disconnectDps: refused", NoModel, "disconnectDps", {}, false, "");
    addCount("setFixedDpNames: no argument", "setFixedDpNames", {}, 1, None);
    addText("setFixedDpNames: a number", "setFixedDpNames", {7}, "The argument (dpNames) is not dyn_string: 7");
    add("setFixedDpNames", Config, "setFixedDpNames", {QStringList{"p1"}}, None, "");
    addCount("sysConnectDist: no argument", "sysConnectDist", {}, 1, None);
    add("sysConnectDist: a text", QString(), "sysConnectDist", {"connected"}, None,
        "sysConnectDist: the 1st argument (pass) is not mapping");
    // Only a QVariantMap passes as a mapping. A QVariantHash with the same kind of content is
    // refused.
    add("sysConnectDist: a hash", QString(), "sysConnectDist", {QVariantHash{{"reason", "connected"}}}, None,
        "sysConnectDist: the 1st argument (pass) is not mapping");
    // The monitor logs and ignores callback data without a reason; a real connection
    // event would change the systems of the whole program.
    add("sysConnectDist", QString(), "sysConnectDist", {QVariantMap{{"system", 2}}}, None, "");
    addCount("setActivated: no argument", "setActivated", {}, 1, None);
    add("setActivated: a mapping", QString(), "setActivated", {mapping}, None,
        "setActivated: the 1st argument (activated) is not bool");
    // The number 1 is accepted as a bool, while the mapping in the row above cannot be converted.
    add("setActivated", Config, "setActivated", {1}, None, "");

    // ---- archive queries and archive access
    group = QStringLiteral("archive");
    // The archive queries return text, with an empty one meaning success, so for a wrong count the
    // description is both the result and the error.
    addCount("count: description as result", "queryArchived", {time, time}, 3,
             countError("queryArchived", {time, time}, 3));
    addText("time: start no time", "queryArchived", {5, time, QStringList{"Sys1"}},
            "The first argument (startTime) is not a time: 5");
    // The text ends after the colon and blank because a mapping has no text form to print. The
    // same holds for the list in the queryArchivedDps row.
    addText("queryArchived: end no time", "queryArchived", {time, mapping, QStringList{"Sys1"}},
            "The second argument (endTime) is not a time: ");
    addText("queryArchived: systems a number", "queryArchived", {time, later, 12},
            "The 3rd argument (systemNames) is not dyn_string: 12");
    add("queryArchived", Config, "queryArchived", {time, later, QStringList{"Sys1"}}, QString(), "");
    // Two channels are kept apart: wrong arguments set the error text, while a request the screen
    // cannot carry out gives its reason as the result and leaves the error empty.
    add("queryArchived: no table", NoModel, "queryArchived", {time, later, QStringList{"Sys1"}},
        "Query can't be performed without proxy model", "");
    addCount("queryArchivedDps: count, description as result", "queryArchivedDps", {}, 3,
             countError("queryArchivedDps", {}, 3));
    addText("queryArchivedDps: start a list", "queryArchivedDps", {list, later, QStringList{"p1"}},
            "The first argument (startTime) is not a time: ");
    // A value that does convert to text is printed in the message, here as true and in the next
    // row as 12.5.
    addText("time: end no time", "queryArchivedDps", {time, true, QStringList{"p1"}},
            "The second argument (endTime) is not a time: true");
    addText("queryArchivedDps: names a number", "queryArchivedDps", {time, later, 12.5},
            "The 3rd argument (dpNames) is not dyn_string: 12.5");
    add("queryArchivedDps", Config, "queryArchivedDps", {time, later, QStringList{"p1"}}, QString(), "");
    addCount("setQueryFilterParams: one argument", "setQueryFilterParams", {"key"}, 2, Missing);
    add("setQueryFilterParams: key a mapping", QString(), "setQueryFilterParams", {mapping, QStringList()}, Invalid,
        "setQueryFilterParams: 1st argument (filterKey) is not string");
    add("setQueryFilterParams: arguments a mapping", QString(), "setQueryFilterParams", {"key", mapping}, Invalid,
        "setQueryFilterParams: 2nd argument (arguments) is not dyn_string");
    // The key may be a number, which is converted; only a value without a text form, such as the
    // mapping above, is refused.
    add("setQueryFilterParams: number as key", Config, "setQueryFilterParams", {5, QStringList{"a"}}, QString(), "");
    add("setQueryFilterParams: no table", NoModel, "setQueryFilterParams", {"key", QStringList{"a"}},
        "attempt to set arguments for FROM clause of source without proxy model", "");
    addCount("setOracleRdbPass: no argument", "setOracleRdbPass", {}, 1, None);
    // Stricter than the key of setQueryFilterParams: a number is not converted here but refused.
    add("setOracleRdbPass: a number", QString(), "setOracleRdbPass", {42}, None,
        "setOracleRdbPass: the 1st argument (pass) is not string");
    add("setOracleRdbPass", QString(), "setOracleRdbPass", {"s3cr3t"}, None, "");

    // ---- table content, columns and view
    group = QStringLiteral("table");
    // The number of alarm properties, one mapping each. It has to be adjusted when a property is
    // added or removed.
    addRows("getAllProperties", Config, "getAllProperties", {}, 43);
    // The last column's width follows the view's.
    addRows("getTableColumns", Config, "getTableColumns", {}, 2);
    add("getTableColumns: no table", NoModel, "getTableColumns", {}, QVariantList(), "");
    // The answer does not depend on a configuration, so the screen stays empty. Lists are compared
    // with their order.
    add("getColumnVisibilityNames", QString(), "getColumnVisibilityNames", {},
        QStringList({"always", "never", "online", "history", "oldmeta"}), "");
    add("getReducedColumnVisibilityNames", QString(), "getReducedColumnVisibilityNames", {},
        QStringList({"never", "online"}), "");
    addCount("toggleTableColumnVisibility: two arguments", "toggleTableColumnVisibility", {1, 2}, 1, None);
    // A list has no text form, so the message ends with the blank. The time in the next row is
    // printed but is not accepted as a number either.
    add("toggleTableColumnVisibility: a list", QString(), "toggleTableColumnVisibility", {list}, None,
        "toggleTableColumnVisibility: the argument is not int ");
    add("toggleTableColumnVisibility: a time", QString(), "toggleTableColumnVisibility", {time}, None,
        "toggleTableColumnVisibility: the argument is not int 2024-05-01T10:00:00.000");
    // Column 1 is the second one, "Prio", as columns count from 0.
    add("toggleTableColumnVisibility", Config, "toggleTableColumnVisibility", {1}, None, "");
    add("showAllTableColumns", Config, "showAllTableColumns", {}, None, "");
    addCount("getTableRowAsString: no argument", "getTableRowAsString", {}, 1, None);
    add("getTableRowAsString: a number", QString(), "getTableRowAsString", {2}, None,
        "getTableRowAsString: the argument is not dyn_int 2");
    // The explicit QVariant makes the list one single argument instead of the list of arguments.
    // Row 1 is the second alarm, and its columns are joined by a tab: two and 70.
    add("getTableRowAsString", Config, "getTableRowAsString", {QVariant(QVariantList{1})}, "two\t70", "");
    // Row numbers given as texts are converted, so "0" selects the first alarm.
    add("getTableRowAsString: texts", Config, "getTableRowAsString", {QStringList{"0"}}, "one\t90", "");
    addRows("getAllRowsData", Config, "getAllRowsData", {}, ConfigRows);
    add("data role: unexpected text", Config, "getAllRowsData", {"row"}, None,
        "getAllRowsData: unexpected value 'row' for argument, expected one of 'edit' of 'display'");
    add("getSelectedRowsData: nothing selected", Config, "getSelectedRowsData", {"edit"}, QVariantList(), "");
    add("data role: not a string", Config, "getSelectedRowsData", {mapping}, None,
        "getSelectedRowsData: the argument is not string");
    // The role is recognised in any case, so DISPLAY works, but blanks are not trimmed, as the
    // next row shows.
    addRows("getVisibleRowsData", Config, "getVisibleRowsData", {"DISPLAY"}, ConfigRows);
    add("data role: text with blanks", Config, "getVisibleRowsData", {" edit"}, None,
        "getVisibleRowsData: unexpected value ' edit' for argument, expected one of 'edit' of 'display'");
    add("isViewFiltered", Config, "isViewFiltered", {}, false, "");
    add("getSourceMode", Config, "getSourceMode", {}, 1, "");
    // Without a table the mode is 0 and no error is set; with the live configuration it is 1.
    add("getSourceMode: no table", NoModel, "getSourceMode", {}, 0, "");
    add("scrollTo", Config, "scrollTo", {QVariant(QVariantList{1})}, None, "");
    // The row argument is optional, so an empty call is valid.
    add("scrollTo: default row", Config, "scrollTo", {}, None, "");
    add("scrollToTop", Config, "scrollToTop", {}, None, "");

    // ---- acknowledgement
    group = QStringLiteral("acknowledgement");
    addRows("getForAcknowledgementAll", Config, "getForAcknowledgementAll", {}, ConfigRows);
    add("getForAcknowledgementSelected: nothing selected", Config, "getForAcknowledgementSelected", {},
        QVariantList(), "");
    // The alarms of the project have only come, so both can be acknowledged but none is listed as
    // gone.
    add("getForAcknowledgementAllGone: nothing gone", Config, "getForAcknowledgementAllGone", {}, QVariantList(), "");
    // A wrong count gives Missing and a wrong type gives Invalid as the result, each with the full
    // description in the error text.
    addCount("enableAckBtn: no argument", "enableAckBtn", {}, 1, Missing);
    add("enableAckBtn: a list", QString(), "enableAckBtn", {list}, Invalid, "enableAckBtn: the argument is not boolean");
    add("enableAckBtn", Config, "enableAckBtn", {true}, None, "");

    // ---- filters, settings and options
    group = QStringLiteral("filters");
    // An argument that is absent and one that is present without a value lead to different
    // messages; the row after this passes an invalid QVariant in the first place to get the second
    // one.
    add("optional: required one missing", QString(), "applyUserSettings", {},
        "argument # 1 (jsonString) is missing in call of applyUserSettings() method",
        "argument # 1 (jsonString) is missing in call of applyUserSettings() method");
    add("optional: required one without value", QString(), "applyUserSettings", {QVariant(), 1},
        "the value for argument # 1 (jsonString) is required for call of applyUserSettings() method",
        "the value for argument # 1 (jsonString) is required for call of applyUserSettings() method");
    add("optional: default completed", QString(), "applyUserSettings", {"{\"Version\": 1}"}, QString(), "");
    // For an optional argument an invalid QVariant means the same as leaving it out.
    add("optional: value without value takes the default", QString(), "applyUserSettings",
        {"{\"Version\": 1}", QVariant()}, QString(), "");
    // The filter usage is checked against its range: 4 and -1 are refused, while 3 is accepted in
    // the row that clears.
    add("optional: given value checked", QString(), "applyUserSettings", {"{\"Version\": 1}", 4},
        "unexpected value 4 for DefaultFilterAction", "unexpected value 4 for DefaultFilterAction");
    addText("applyUserSettings: filter usage -1", "applyUserSettings", {"{}", -1},
            "unexpected value -1 for DefaultFilterAction");
    add("applyUserSettings: clear", Config, "applyUserSettings", {"{}", 3}, QString(), "");
    addCount("getUserSettings: two arguments", "getUserSettings", {true, true}, 1, Missing);
    add("getUserSettings: a mapping", QString(), "getUserSettings", {mapping}, Invalid,
        "getUserSettings: the argument is not bool");
    // Compact JSON text; the font and the last column's width follow the platform.
    add("getUserSettings", Config, "getUserSettings", {true},
        QRegularExpression(QStringLiteral(
            R"(^\{"GroupingConfiguration":\{"columnWidth":50,"groupHeader":"","groupingRules":\[\]\},"Version":1,.*)"
            R"("showFilterView":"none",.*"visibleColumns":\[\{"columnTitle":"Text","visible":"always","width":100\},)"
            R"(\{"columnTitle":"Prio","visible":"always","width":\d+\}\]\}$)")),
        "");
    addCount("getFilter: no argument", "getFilter", {}, 1, Missing);
    add("getFilter: a mapping", QString(), "getFilter", {mapping}, Invalid, "getFilter: the argument is not bool");
    // Qt's JSON writer sorts the keys of an object by code unit, so Version with its capital
    // letter precedes filterRulesSets.
    add("getFilter", Config, "getFilter", {true}, R"({"Version":1,"filterRulesSets":[],"matchCase":false})", "");
    // With false the text is indented. An empty array then takes two lines, and the text ends with
    // a line break.
    add("getFilter: indented", Config, "getFilter", {false},
        "{\n    \"Version\": 1,\n    \"filterRulesSets\": [\n    ],\n    \"matchCase\": false\n}\n", "");
    // The name is optional, as the valid call with one argument shows, yet the description for
    // none or three arguments is that of a check for 2.
    addCount("applyFilter: no argument", "applyFilter", {}, 2, Missing);
    addCount("applyFilter: three arguments", "applyFilter", {emptyFilter, "", ""}, 2, Missing);
    add("applyFilter: a mapping", QString(), "applyFilter", {mapping}, Invalid,
        "applyFilter: the first argument is not string");
    add("applyFilter: a mapping as name", QString(), "applyFilter", {emptyFilter, mapping}, Invalid,
        "applyFilter: the second argument is not string");
    add("applyFilter", Config, "applyFilter", {emptyFilter}, QString(), "");
    add("applyFilter: named, no probe text", Config, "applyFilter", {emptyFilter, "none"}, QString(), "");
    // A filter with rules needs an editor to show it, and this configuration has none. The reason
    // comes back as the result, with no error set, while the filter without rules passed above.
    add("applyFilter: not shown", Config, "applyFilter", {highFilter}, 
        "there is no editor to display content of structured filter", "");
    // The result is the text of Qt's JSON parser for input that does not start with a JSON value.
    add("applyFilter: no JSON", Config, "applyFilter", {"no json"}, "illegal value", "");
    // Both arguments have defaults, so the empty call gets past the count; the empty text filled
    // in is then refused by the method itself. An invalid QVariant in the first place ends the
    // same way.
    add("optional: defaults of an empty call", QString(), "applyEmbeddedFilter", {}, Missing,
        "applyEmbeddedFilter: the jsonText argument cannot be empty");
    add("optional: default for a value without value", QString(), "applyEmbeddedFilter", {QVariant(), true},
        Missing, "applyEmbeddedFilter: the jsonText argument cannot be empty");
    // The same filter that applyFilter could not show is accepted here on the same configuration.
    add("applyEmbeddedFilter", Config, "applyEmbeddedFilter", {highFilter}, QString(), "");
    add("applyEmbeddedFilter: no JSON", Config, "applyEmbeddedFilter", {"no json", true}, "illegal value", "");
    addCount("getFilterStatistics: two arguments", "getFilterStatistics", {"a", "b"}, 1, Missing);
    add("getFilterStatistics: a list", QString(), "getFilterStatistics", {list}, Invalid,
        "getFilterStatistics: the argument is not string");
    // The number is converted to a name. The failure is then reported inside the returned mapping,
    // under the key error, and not in the error text.
    add("getFilterStatistics: number converted", Config, "getFilterStatistics", {5},
        QVariantMap{{"error", "no filter statistics view in EWO"}}, "");
    add("toggleSelectedFilterViewFilter: none selected", Config, "toggleSelectedFilterViewFilter", {1},
        "No filter view is currently selected.", "");
    // This method answers false when its arguments are wrong, so false together with an error text
    // means a bad call.
    addCount("count: result false", "getSpecificOption", {}, 1, false);
    add("getSpecificOption: a number", QString(), "getSpecificOption", {5}, false,
        "getSpecificOption: the argument is not string");
    add("getSpecificOption", Config, "getSpecificOption", {"shift"}, "night", "");
    // JSON numbers are read as doubles, so the configured 1 and 2 come back as 1.0 and 2.0.
    add("getSpecificOption: a list", Config, "getSpecificOption", {"limits"}, QVariantList({1.0, 2.0}), "");
    // An option that is not configured gives no result and no error.
    add("getSpecificOption: absent", Config, "getSpecificOption", {"none"}, None, "");
    add("getSourceStatistics: live", Config, "getSourceStatistics", {}, QVariantMap(), "");
    add("getSourceStatistics: no table", NoModel, "getSourceStatistics", {}, QVariantMap(), "");

    // ---- export
    group = QStringLiteral("export");
    add("exportToCsv", Config, "exportToCsv", {csvFile(), true}, QString(), "");
    // The file name is invalid as well, but the answer is about the column title, so the columns
    // are checked before the file name matters.
    add("exportToCsv: invalid file name, checked columns", Config, "exportToCsv",
        {QVariant(), false, true, false, QStringList{"Nope"}}, "unknown column title 'Nope' for exporting to CSV", "");
    // The configuration without a table cannot be read: its reason, not the missing model, is the answer.
    add("exportToCsv: no table", NoModel, "exportToCsv", {csvFile()},
        "Parsing basic config from DP CatNoModelCfg failed: unknown alarm property 'NoSuchProperty' for column 'X'", "");

    // ---- actions and custom buttons
    group = QStringLiteral("actions");
    // The list is compared as a whole, order included, so a new action has to be entered here at
    // the position where the screen lists it.
    add("getAllActions", Config, "getAllActions", {},
        QStringList({"basicConfigApplied", "mouseEvent", "filterViewMouseEvent", "switchSourceMode",
                     "oraclePassRequest", "settings", "adminSettings", "adminAccessControl", "adminDravikActions",
                     "adminPopupMenu", "adminOracleRdbSettings", "adminHelpFileTypes", "sourceControl", "saveFilter",
                     "loadFilter", "editFilterSet", "userSettings", "editUserSettings", "loadUserSettings",
                     "saveUserSettings", "defaultUserSettings", "ackMultiple", "ackSelected", "ackGone", "ackAll",
                     "expandAllNodes", "collapseAllNodes", "interactSplitter", "interactHeader", "interactSorting",
                     "interactSystems", "interactConnections"}),
        "");
    addCount("setFixedActionState: one argument", "setFixedActionState", {"ackAll"}, 2, Missing);
    add("setFixedActionState: action a list", QString(), "setFixedActionState", {list, 1}, Invalid,
        "setFixedActionState: the first argument (action) argument is not string");
    add("setFixedActionState: state a list", QString(), "setFixedActionState", {"ackAll", list}, Invalid,
        "setFixedActionState: the first argument (state) argument is not int");
    // The value 3 is a proper int but outside the range, as is -1 in the next row; 2 is accepted
    // below. The range is checked even on a screen without a configuration.
    add("setFixedActionState: state 3", QString(), "setFixedActionState", {"ackAll", 3}, Invalid,
        "setFixedActionState: unexpected state value 3 for action 'ackAll'");
    add("setFixedActionState: state -1", QString(), "setFixedActionState", {"ackAll", -1}, Invalid,
        "setFixedActionState: unexpected state value -1 for action 'ackAll'");
    add("setFixedActionState: hidden", Config, "setFixedActionState", {"ackAll", 2}, QString(), "");
    addCount("resetFixedActionState: no argument", "resetFixedActionState", {}, 1, Missing);
    add("resetFixedActionState: a list", QString(), "resetFixedActionState", {list}, Invalid,
        "resetFixedActionState: the argument (action) argument is not string");
    add("resetFixedActionState", Config, "resetFixedActionState", {"ackAll"}, QString(), "");
    addCount("setActionEnabled: three arguments", "setActionEnabled", {"a", 1, 2}, 2, Missing);
    add("setActionEnabled: action a mapping", QString(), "setActionEnabled", {mapping, 1}, Invalid,
        "setActionEnabled: the first argument (action) argument is not string");
    add("setActionEnabled: state a mapping", QString(), "setActionEnabled", {"ackAll", mapping}, Invalid,
        "setActionEnabled: the first argument (state) argument is not int");
    add("setActionEnabled: state 5", QString(), "setActionEnabled", {"ackAll", 5}, Invalid,
        "setActionEnabled: unexpected state value 5 for action 'ackAll'");
    // A text that reads as a number is converted, so "1" is a valid state.
    add("setActionEnabled: state as text", Config, "setActionEnabled", {"ackAll", "1"}, QString(), "");
    addCount("addCustomButton: three arguments", "addCustomButton", {"a", "b", "c"}, 4, Missing);
    // The texts of a button are not converted: a number is refused, unlike the key of
    // setQueryFilterParams.
    add("addCustomButton: number as action", QString(), "addCustomButton", {1, "b", "", ""}, Invalid,
        "addCustomButton: 1st argument (actionName) is not string");
    add("addCustomButton: number as label", QString(), "addCustomButton", {"a", 2, "", ""}, Invalid,
        "addCustomButton: 2nd argument (label) is not string");
    // No value is not the same as an empty text: an invalid QVariant is refused for the icon,
    // while "" is accepted in the valid call below.
    add("addCustomButton: invalid icon", QString(), "addCustomButton", {"a", "b", QVariant(), ""}, Invalid,
        "addCustomButton: 3rd argument (iconFile) is not string");
    add("addCustomButton: list as tooltip", QString(), "addCustomButton", {"a", "b", "", QStringList{"t"}}, Invalid,
        "addCustomButton: 4th argument (tooltipText) is not string");
    add("addCustomButton", Config, "addCustomButton", {"report", "Report", "", "Write a report"}, QString(), "");
    // The argument is a string, so the type check passes, and the empty action name is refused
    // afterwards through the result.
    add("addCustomButton: refused", Config, "addCustomButton", {"", "Report", "", ""},
        "action name for custom button must be non-empty", "");

    // ---- footer and messages
    group = QStringLiteral("footer");
    add("enableAutoFooter", Config, "enableAutoFooter", {false}, None, "");
    add("enableAutoFooter: default", Config, "enableAutoFooter", {}, None, "");
    // Both alarms of the project are shown, as no filter is set.
    add("getFooterText", Config, "getFooterText", {}, "Displaying 2 of 2 alarms", "");
    add("setFooterText", Config, "setFooterText", {"text"}, None, "");
    // Methods with optional arguments ignore values beyond the last one they know, whereas those
    // with a count check refuse them, as enableWarningPopup does below.
    add("optional: further values left alone", QString(), "setFooterText", {"text", "extra"}, None, "");
    add("updateFooterText", Config, "updateFooterText", {}, None, "");
    addCount("count: too few", "enableWarningPopup", {}, 1, Missing);
    addCount("count: too many", "enableWarningPopup", {true, false}, 1, Missing);
    add("enableWarningPopup: a mapping", QString(), "enableWarningPopup", {mapping}, Invalid,
        "enableWarningPopup: the argument is not boolean");
    add("enableWarningPopup", Config, "enableWarningPopup", {false}, None, "");

    // ---- panel, identity and diagnostics
    group = QStringLiteral("panel");
    // Returns the name of the configuration data point, which is an empty text when none was set.
    add("ownerPanelReady", Config, "ownerPanelReady", {}, Config, "");
    add("ownerPanelReady: no data point", QString(), "ownerPanelReady", {}, QString(), "");
    add("ownerPanelReady: arguments unchecked", Config, "ownerPanelReady", {"x", 1}, Config, "");
    // The number after the prefix is lower-case hexadecimal without a leading zero: 1f would
    // match, 0 and 01 would not.
    add("getUniqueId", QString(), "getUniqueId", {},
        QRegularExpression(QStringLiteral("^DRAVIK_EWO_[1-9a-f][0-9a-f]*$")), "");
    add("getUniqueId: arguments unchecked", QString(), "getUniqueId", {1},
        QRegularExpression(QStringLiteral("^DRAVIK_EWO_[1-9a-f][0-9a-f]*$")), "");
    add("debugPrintCounts", Config, "debugPrintCounts", {}, None, "");

    // ---- tests
    group = QStringLiteral("tests");
    addCount("test_compareActiveAlarms: no argument", "test_compareActiveAlarms", {}, 1, None);
    addCount("test_compareActiveAlarms: two arguments", "test_compareActiveAlarms", {"a", "b"}, 1, None);
    // The result true only says that the comparison was started; its answers come later, which is
    // why the test's cleanup waits for the platform to go idle.
    add("test_compareActiveAlarms: started", Config, "test_compareActiveAlarms", {"request"}, true, "");
    add("test_compareActiveAlarms: request converted", QString(), "test_compareActiveAlarms", {mapping}, true, "");
    add("test_isPauseModeEnabled", Config, "test_isPauseModeEnabled", {}, false, "");
    add("test_pauseAlarmScreen", Config, "test_pauseAlarmScreen", {}, None, "");
    // Each call has a screen of its own, so this resumes one that was not paused before, and that
    // is no error.
    add("test_resumeAlarmScreen", Config, "test_resumeAlarmScreen", {}, None, "");
    addCount("test_hasSystemAlarms: no argument", "test_hasSystemAlarms", {}, 1, None);
    addCount("test_hasSystemAlarms: two arguments", "test_hasSystemAlarms", {"Sys1", "Sys2"}, 1, None);
    add("test_hasSystemAlarms: own system", Config, "test_hasSystemAlarms", {"Sys1"}, true, "");
    add("test_hasSystemAlarms: remote system", Config, "test_hasSystemAlarms", {"Sys2"}, true, "");
    // A system without alarms on the screen gives false, and an unknown one does the same without
    // an error, unlike connectSystem.
    add("test_hasSystemAlarms: unknown system", Config, "test_hasSystemAlarms", {"Sys3"}, false, "");
    add("test_hasSystemAlarms: case differs", Config, "test_hasSystemAlarms", {"sys2"}, false, "");
    // The number becomes the text "2" and is compared with system names. Although Sys2 has the
    // number 2, the answer is false.
    add("test_hasSystemAlarms: number converted", Config, "test_hasSystemAlarms", {2}, false, "");
    add("test_hasSystemAlarms: empty screen", QString(), "test_hasSystemAlarms", {"Sys1"}, false, "");
    return calls;
}
