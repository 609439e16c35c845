/*
 * Defines the action names as shared string constants and hands out a list of them. The list
 * copies the constants on the first call of its function, so that call must come after this file's
 * constants are initialized: made from another file's static initializer, it could store empty
 * names for the rest of the run.
 */
#include "EwoActions.h"

namespace EwoActions
{
// A const object at namespace scope is local to its file by default. The extern declarations in
// the included header make these names visible to the linker, so a constant defined here also
// needs its declaration there.
const QString BasicConfigApplied = QStringLiteral("basicConfigApplied");
const QString MouseEvent = QStringLiteral("mouseEvent");
const QString FilterViewMouseEvent = QStringLiteral("filterViewMouseEvent");
const QString NewAlarmRaised = QStringLiteral("newAlarmRaised");
const QString SwitchSourceMode = QStringLiteral("switchSourceMode");
const QString OraclePassRequest = QStringLiteral("oraclePassRequest");
const QString Settings = QStringLiteral("settings");
const QString AdminSettings = QStringLiteral("adminSettings");
const QString AdminAccessControl = QStringLiteral("adminAccessControl");
const QString AdminDravikActions = QStringLiteral("adminDravikActions");
const QString AdminPopupMenu = QStringLiteral("adminPopupMenu");
const QString AdminOracleRdbSettings = QStringLiteral("adminOracleRdbSettings");
const QString AdminHelpFileTypes = QStringLiteral("adminHelpFileTypes");
const QString SourceControl = QStringLiteral("sourceControl");
const QString SaveFilter = QStringLiteral("saveFilter");
const QString LoadFilter = QStringLiteral("loadFilter");
const QString EditFilterSet = QStringLiteral("editFilterSet");
const QString UserSettings = QStringLiteral("userSettings");
const QString LoadUserSettings = QStringLiteral("loadUserSettings");
const QString SaveUserSettings = QStringLiteral("saveUserSettings");
const QString EditUserSettings = QStringLiteral("editUserSettings");
const QString DefaultUserSettings = QStringLiteral("defaultUserSettings");
const QString AckMultiple = QStringLiteral("ackMultiple");
const QString AckSelected = QStringLiteral("ackSelected");
const QString AckGone = QStringLiteral("ackGone");
const QString AckAll = QStringLiteral("ackAll");
const QString ExpandAllNodes = QStringLiteral("expandAllNodes");
const QString CollapseAllNodes = QStringLiteral("collapseAllNodes");
const QString InteractSplitter = QStringLiteral("interactSplitter");
const QString InteractHeader = QStringLiteral("interactHeader");
const QString InteractSorting = QStringLiteral("interactSorting");
const QString InteractSystems = QStringLiteral("interactSystems");
// Defining a constant does not put it into the list below; a new name that the panel may ask for
// has to be entered there as well.
const QString InteractConnections = QStringLiteral("interactConnections");

QStringList getAllActions()
{
    // Built on first use; the user settings entries are listed edit, load, save, default.
    static const QStringList all = {
        BasicConfigApplied,
        MouseEvent,
        FilterViewMouseEvent,
        SwitchSourceMode,
        OraclePassRequest,
        Settings,
        AdminSettings,
        AdminAccessControl,
        AdminDravikActions,
        AdminPopupMenu,
        AdminOracleRdbSettings,
        AdminHelpFileTypes,
        SourceControl,
        SaveFilter,
        LoadFilter,
        EditFilterSet,
        UserSettings,
        EditUserSettings,
        LoadUserSettings,
        SaveUserSettings,
        DefaultUserSettings,
        AckMultiple,
        AckSelected,
        AckGone,
        AckAll,
        ExpandAllNodes,
        CollapseAllNodes,
        InteractSplitter,
        InteractHeader,
        InteractSorting,
        InteractSystems,
        InteractConnections
    };
    // Returned by value, which costs little because Qt shares the list data. A caller that changes
    // its copy detaches it and leaves the stored list as it was.
    return all;
}
} // namespace EwoActions
