#ifndef EWOACTIONS_H
#define EWOACTIONS_H

#include <QString>
#include <QStringList>

// The names of the standard user actions of the alarm screen: widget events,
// controls, menu entries and interactions whose state the panel can set.
namespace EwoActions
{
extern const QString BasicConfigApplied;
extern const QString MouseEvent;
extern const QString FilterViewMouseEvent;
extern const QString NewAlarmRaised;
extern const QString SwitchSourceMode;
extern const QString OraclePassRequest;
extern const QString Settings;
extern const QString AdminSettings;
extern const QString AdminAccessControl;
extern const QString AdminDravikActions;
extern const QString AdminPopupMenu;
extern const QString AdminOracleRdbSettings;
extern const QString AdminHelpFileTypes;
extern const QString SourceControl;
extern const QString SaveFilter;
extern const QString LoadFilter;
extern const QString EditFilterSet;
extern const QString UserSettings;
extern const QString LoadUserSettings;
extern const QString SaveUserSettings;
extern const QString EditUserSettings;
extern const QString DefaultUserSettings;
extern const QString AckMultiple;
extern const QString AckSelected;
extern const QString AckGone;
extern const QString AckAll;
extern const QString ExpandAllNodes;
extern const QString CollapseAllNodes;
extern const QString InteractSplitter;
extern const QString InteractHeader;
extern const QString InteractSorting;
extern const QString InteractSystems;
extern const QString InteractConnections;

// The standard action names the panel can ask for (all above but NewAlarmRaised).
QStringList getAllActions();
} // namespace EwoActions

#endif // EWOACTIONS_H
