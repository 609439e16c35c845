/*
 * Lets the host's panel scripts drive an alarm table and hear back from it. A script call reaches
 * invokeMethod as a name and a list of values, is looked up in a static table, and runs a handler
 * that checks the values and passes them to the wrapped AlarmsScreenWidget. In the other
 * direction, signals of that widget become named script events that mostly carry one mapping. The
 * handlers rely on invokeMethod having checked m_widget, so they use it directly. Argument errors
 * are described in error, but the value returned with them differs between handlers.
 */
#include "AlarmsEventsEWO.h"

#include "AbstractAlarmSource.h"
#include "AlarmsProxyModel.h"
#include "AlarmsScreenWidget.h"
#include "CtrlFunctionSpec.h"
#include "EwoActions.h"
#include "OracleRdbSettings.h"
#include "SysConnectMonitor.h"
#include "TestDataMapConsistency.h"
#include "UserSettings.h"

#include <QCoreApplication>

namespace {
// These two texts are returned as the result of a failed call, while error holds the details. Only
// some handlers use them: others answer a failure with an invalid QVariant, with false or with the
// error text itself, so scripts depend on the convention of each method.
const QString MissingArgument = QStringLiteral("Missing argument");
const QString InvalidArgument = QStringLiteral("Invalid argument");

// Whether the value converts to the type (the convertible strength of a check).
bool convertible(const QVariant& value, QMetaType::Type type)
{
    // canConvert looks at the types and not at the content. A text such as "abc" passes a check
    // for Int, and a later toInt() then gives 0. Where the content matters, a second test is
    // needed, as in parseArchiveQuery.
    return value.canConvert(int(type));
}

// Whether the value is exactly of the type (the exact strength of a check).
bool exactly(const QVariant& value, QVariant::Type type)
{
    // No conversion is considered here: the number 5 fails a check for String, although
    // convertible() would accept it.
    return value.type() == type;
}

} // namespace

// Filled once during static initialisation, shared by the instances of the class and only read
// afterwards. The entries are pointers to member functions, so they need an object at the time of
// the call.
const QMap<QString, AlarmsEventsEWO::ProcessMethod> AlarmsEventsEWO::m_processMethods =
    AlarmsEventsEWO::buildProcessMethods();

// Binds the names used by scripts to handlers. The key alone decides, and it may differ from the
// handler's name: "getFilter" runs invokeGetFilters and "applyEmbeddedFilter" runs
// invokeApplyEmbeddedFilters. Renaming a key breaks the scripts that call it, while renaming a
// handler does not. A key inserted twice keeps only the later handler, because QMap::insert
// replaces the value.
QMap<QString, AlarmsEventsEWO::ProcessMethod> AlarmsEventsEWO::buildProcessMethods()
{
    QMap<QString, ProcessMethod> methods;
    methods.insert(QStringLiteral("connectSystem"), &AlarmsEventsEWO::invokeConnectSystem);
    methods.insert(QStringLiteral("disconnectSystem"), &AlarmsEventsEWO::invokeDisconnectSystem);
    methods.insert(QStringLiteral("getConnectedSystems"), &AlarmsEventsEWO::invokeGetConnectedSystems);
    methods.insert(QStringLiteral("sysConnectDist"), &AlarmsEventsEWO::invokeSysConnectDist);
    methods.insert(QStringLiteral("setActivated"), &AlarmsEventsEWO::invokeSetActivated);
    methods.insert(QStringLiteral("setOracleRdbPass"), &AlarmsEventsEWO::invokeSetOracleRdbPass);
    methods.insert(QStringLiteral("connectDps"), &AlarmsEventsEWO::invokeConnectDps);
    methods.insert(QStringLiteral("disconnectDps"), &AlarmsEventsEWO::invokeDisconnectDps);
    methods.insert(QStringLiteral("queryArchived"), &AlarmsEventsEWO::invokeQueryArchived);
    methods.insert(QStringLiteral("queryArchivedDps"), &AlarmsEventsEWO::invokeQueryArchivedDps);
    methods.insert(QStringLiteral("getColumnVisibilityNames"), &AlarmsEventsEWO::invokeGetColumnVisibilityNames);
    methods.insert(QStringLiteral("getReducedColumnVisibilityNames"),
                   &AlarmsEventsEWO::invokeGetReducedColumnVisibilityNames);
    methods.insert(QStringLiteral("isViewFiltered"), &AlarmsEventsEWO::invokeIsViewFiltered);
    methods.insert(QStringLiteral("getSourceMode"), &AlarmsEventsEWO::invokeGetSourceMode);
    methods.insert(QStringLiteral("getForAcknowledgementAll"), &AlarmsEventsEWO::invokeGetForAcknowledgementAll);
    methods.insert(QStringLiteral("getForAcknowledgementSelected"),
                   &AlarmsEventsEWO::invokeGetForAcknowledgementSelected);
    methods.insert(QStringLiteral("getForAcknowledgementAllGone"),
                   &AlarmsEventsEWO::invokeGetForAcknowledgementAllGone);
    methods.insert(QStringLiteral("enableAckBtn"), &AlarmsEventsEWO::invokeEnableAckBtn);
    methods.insert(QStringLiteral("applyUserSettings"), &AlarmsEventsEWO::invokeApplyUserSettings);
    methods.insert(QStringLiteral("applyEmbeddedFilter"), &AlarmsEventsEWO::invokeApplyEmbeddedFilters);
    methods.insert(QStringLiteral("getUserSettings"), &AlarmsEventsEWO::invokeGetUserSettings);
    methods.insert(QStringLiteral("getFilter"), &AlarmsEventsEWO::invokeGetFilters);
    methods.insert(QStringLiteral("applyFilter"), &AlarmsEventsEWO::invokeApplyFilters);
    methods.insert(QStringLiteral("setQueryFilterParams"), &AlarmsEventsEWO::invokeSetQueryFilterParams);
    methods.insert(QStringLiteral("setFixedDpNames"), &AlarmsEventsEWO::invokeSetFixedDpNames);
    methods.insert(QStringLiteral("toggleSelectedFilterViewFilter"),
                   &AlarmsEventsEWO::invokeToggleSelectedFilterViewFilter);
    methods.insert(QStringLiteral("getSpecificOption"), &AlarmsEventsEWO::invokeGetSpecificOption);
    methods.insert(QStringLiteral("getSourceStatistics"), &AlarmsEventsEWO::invokeGetSourceStatistics);
    methods.insert(QStringLiteral("exportToCsv"), &AlarmsEventsEWO::invokeExportToCsv);
    methods.insert(QStringLiteral("getAllActions"), &AlarmsEventsEWO::invokeGetAllActions);
    methods.insert(QStringLiteral("setFixedActionState"), &AlarmsEventsEWO::invokeSetFixedActionState);
    methods.insert(QStringLiteral("resetFixedActionState"), &AlarmsEventsEWO::invokeResetFixedActionState);
    methods.insert(QStringLiteral("setActionEnabled"), &AlarmsEventsEWO::invokeSetActionEnabled);
    methods.insert(QStringLiteral("addCustomButton"), &AlarmsEventsEWO::invokeAddCustomButton);
    methods.insert(QStringLiteral("enableAutoFooter"), &AlarmsEventsEWO::invokeEnableAutoFooter);
    methods.insert(QStringLiteral("getFooterText"), &AlarmsEventsEWO::invokeGetFooterText);
    methods.insert(QStringLiteral("setFooterText"), &AlarmsEventsEWO::invokeSetFooterText);
    methods.insert(QStringLiteral("updateFooterText"), &AlarmsEventsEWO::invokeUpdateFooterText);
    methods.insert(QStringLiteral("enableWarningPopup"), &AlarmsEventsEWO::invokeEnableWarningPopup);
    methods.insert(QStringLiteral("ownerPanelReady"), &AlarmsEventsEWO::invokeOwnerPanelReady);
    methods.insert(QStringLiteral("getUniqueId"), &AlarmsEventsEWO::invokeGetUniqueId);
    methods.insert(QStringLiteral("debugPrintCounts"), &AlarmsEventsEWO::invokeDebugPrintCounts);
    methods.insert(QStringLiteral("test_isPauseModeEnabled"), &AlarmsEventsEWO::invokeTest_isPauseModeEnabled);
    methods.insert(QStringLiteral("test_pauseAlarmScreen"), &AlarmsEventsEWO::invokeTest_pauseAlarmScreen);
    methods.insert(QStringLiteral("test_resumeAlarmScreen"), &AlarmsEventsEWO::invokeTest_resumeAlarmScreen);
    methods.insert(QStringLiteral("test_hasSystemAlarms"), &AlarmsEventsEWO::invokeTest_hasSystemAlarms);
    // ---- self-test and panel/identity
    methods.insert(QStringLiteral("test_compareActiveAlarms"), &AlarmsEventsEWO::invokeTest_compareActiveAlarms);
    // rows, columns, acknowledgement, CSV, custom buttons and statistics view
    methods.insert(QStringLiteral("getAllProperties"), &AlarmsEventsEWO::invokeGetAllProperties);
    methods.insert(QStringLiteral("getTableColumns"), &AlarmsEventsEWO::invokeGetTableColumns);
    methods.insert(QStringLiteral("toggleTableColumnVisibility"),
                   &AlarmsEventsEWO::invokeToggleTableColumnVisibility);
    methods.insert(QStringLiteral("showAllTableColumns"), &AlarmsEventsEWO::invokeShowAllTableColumns);
    methods.insert(QStringLiteral("getTableRowAsString"), &AlarmsEventsEWO::invokeGetTableRowAsString);
    methods.insert(QStringLiteral("getAllRowsData"), &AlarmsEventsEWO::invokeGetAllRowsData);
    methods.insert(QStringLiteral("getSelectedRowsData"), &AlarmsEventsEWO::invokeGetSelectedRowsData);
    methods.insert(QStringLiteral("getVisibleRowsData"), &AlarmsEventsEWO::invokeGetVisibleRowsData);
    methods.insert(QStringLiteral("scrollTo"), &AlarmsEventsEWO::invokeScrollTo);
    methods.insert(QStringLiteral("scrollToTop"), &AlarmsEventsEWO::invokeScrollToTop);
    methods.insert(QStringLiteral("getFilterStatistics"), &AlarmsEventsEWO::invokeGetFilterStaistics);
    return methods;
}

// Creates the screen and forwards its signals to the event methods below. The panel flag starts as
// false, so the first call of ownerPanelReady does the start-up work.
AlarmsEventsEWO::AlarmsEventsEWO(QWidget* parent) : BaseExternWidget(parent), m_ownerPanelReady(false)
{
    // The screen is handed the same parent as this object and not this object itself. Its lifetime
    // is therefore tied to the parent, and it can be gone while this object still exists, which is
    // why invokeMethod and makeBaseEventArgs test m_widget.
    m_widget = new AlarmsScreenWidget(parent);
    AlarmsScreenWidget* screen = m_widget;
    connect(screen, &AlarmsScreenWidget::tableMouseEvent, this, &AlarmsEventsEWO::tableMouseEvent);
    connect(screen, &AlarmsScreenWidget::filterViewMouseEvent, this, &AlarmsEventsEWO::filterViewMouseEvent);
    connect(screen, &AlarmsScreenWidget::rowCountsChanged, this, &AlarmsEventsEWO::rowCountsChanged);
    connect(screen, &AlarmsScreenWidget::systemsConnectionChanged, this, &AlarmsEventsEWO::systemsConnectionChanged);
    connect(screen, &AlarmsScreenWidget::statsContentChanged, this, &AlarmsEventsEWO::statsContentChanged);
    connect(screen, &AlarmsScreenWidget::ctrlActionRequested, this, &AlarmsEventsEWO::ctrlActionRequested);
    connect(screen, &AlarmsScreenWidget::customButtonAction, this, &AlarmsEventsEWO::customAction);
    connect(screen, &AlarmsScreenWidget::newSourceState, this, &AlarmsEventsEWO::sourceStateChanged);
    connect(screen, &AlarmsScreenWidget::newSourceCounts, this, &AlarmsEventsEWO::sourceCountsChanged);
    connect(screen, &AlarmsScreenWidget::countPosChanged, this, &AlarmsEventsEWO::countPosChanged);
    connect(screen, &AlarmsScreenWidget::newAlarmRaised, this, &AlarmsEventsEWO::newAlarmRaised);
    // The request for a password comes from the settings object obtained for this screen and not
    // from the screen itself, so the screen has to be created first.
    connect(OracleRdbSettings::getInstance(screen), &OracleRdbSettings::passwordDecodeRequested, this,
            &AlarmsEventsEWO::oraclePassRequest);
}

// The screen is not deleted here, since it was created under the parent widget.
AlarmsEventsEWO::~AlarmsEventsEWO() = default;

QWidget* AlarmsEventsEWO::widget()
{
    return m_widget;
}

// Declares the events in the script's own syntax. The name before each parenthesis must be the one
// later given to signal(). The first event carries two plain values and is sent by
// testComparisonFinished; the others carry one mapping and go through raiseEvent, so a new key in
// a mapping needs no change here.
QStringList AlarmsEventsEWO::signalList()
{
    return QStringList{QStringLiteral("testFinished_compareActiveAlarms(string request, bool result)"),
                       QStringLiteral("mouseEvent(mapping &mArgs)"),
                       QStringLiteral("filterViewMouseEvent(mapping &mArgs)"),
                       QStringLiteral("rowCountsChanged(mapping &mArgs)"),
                       QStringLiteral("systemsConnectionChanged(mapping &mArgs)"),
                       QStringLiteral("filterStatisticsChanged(mapping &mArgs)"),
                       QStringLiteral("ctrlActionRequested(mapping &mArgs)"),
                       QStringLiteral("customAction(mapping &mArgs)"),
                       QStringLiteral("sourceStateChanged(mapping &mArgs)"),
                       QStringLiteral("sourceCountsChanged(mapping &mArgs)"),
                       QStringLiteral("countPosChanged(mapping &mArgs)"),
                       QStringLiteral("newAlarmRaised(mapping &mArgs)")};
}

// Declares the callable methods with their script types and defaults. The dispatch does not read
// these texts: a name declared here works only if buildProcessMethods has the same key, and a
// default written here takes effect only through the descriptors that the handler passes to
// parseOptionalArguments. Change the places together.
QStringList AlarmsEventsEWO::methodList()
{
    return QStringList{
        QStringLiteral("bool connectSystem(string systemName)"),
        QStringLiteral("bool disconnectSystem(string systemName)"),
        QStringLiteral("dyn_string getConnectedSystems()"),
        QStringLiteral("bool connectDps(dyn_string dpNames)"),
        QStringLiteral("bool disconnectDps()"),
        QStringLiteral("string queryArchived(time startTime, time endTime, dyn_string &systemNames)"),
        QStringLiteral("string queryArchivedDps(time startTime, time endTime, dyn_string &dpNames)"),
        QStringLiteral("void setFixedDpNames(dyn_string &dpNames)"),
        QStringLiteral("bool test_compareActiveAlarms(string request)"),
        QStringLiteral("bool test_isPauseModeEnabled()"),
        QStringLiteral("void test_pauseAlarmScreen()"),
        QStringLiteral("void test_resumeAlarmScreen()"),
        QStringLiteral("dyn_mapping getAllProperties()"),
        QStringLiteral("dyn_mapping getTableColumns()"),
        QStringLiteral("dyn_string getColumnVisibilityNames()"),
        QStringLiteral("dyn_string getReducedColumnVisibilityNames()"),
        QStringLiteral("void toggleTableColumnVisibility(int column)"),
        QStringLiteral("void showAllTableColumns()"),
        QStringLiteral("string getTableRowAsString(dyn_int row)"),
        QStringLiteral("bool test_hasSystemAlarms(string systemName)"),
        QStringLiteral("dyn_mapping getAllRowsData(string format = \"\")"),
        QStringLiteral("dyn_mapping getSelectedRowsData(string format = \"\")"),
        QStringLiteral("dyn_mapping getVisibleRowsData(string format = \"\")"),
        QStringLiteral("dyn_mapping getForAcknowledgementAll()"),
        QStringLiteral("dyn_mapping getForAcknowledgementSelected()"),
        QStringLiteral("dyn_mapping getForAcknowledgementAllGone()"),
        QStringLiteral("string applyUserSettings(const string &jsonString, int filterUsage = 0)"),
        QStringLiteral("string getUserSettings(bool compact)"),
        QStringLiteral("string getFilter(bool compact)"),
        QStringLiteral("string applyFilter(const string &jsonString, const string filterName = \"\")"),
        QStringLiteral("string applyEmbeddedFilter(const string &jsonString, bool displayWarning = false)"),
        QStringLiteral("mapping getFilterStatistics(const string &filterId)"),
        QStringLiteral("string exportToCsv(const string &fileName = \"\", bool allRows = false, bool headers = true, "
                       "bool withGrouping = false, const dyn_string &columns)"),
        QStringLiteral("dyn_string getAllActions()"),
        QStringLiteral("string setFixedActionState(const string &action, int state)"),
        QStringLiteral("string resetFixedActionState(const string &action)"),
        QStringLiteral("string setActionEnabled(const string &action, int state)"),
        QStringLiteral("string ownerPanelReady()"),
        QStringLiteral("string setQueryFilterParams(string filterKey, dyn_string arguments)"),
        QStringLiteral("string addCustomButton(const string &actionName, const string &label, const string &iconFile, "
                       "const string &tooltipText)"),
        QStringLiteral("anytype getSpecificOption(const string &optionId)"),
        QStringLiteral("string getUniqueId()"),
        QStringLiteral("void setOracleRdbPass(const string &pass)"),
        QStringLiteral("void sysConnectDist(mapping callbackArg)"),
        QStringLiteral("mapping getSourceStatistics()"),
        QStringLiteral("void setActivated(bool activated)"),
        QStringLiteral("void debugPrintCounts()"),
        QStringLiteral("void enableAutoFooter(bool enable = true)"),
        QStringLiteral("void setFooterText(const string &text = \"\")"),
        QStringLiteral("bool isViewFiltered()"),
        QStringLiteral("void enableAckBtn(bool enable)"),
        QStringLiteral("void scrollTo(dyn_anytype row)"),
        QStringLiteral("void scrollToTop()")};
}

// Entry point for script calls. The list of values is not const because handlers with optional
// arguments write the defaults into it, so it can be longer after the call than before.
QVariant AlarmsEventsEWO::invokeMethod(const QString& name, QList<QVariant>& values, QString& error)
{
    // The lookup is exact and case-sensitive: "scrollto" does not find "scrollTo".
    const auto handler = m_processMethods.constFind(name);
    if (handler == m_processMethods.constEnd()) {
        error = tr("Unknown method %1 for this EWO").arg(name);
        // An unknown name answers false, whereas a lost screen below answers an invalid QVariant;
        // error is filled in both cases.
        return false;
    }
    // This is the one check of the screen made for the handlers. A handler called by another route
    // would have to make it itself, because the handlers dereference m_widget at once.
    if (!m_widget) {
        error = QStringLiteral("%1: the alarm screen widget no longer exists").arg(name);
        return QVariant();
    }
    // The arguments are passed by reference, so what the handler writes to error reaches the
    // caller of invokeMethod directly.
    return (this->*handler.value())(name, values, error);
}

// ---------------------------------------------------------------- events

QMap<QString, QVariant> AlarmsEventsEWO::makeBaseEventArgs(const QString& eventName) const
{
    // Builds the keys that the mapping events have in common: the library and function configured
    // for this event name, and the source mode at the time of the event. The keys are present even
    // when there is nothing to report, so a script can read them without testing for them.
    QMap<QString, QVariant> args;
    // Stays null when the screen is gone, or when the configuration yields no processor for this
    // event; both names are then empty strings.
    QSharedPointer<CtrlFunctionSpec> spec;
    if (m_widget)
        spec = m_widget->getBasicConfig().getEwoEventProcessor(eventName);
    args.insert(QStringLiteral("sCtrlLib"), spec ? spec->getCtrlLib() : QString());
    args.insert(QStringLiteral("sCtrlFunc"), spec ? spec->getCtrlFunc() : QString());
    // The mode is sent as a plain number, and Constants::None stands in when there is no screen to
    // ask.
    args.insert(QStringLiteral("sourceMode"), int(m_widget ? m_widget->getSourceMode() : Constants::None));
    return args;
}

// Common path of the mapping events: takes the base keys, adds the event's own keys and sends the
// result as a single value. For rowCountsChanged(120, 15) the script gets iTotal = 120 and
// iFiltered = 15 next to sCtrlLib, sCtrlFunc and sourceMode.
void AlarmsEventsEWO::raiseEvent(const QString& eventName, const QMap<QString, QVariant>& ownKeys)
{
    QMap<QString, QVariant> args = makeBaseEventArgs(eventName);
    // The own keys go in last, so a key with the same name as a base key would replace it. New
    // event keys should avoid sCtrlLib, sCtrlFunc and sourceMode unless that is wanted.
    for (auto key = ownKeys.constBegin(); key != ownKeys.constEnd(); ++key)
        args.insert(key.key(), key.value());
    signal(eventName, QVariant(args));
}

// The list is read by position: the source first, then the alarm. value() gives an invalid
// QVariant for a position that does not exist, so a short list leads to an empty entry and not to
// an out-of-range access.
void AlarmsEventsEWO::tableMouseEvent(const QVariantList& args)
{
    raiseEvent(EwoActions::MouseEvent,
               {{QStringLiteral("mSource"), args.value(0)}, {QStringLiteral("mAlarm"), args.value(1)}});
}

// Same positional layout as tableMouseEvent, but the second entry is sent under mFilter instead of
// mAlarm.
void AlarmsEventsEWO::filterViewMouseEvent(const QVariantList& args)
{
    raiseEvent(EwoActions::FilterViewMouseEvent,
               {{QStringLiteral("mSource"), args.value(0)}, {QStringLiteral("mFilter"), args.value(1)}});
}

// Uses the same keys as tableMouseEvent, so a script can read both mappings alike and has to tell
// the two apart by the event.
void AlarmsEventsEWO::newAlarmRaised(const QVariantList& args)
{
    raiseEvent(EwoActions::NewAlarmRaised,
               {{QStringLiteral("mSource"), args.value(0)}, {QStringLiteral("mAlarm"), args.value(1)}});
}

void AlarmsEventsEWO::rowCountsChanged(int total, int filtered)
{
    // The static local is built on the first call and reused, which suits events that can come
    // often. Its text must stay the name declared in signalList.
    static const QString event = QStringLiteral("rowCountsChanged");
    raiseEvent(event,
               {{QStringLiteral("iTotal"), total}, {QStringLiteral("iFiltered"), filtered}});
}

// Sends both complete lists and not the difference, so a script finds the systems that are not
// connected by comparing dsAllSystems with dsConnectedSystems.
void AlarmsEventsEWO::systemsConnectionChanged(const QStringList& allSystems, const QStringList& connectedSystems)
{
    static const QString event = QStringLiteral("systemsConnectionChanged");
    raiseEvent(event,
               {{QStringLiteral("dsAllSystems"), allSystems}, {QStringLiteral("dsConnectedSystems"), connectedSystems}});
}

// The event is named filterStatisticsChanged, unlike this method and the signal behind it. The
// filter id travels with the content, so a script can match it with a getFilterStatistics call for
// the same filter.
void AlarmsEventsEWO::statsContentChanged(const QString& filterId, const QMap<QString, QVariant>& content)
{
    static const QString event = QStringLiteral("filterStatisticsChanged");
    raiseEvent(event,
               {{QStringLiteral("sFilterId"), filterId}, {QStringLiteral("mContent"), content}});
}

// Serves as the receiver of the screen's signal and is also called directly by
// invokeOwnerPanelReady, so the panel gets both kinds of request through one event and tells them
// apart by sAction.
void AlarmsEventsEWO::ctrlActionRequested(const QString& action)
{
    static const QString event = QStringLiteral("ctrlActionRequested");
    raiseEvent(event, {{QStringLiteral("sAction"), action}});
}

// Shares the event ctrlActionRequested with the method above. The action OraclePassRequest marks
// this case, and only here does the mapping also hold sPassEncoded. A script hands a password to
// the screen through setOracleRdbPass.
void AlarmsEventsEWO::oraclePassRequest(const QString& passEncoded)
{
    static const QString event = QStringLiteral("ctrlActionRequested");
    raiseEvent(event, {{QStringLiteral("sAction"), EwoActions::OraclePassRequest},
                                                  {QStringLiteral("sPassEncoded"), passEncoded}});
}

// The point is split into two numbers, since the mapping carries plain script values and not a
// QPoint.
void AlarmsEventsEWO::customAction(const QString& action, const QPoint& buttonCenter)
{
    static const QString event = QStringLiteral("customAction");
    raiseEvent(event, {{QStringLiteral("sAction"), action},
                                           {QStringLiteral("screenX"), buttonCenter.x()},
                                           {QStringLiteral("screenY"), buttonCenter.y()}});
}

// The statistics are read when the state changes and not taken from the signal. If they have no
// entry for the limit, value() gives an invalid QVariant and bLimitReached is false.
void AlarmsEventsEWO::sourceStateChanged(Constants::SourceState state)
{
    static const QString event = QStringLiteral("sourceStateChanged");
    // Whether the row limit cut the answer of the query: the panel's script tells a
    // complete answer from an incomplete one.
    const bool limitReached =
        m_widget->getSourceStatistics().value(AbstractAlarmSource::StatsKeyLimitReached).toBool();
    raiseEvent(event, {{QStringLiteral("iState"), int(state)}, {QStringLiteral("bLimitReached"), limitReached}});
}

// The counters stay unsigned in the mapping, so a count above 2147483647 does not turn negative.
void AlarmsEventsEWO::sourceCountsChanged(quint32 nArrived, quint32 nProcessed)
{
    static const QString event = QStringLiteral("sourceCountsChanged");
    raiseEvent(event,
               {{QStringLiteral("iArrived"), uint(nArrived)}, {QStringLiteral("iProcessed"), uint(nProcessed)}});
}

// Passes on the three numbers as the screen gives them; whether first and last count from 0 or
// from 1 is settled by the screen and not here.
void AlarmsEventsEWO::countPosChanged(int count, int first, int last)
{
    static const QString event = QStringLiteral("countPosChanged");
    raiseEvent(event, {{QStringLiteral("iTotal"), count},
                                              {QStringLiteral("iFirst"), first},
                                              {QStringLiteral("iLast"), last}});
}

// ---------------------------------------------------------------- argument routines

bool AlarmsEventsEWO::parseOptionalArguments(const QString& name, QList<QVariant>& values,
                                             const QList<ArgumentDescriptor>& descriptors, QString& error)
{
    // Goes through the descriptors in order and completes the caller's list in place. With
    // exportToCsv("a.csv", true) the first two values are kept, then true, false and an empty list
    // are appended, so the handler can read positions 0 to 4. Values beyond the last descriptor
    // are left alone, and types are not checked here.
    for (int i = 0; i < descriptors.size(); ++i) {
        const ArgumentDescriptor& descriptor = descriptors.at(i);
        // An invalid default marks the argument as required. QString() and QStringList() are empty
        // but still valid as a QVariant, so arguments with these defaults are optional. Since only
        // a required argument can make this method fail, handlers whose arguments are all optional
        // may ignore the result.
        const bool required = !descriptor.second.isValid();
        if (required) {
            if (values.size() < i + 1) {
                // Positions are counted from 1 in the message: a call of applyUserSettings without
                // values reports argument # 1 (jsonString).
                error = tr("argument # %1 (%2) is missing in call of %3() method").arg(i + 1).arg(descriptor.first, name);
                return false;
            }
            // A value can be in the list and still be invalid. For a required argument that is as
            // bad as a missing one; for an optional one the default takes its place below.
            if (!values.at(i).isValid()) {
                error = tr("the value for argument # %1 (%2) is required for call of %3() method")
                            .arg(i + 1)
                            .arg(descriptor.first, name);
                return false;
            }
        } else if (values.size() < i + 1) {
            // Earlier rounds have filled or refused each position before i, so the list has
            // exactly i entries here and append() puts the default at position i.
            values.append(descriptor.second);
        } else if (!values.at(i).isValid()) {
            values[i] = descriptor.second;
        }
    }
    return true;
}

// Turns "edit" or "display", in either case of letters, into the Qt role. On an empty text it
// returns true and leaves role untouched, so the caller must set role to its own default before
// the call. Any other text, such as "raw", is refused with a message.
bool AlarmsEventsEWO::parseDataRole(const QVariant& value, int& role, const QString& name, QString& error)
{
    if (!convertible(value, QMetaType::QString)) {
        error = QStringLiteral("%1: the argument is not string").arg(name);
        return false;
    }
    const QString format = value.toString();
    if (format.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0) {
        role = Qt::EditRole;
    } else if (format.compare(QLatin1String("display"), Qt::CaseInsensitive) == 0) {
        role = Qt::DisplayRole;
    } else if (!format.isEmpty()) {
        error = QStringLiteral("%1: unexpected value '%2' for argument, expected one of 'edit' of 'display'")
                    .arg(name, format);
        return false;
    }
    return true;
}

// Reads the clock time in the time spec that the screen works with.
QDateTime AlarmsEventsEWO::getTimeArgWithTimeSpec(const QVariant& value) const
{
    QDateTime time = value.toDateTime();
    // setTimeSpec keeps the date and the clock time and changes only how they are read: 12:00
    // passed by a script becomes 12:00 UTC on a UTC screen, not the UTC equivalent of 12:00 local
    // time. Calling toUTC() here instead would shift the queried period.
    time.setTimeSpec(m_widget && m_widget->getTimeSpec() == AlarmsScreenWidget::UTC ? Qt::UTC : Qt::LocalTime);
    return time;
}

// Shared by setFixedActionState and setActionEnabled. It reads positions 0 and 1 without testing
// the length, so the caller must have checked for two arguments first.
bool AlarmsEventsEWO::parseActionState(const QString& name, const QList<QVariant>& values, QString& action,
                                       int& state, QString& error)
{
    if (!convertible(values.at(0), QMetaType::QString)) {
        error = QStringLiteral("%1: the first argument (action) argument is not string").arg(name);
        return false;
    }
    if (!convertible(values.at(1), QMetaType::Int)) {
        error = QStringLiteral("%1: the first argument (state) argument is not int").arg(name);
        return false;
    }
    action = values.at(0).toString();
    state = values.at(1).toInt();
    // Both ends of the range are allowed. The callers cast the number to ActionAccess::ActionState
    // straight after this, so the check is what keeps numbers outside the enumeration from
    // reaching the screen. The outputs are already written when it fails, so they must not be used
    // after false.
    if (state < ActionAccess::Enabled || state > ActionAccess::Hidden) {
        error = QStringLiteral("%1: unexpected state value %2 for action '%3'").arg(name).arg(state).arg(action);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- connections

bool AlarmsEventsEWO::parseKnownSystem(const QString& name, const QList<QVariant>& values, QString& system,
                                       QString& error) const
{
    // The count is checked before position 0 is read, because QList::at() requires an index that
    // exists.
    if (!hasNumArgs(name, values, 1, error))
        return false;
    system = values.at(0).toString();
    // A name that the monitor does not know stops here with a message of its own, so the connect
    // and disconnect handlers report "Could not ..." only for systems that are known.
    if (!SysConnectMonitor::getInstance(m_widget)->isSystemKnown(system)) {
        error = QStringLiteral("System name '%1' not found.").arg(system);
        return false;
    }
    return true;
}

// Has three outcomes: an invalid QVariant if the argument is refused, false with a text in error
// if the screen could not connect, and true otherwise.
QVariant AlarmsEventsEWO::invokeConnectSystem(const QString& name, QList<QVariant>& values, QString& error)
{
    QString system;
    if (!parseKnownSystem(name, values, system, error))
        return QVariant();
    const bool connected = m_widget->connectToSystem(system);
    if (!connected)
        error = QStringLiteral("Could not connect to '%1'").arg(system);
    return connected;
}

// Mirrors invokeConnectSystem, including the refusal of unknown names and the three outcomes.
QVariant AlarmsEventsEWO::invokeDisconnectSystem(const QString& name, QList<QVariant>& values, QString& error)
{
    QString system;
    if (!parseKnownSystem(name, values, system, error))
        return QVariant();
    const bool disconnected = m_widget->disconnectFromSystem(system);
    if (!disconnected)
        error = QStringLiteral("Could not disconnect from '%1'").arg(system);
    return disconnected;
}

QVariant AlarmsEventsEWO::invokeGetConnectedSystems(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->getConnectedSystems();
}

// Hands the mapping from the script to the monitor, which parseKnownSystem also asks, for the same
// screen, whether a system is known.
QVariant AlarmsEventsEWO::invokeSysConnectDist(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    // The exact check matters here: the mapping is passed on whole, and its keys are interpreted
    // by the monitor and not by this class.
    if (!exactly(values.at(0), QVariant::Map)) {
        error = tr("%1: the 1st argument (pass) is not mapping").arg(name);
        return QVariant();
    }
    SysConnectMonitor::getInstance(m_widget)->processSysConnectDist(values.at(0).toMap());
    return QVariant();
}

// A successful call and a refused one both return an invalid QVariant, so only error tells them
// apart.
QVariant AlarmsEventsEWO::invokeSetActivated(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    if (!convertible(values.at(0), QMetaType::Bool)) {
        error = tr("%1: the 1st argument (activated) is not bool").arg(name);
        return QVariant();
    }
    m_widget->setActivated(values.at(0).toBool());
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeSetOracleRdbPass(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    // Only a real text is taken as a password. With the convertible check a number would be
    // accepted and turned into text without notice.
    if (!exactly(values.at(0), QVariant::String)) {
        error = tr("%1: the 1st argument (pass) is not string").arg(name);
        return QVariant();
    }
    m_widget->setOracleRdbPassword(values.at(0).toString());
    return QVariant();
}

// A single text is accepted as well as a list, because toStringList() makes a list of one entry
// from it. On failure the message joins the names: for two names a and b it reads "Could not
// connect to 'a,b'".
QVariant AlarmsEventsEWO::invokeConnectDps(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    const QStringList dpNames = values.at(0).toStringList();
    const bool connected = m_widget->connectToDps(dpNames);
    if (!connected)
        error = QStringLiteral("Could not connect to '%1'").arg(dpNames.join(QLatin1Char(',')));
    return connected;
}

QVariant AlarmsEventsEWO::invokeDisconnectDps(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->disconnectFromDps();
}

// Common checks for the two archive queries, which differ only in what the third argument names.
// The outputs are written after the last check, so they stay as they were when the method returns
// false.
bool AlarmsEventsEWO::parseArchiveQuery(const QString& name, const QList<QVariant>& values,
                                        const char* namesMessage, QDateTime& start, QDateTime& end,
                                        QStringList& names, QString& error) const
{
    if (!hasNumArgs(name, values, 3, error))
        return false;
    // A text converts to a time whatever it says: it must also give a valid one.
    const auto isTime = [](const QVariant& value) {
        return convertible(value, QMetaType::QDateTime) && value.toDateTime().isValid();
    };
    if (!isTime(values.at(0))) {
        error = tr("The first argument (startTime) is not a time: %1").arg(values.at(0).toString());
        return false;
    }
    if (!isTime(values.at(1))) {
        error = tr("The second argument (endTime) is not a time: %1").arg(values.at(1).toString());
        return false;
    }
    if (!convertible(values.at(2), QMetaType::QStringList)) {
        // namesMessage is the source text that the callers mark with QT_TR_NOOP. That makes it
        // known to the translation tools, while the actual translation happens in this tr() call.
        // A new caller has to mark its text in the same way.
        error = tr(namesMessage).arg(values.at(2).toString());
        return false;
    }
    // The time spec is applied to both ends by the same routine, so the start and the end of the
    // period are read alike.
    start = getTimeArgWithTimeSpec(values.at(0));
    end = getTimeArgWithTimeSpec(values.at(1));
    names = values.at(2).toStringList();
    return true;
}

// The result is a text in both cases: the description of a refused argument, which is also in
// error, or the answer of the screen.
QVariant AlarmsEventsEWO::invokeQueryArchived(const QString& name, QList<QVariant>& values, QString& error)
{
    QDateTime start;
    QDateTime end;
    QStringList systems;
    if (!parseArchiveQuery(name, values, QT_TR_NOOP("The 3rd argument (systemNames) is not dyn_string: %1"), start,
                           end, systems, error))
        return error;
    return m_widget->queryArchived(start, end, systems);
}

// Same flow as invokeQueryArchived, with data point names in place of system names and another
// method of the screen at the end.
QVariant AlarmsEventsEWO::invokeQueryArchivedDps(const QString& name, QList<QVariant>& values, QString& error)
{
    QDateTime start;
    QDateTime end;
    QStringList dpNames;
    if (!parseArchiveQuery(name, values, QT_TR_NOOP("The 3rd argument (dpNames) is not dyn_string: %1"), start, end,
                           dpNames, error))
        return error;
    return m_widget->queryArchivedDps(start, end, dpNames);
}

// ---------------------------------------------------------------- table, rows and acknowledgement

QVariant AlarmsEventsEWO::invokeGetColumnVisibilityNames(const QString&, QList<QVariant>&, QString&)
{
    return Constants::getOrderedColumnVisibilityNames();
}

QVariant AlarmsEventsEWO::invokeGetReducedColumnVisibilityNames(const QString&, QList<QVariant>&, QString&)
{
    return Constants::getOrderedReducedColumnVisibilityNames();
}

QVariant AlarmsEventsEWO::invokeIsViewFiltered(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->isViewFiltered();
}

QVariant AlarmsEventsEWO::invokeGetSourceMode(const QString&, QList<QVariant>&, QString&)
{
    return int(m_widget->getSourceMode());
}

// The three acknowledgement handlers differ only in the set of rows they ask for. The screen
// writes to error itself, so a problem can be reported together with the returned value.
QVariant AlarmsEventsEWO::invokeGetForAcknowledgementAll(const QString&, QList<QVariant>&, QString& error)
{
    return m_widget->getForAcknowledgement(AlarmsProxyModel::All, error);
}

QVariant AlarmsEventsEWO::invokeGetForAcknowledgementSelected(const QString&, QList<QVariant>&, QString& error)
{
    return m_widget->getForAcknowledgement(AlarmsProxyModel::Selected, error);
}

QVariant AlarmsEventsEWO::invokeGetForAcknowledgementAllGone(const QString&, QList<QVariant>&, QString& error)
{
    return m_widget->getForAcknowledgement(AlarmsProxyModel::AllGone, error);
}

// Returns the fixed texts on a bad call but an invalid QVariant on success, so a valid result from
// this method means failure.
QVariant AlarmsEventsEWO::invokeEnableAckBtn(const QString& name, QList<QVariant>& values, QString& error)
{
    QVariant failure;
    if (!parseOneArgument(name, values, QMetaType::Bool, QStringLiteral("%1: the argument is not boolean"), failure,
                          error))
        return failure;
    m_widget->enableAckBtn(values.at(0).toBool());
    return QVariant();
}

// ---------------------------------------------------------------- filters, settings and options

QVariant AlarmsEventsEWO::invokeApplyUserSettings(const QString& name, QList<QVariant>& values, QString& error)
{
    // jsonString has an invalid default and is therefore required, while filterUsage falls back to
    // 0. A filterUsage text that is not a number also ends up as 0 through toInt().
    if (!parseOptionalArguments(name, values,
                                {{QStringLiteral("jsonString"), QVariant()}, {QStringLiteral("filterUsage"), 0}},
                                error))
        return error;
    const UserSettings::DefaultFilterAction action = UserSettings::checkfilterAction(values.at(1).toInt(), error);
    // The settings are applied only while error is empty, so a filterUsage refused by the check
    // changes nothing on the screen. The same text is then returned, which makes an empty result
    // the sign of success.
    if (error.isEmpty())
        m_widget->applyUserSettings(values.at(0).toString(), action, error);
    return error;
}

// Checks for exactly one argument that converts to the given type. Details go to error and a short
// fixed text goes to failure, which the handler returns as it is. failure is not touched on
// success, so it may be read only after false.
bool AlarmsEventsEWO::parseOneArgument(const QString& name, const QList<QVariant>& values, QMetaType::Type type,
                                       const QString& typeMessage, QVariant& failure, QString& error) const
{
    if (!hasNumArgs(name, values, 1, error)) {
        failure = MissingArgument;
        return false;
    }
    if (!convertible(values.at(0), type)) {
        // The message is a pattern whose %1 is the method name, so each handler supplies its own
        // wording.
        error = typeMessage.arg(name);
        failure = InvalidArgument;
        return false;
    }
    return true;
}

QVariant AlarmsEventsEWO::invokeGetUserSettings(const QString& name, QList<QVariant>& values, QString& error)
{
    QVariant failure;
    if (!parseOneArgument(name, values, QMetaType::Bool, QStringLiteral("%1: the argument is not bool"), failure, error))
        return failure;
    return m_widget->getUserSettings(values.at(0).toBool());
}

QVariant AlarmsEventsEWO::invokeGetFilters(const QString& name, QList<QVariant>& values, QString& error)
{
    QVariant failure;
    if (!parseOneArgument(name, values, QMetaType::Bool, QStringLiteral("%1: the argument is not bool"), failure, error))
        return failure;
    return m_widget->getFilters(values.at(0).toBool());
}

// Accepts one or two values; without the second, the filter name stays empty. Argument problems
// fill error and return a fixed text, whereas a filter that the screen rejects is described only
// in the returned text. An empty result means that the filter was applied.
QVariant AlarmsEventsEWO::invokeApplyFilters(const QString& name, QList<QVariant>& values, QString& error)
{
    // The probe for one argument leaves its description behind when two were passed;
    // a call that passes the check keeps the text it came with.
    const QString given = error;
    const bool oneArgument = hasNumArgs(name, values, 1, error);
    // The second probe runs only if the first one failed. When both fail, error keeps a
    // description and the call ends here.
    if (!oneArgument && !hasNumArgs(name, values, 2, error))
        return MissingArgument;
    error = given;
    if (!convertible(values.at(0), QMetaType::QString)) {
        error = QStringLiteral("%1: the first argument is not string").arg(name);
        return InvalidArgument;
    }
    QString filterName;
    // Position 1 exists only in a call with two values, so it must not be read otherwise.
    if (!oneArgument) {
        if (!convertible(values.at(1), QMetaType::QString)) {
            error = QStringLiteral("%1: the second argument is not string").arg(name);
            return InvalidArgument;
        }
        filterName = values.at(1).toString();
    }
    QString text;
    if (m_widget->applyFilters(values.at(0).toString(), filterName, text))
        return QString();
    return text;
}

// Past the checks, the answer of the screen is returned unchanged; error is not passed to the
// screen and stays as it was.
QVariant AlarmsEventsEWO::invokeSetQueryFilterParams(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 2, error))
        return MissingArgument;
    if (!convertible(values.at(0), QMetaType::QString)) {
        error = tr("%1: 1st argument (filterKey) is not string").arg(name);
        return InvalidArgument;
    }
    if (!convertible(values.at(1), QMetaType::QStringList)) {
        error = QStringLiteral("%1: 2nd argument (arguments) is not dyn_string").arg(name);
        return InvalidArgument;
    }
    return m_widget->setQueryFilterParams(values.at(0).toString(), values.at(1).toStringList());
}

// The two failures answer differently: a wrong number of arguments gives an invalid QVariant,
// while a value that is no list returns the text of the error.
QVariant AlarmsEventsEWO::invokeSetFixedDpNames(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    if (!convertible(values.at(0), QMetaType::QStringList)) {
        error = tr("The argument (dpNames) is not dyn_string: %1").arg(values.at(0).toString());
        return error;
    }
    m_widget->setFixedDpNames(values.at(0).toStringList());
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeApplyEmbeddedFilters(const QString& name, QList<QVariant>& values, QString& error)
{
    // Both defaults are valid, so this cannot fail, and positions 0 and 1 exist afterwards. A
    // missing jsonText becomes an empty text, which is refused just below; in this way a call
    // without arguments and a call with "" get the same answer.
    parseOptionalArguments(name, values,
                           {{QStringLiteral("jsonText"), QString()}, {QStringLiteral("displayWarning"), false}}, error);
    const QString json = values.at(0).toString();
    if (json.isEmpty()) {
        error = QStringLiteral("%1: the jsonText argument cannot be empty").arg(name);
        return MissingArgument;
    }
    // The text from the screen goes back as the result and not into error, as in
    // invokeApplyFilters.
    QString text;
    if (m_widget->applyEmbeddedFilters(json, values.at(1).toBool(), text))
        return QString();
    return text;
}

// An invalid QVariant means success, and a text is the reason why the filter could not be toggled.
QVariant AlarmsEventsEWO::invokeToggleSelectedFilterViewFilter(const QString&, QList<QVariant>&, QString&)
{
    QString text;
    if (m_widget->toggleSelectedFilterViewFilter(text))
        return QVariant();
    return text;
}

// Answers false for a refused call. An option may hold any type, so a script cannot tell that
// false from an option's value and has to look at error.
QVariant AlarmsEventsEWO::invokeGetSpecificOption(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return false;
    if (!exactly(values.at(0), QVariant::String)) {
        error = tr("%1: the argument is not string").arg(name);
        return false;
    }
    return m_widget->getSpecificOption(values.at(0).toString());
}

QVariant AlarmsEventsEWO::invokeGetSourceStatistics(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->getSourceStatistics();
}

QVariant AlarmsEventsEWO::invokeExportToCsv(const QString& name, QList<QVariant>& values, QString& error)
{
    // A call without arguments is complete: it runs with an empty file name, not all rows, with
    // headers, without grouping and with an empty list of columns. What the empty name and the
    // empty list lead to is decided by the screen.
    parseOptionalArguments(name, values,
                           {{QStringLiteral("fileName"), QString()},
                            {QStringLiteral("allRows"), false},
                            {QStringLiteral("headers"), true},
                            {QStringLiteral("withGrouping"), false},
                            {QStringLiteral("columns"), QStringList()}},
                           error);
    return m_widget->exportToCsv(values.at(0).toString(), values.at(1).toBool(), values.at(2).toBool(),
                                 values.at(3).toBool(), values.at(4).toStringList());
}

// ---------------------------------------------------------------- actions

QVariant AlarmsEventsEWO::invokeGetAllActions(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->getAllActions();
}

// Sets the state through setFixedActionState, which resetFixedActionState can undo by name, while
// invokeSetActionEnabled takes the same arguments but calls setActionState. An empty text is
// returned on success.
QVariant AlarmsEventsEWO::invokeSetFixedActionState(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 2, error))
        return MissingArgument;
    QString action;
    int state = 0;
    // The count was checked above, as parseActionState requires. The initial 0 in state is never
    // passed on, because the parser assigns it before it returns true.
    if (!parseActionState(name, values, action, state, error))
        return InvalidArgument;
    m_widget->setFixedActionState(action, ActionAccess::ActionState(state));
    return QString();
}

QVariant AlarmsEventsEWO::invokeResetFixedActionState(const QString& name, QList<QVariant>& values, QString& error)
{
    QVariant failure;
    if (!parseOneArgument(name, values, QMetaType::QString,
                          QStringLiteral("%1: the argument (action) argument is not string"), failure, error))
        return failure;
    m_widget->resetFixedActionState(values.at(0).toString());
    return QString();
}

QVariant AlarmsEventsEWO::invokeSetActionEnabled(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 2, error))
        return MissingArgument;
    QString action;
    int state = 0;
    if (!parseActionState(name, values, action, state, error))
        return InvalidArgument;
    // The cast is valid only because parseActionState has limited the number to the range from
    // Enabled to Hidden.
    m_widget->setActionState(action, ActionAccess::ActionState(state));
    return QString();
}

QVariant AlarmsEventsEWO::invokeAddCustomButton(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 4, error))
        return MissingArgument;
    // Entry i belongs to argument i, so the order must follow the order of the arguments, and the
    // bound of the loop below must match the number of entries.
    static const char* const messages[] = {"%1: 1st argument (actionName) is not string",
                                           "%1: 2nd argument (label) is not string",
                                           "%1: 3rd argument (iconFile) is not string",
                                           "%1: 4th argument (tooltipText) is not string"};
    for (int i = 0; i < 4; ++i) {
        // The exact check applies to each of the four: a number passed as a label is refused and
        // not shown as text. The first bad argument ends the loop, so one call reports one
        // problem.
        if (!exactly(values.at(i), QVariant::String)) {
            error = QString::fromLatin1(messages[i]).arg(name);
            return InvalidArgument;
        }
    }
    return m_widget->addCustomButton(values.at(0).toString(), values.at(1).toString(), values.at(2).toString(),
                                     values.at(3).toString());
}

// ---------------------------------------------------------------- footer and messages

QVariant AlarmsEventsEWO::invokeEnableAutoFooter(const QString& name, QList<QVariant>& values, QString& error)
{
    // With no argument the list becomes [true], so enableAutoFooter() switches the footer on. The
    // value is not checked for its type: toBool() gives false for the texts "", "0" and "false"
    // and true for other texts.
    parseOptionalArguments(name, values, {{QStringLiteral("enable"), true}}, error);
    m_widget->enableAutoFooter(values.at(0).toBool());
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeGetFooterText(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->getFooterText();
}

QVariant AlarmsEventsEWO::invokeSetFooterText(const QString& name, QList<QVariant>& values, QString& error)
{
    // A call without a text passes an empty one to the screen.
    parseOptionalArguments(name, values, {{QStringLiteral("text"), QString()}}, error);
    m_widget->setFooterText(values.at(0).toString());
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeUpdateFooterText(const QString&, QList<QVariant>&, QString&)
{
    m_widget->updateFooterText();
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeEnableWarningPopup(const QString& name, QList<QVariant>& values, QString& error)
{
    QVariant failure;
    if (!parseOneArgument(name, values, QMetaType::Bool, QStringLiteral("%1: the argument is not boolean"), failure,
                          error))
        return failure;
    m_widget->enableWarningPopup(values.at(0).toBool());
    return QVariant();
}

// ---------------------------------------------------------------- panel, identity and diagnostics

QVariant AlarmsEventsEWO::invokeOwnerPanelReady(const QString&, QList<QVariant>&, QString&)
{
    // The start-up work runs on the first call only, and later calls just return the property. The
    // flag is set before the event is raised, so a script that calls ownerPanelReady again while
    // it handles that event does not start a second round.
    if (!m_ownerPanelReady) {
        m_ownerPanelReady = true;
        // The panel is told first that the configuration is applied, and the Oracle settings are
        // initialised after that. Keep this order, since the script may react to the event at
        // once.
        ctrlActionRequested(EwoActions::BasicConfigApplied);
        OracleRdbSettings::init(m_widget);
    }
    // If the property was never set, property() gives an invalid QVariant and the result is an
    // empty text.
    return m_widget->property("basicConfigDp").toString();
}

QVariant AlarmsEventsEWO::invokeGetUniqueId(const QString&, QList<QVariant>&, QString&)
{
    // The id is the address of this object in hexadecimal: an object at 0x1f40 gets an id that
    // ends in 1f40. It is unique among the objects alive in one process, but it changes from run
    // to run and can come back after an object is destroyed, so it must not be stored.
    return QStringLiteral("DRAVIK_EWO_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
}

QVariant AlarmsEventsEWO::invokeDebugPrintCounts(const QString&, QList<QVariant>&, QString&)
{
    m_widget->debugPrintCounts();
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeTest_isPauseModeEnabled(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->isPauseModeEnabled();
}

QVariant AlarmsEventsEWO::invokeTest_pauseAlarmScreen(const QString&, QList<QVariant>&, QString&)
{
    m_widget->pauseAlarmScreen();
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeTest_resumeAlarmScreen(const QString&, QList<QVariant>&, QString&)
{
    m_widget->resumeAlarmScreen();
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeTest_hasSystemAlarms(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    // The name is wrapped in a QVariant once, before the loop, because it is compared with each
    // alarm's display value.
    const QVariant system(values.at(0).toString());
    // The loop works on a local AlarmMap and ends at the first match, so a system with many alarms
    // is usually found early. An empty map leads straight to the negative answer.
    const AlarmMap alarms = m_widget->getAlarmMap();
    for (auto alarm = alarms.constBegin(); alarm != alarms.constEnd(); ++alarm) {
        if (alarm.key().getSystemName(Qt::DisplayRole) == system)
            return true;
    }
    // Only the negative answer passes through rowAnswer: without a match, a configuration error
    // could be the reason and is reported as well, whereas a match speaks for itself.
    return rowAnswer(false, error);
}

// ---------------------------------------------------------------- entry points

extern "C" Q_DECL_EXPORT const char* getVersionString()
{
    return "4";
}

// Factory with a plain symbol name, like getVersionString. No pointer to the new object is kept
// here; the caller gets it as a BaseExternWidget and reaches the table through widget().
extern "C" Q_DECL_EXPORT BaseExternWidget* createExternWidget(QWidget* parent)
{
    return new AlarmsEventsEWO(parent);
}

// ---- self-test and panel/identity

QVariant AlarmsEventsEWO::invokeTest_compareActiveAlarms(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    const MsgLoggingOwner* logger = m_widget;
    TestDataMapConsistency* test = new TestDataMapConsistency(logger, values.at(0).toString(), nullptr);
    // Connected before the start, so that a test which finishes within startTest() is still
    // reported. This connection also leads to the deletion of the test object; without it each
    // call would leave one behind.
    connect(test, &TestDataMapConsistency::testFinished, this, &AlarmsEventsEWO::testComparisonFinished);
    test->startTest(m_widget);
    return true;
}

void AlarmsEventsEWO::testComparisonFinished(TestDataMapConsistency* test, QString request, bool result)
{
    // The test is still inside its own processing of the last answer.
    test->deleteLater();
    // Sent directly and not through raiseEvent, because this event is declared with two plain
    // arguments. It therefore has none of the common keys such as sourceMode.
    signal(QStringLiteral("testFinished_compareActiveAlarms"), QList<QVariant>{request, result});
}

// ---------------------------------------------------------------- rows, columns, acknowledgement, CSV, custom buttons and statistics view

bool AlarmsEventsEWO::parseRowDataRole(const QString& name, QList<QVariant>& values, int& role,
                                       QString& error) const
{
    // Works out the role for the three handlers that return row data. The screen's own setting is
    // the default and the format argument overrides it: on a screen set to DisplayRole, no format
    // gives the display role and "edit" gives the edit role.
    parseOptionalArguments(name, values, {{QStringLiteral("format"), QString()}}, error);
    // Must come before parseDataRole, which leaves role alone when the format is empty. It also
    // replaces whatever the callers put in role at first.
    role = m_widget->getAlarmDataRole() == AlarmsScreenWidget::DisplayRole ? Qt::DisplayRole : Qt::EditRole;
    return parseDataRole(values.at(0), role, name, error);
}

// Passes the answer through unchanged and adds the configuration error, if there is one, to error.
// A script can thus receive rows and an error together, and an error text does not mean that the
// answer is empty.
QVariant AlarmsEventsEWO::rowAnswer(const QVariant& answer, QString& error) const
{
    const QString& reason = m_widget->getBasicConfigError();
    // error is overwritten only when there is a reason, so a text already in it survives a sound
    // configuration.
    if (!reason.isEmpty())
        error = reason;
    return answer;
}

QVariant AlarmsEventsEWO::invokeGetAllProperties(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->getAllAlarmProperties();
}

QVariant AlarmsEventsEWO::invokeGetTableColumns(const QString&, QList<QVariant>&, QString&)
{
    return m_widget->getTableColumns();
}

QVariant AlarmsEventsEWO::invokeToggleTableColumnVisibility(const QString& name, QList<QVariant>& values,
                                                            QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    // A text that is not a number passes this check and becomes column 0 through toInt().
    if (!convertible(values.at(0), QMetaType::Int)) {
        error = QStringLiteral("%1: the argument is not int %2").arg(name, values.at(0).toString());
        return QVariant();
    }
    m_widget->toggleTableColumnVisibility(values.at(0).toInt());
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeShowAllTableColumns(const QString&, QList<QVariant>&, QString&)
{
    m_widget->showAllTableColumns();
    return QVariant();
}

QVariant AlarmsEventsEWO::invokeGetTableRowAsString(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 1, error))
        return QVariant();
    // The row is given as a list and not as one number, and scrollTo takes the same form. The list
    // is passed on as it is, so its meaning is settled by the screen.
    if (!convertible(values.at(0), QMetaType::QVariantList)) {
        error = QStringLiteral("%1: the argument is not dyn_int %2").arg(name, values.at(0).toString());
        return QVariant();
    }
    return rowAnswer(m_widget->getTableRowAsString(values.at(0).toList()), error);
}

QVariant AlarmsEventsEWO::invokeGetAllRowsData(const QString& name, QList<QVariant>& values, QString& error)
{
    int role = Qt::EditRole;
    // An unknown format ends the call before rows are collected. In that case error holds the
    // reason from parseDataRole, and the configuration error is not consulted.
    if (!parseRowDataRole(name, values, role, error))
        return QVariant();
    return rowAnswer(m_widget->getAllRowsData(role), error);
}

QVariant AlarmsEventsEWO::invokeGetSelectedRowsData(const QString& name, QList<QVariant>& values, QString& error)
{
    int role = Qt::EditRole;
    if (!parseRowDataRole(name, values, role, error))
        return QVariant();
    // The argument rules are those of getAllRowsData; only the set of rows differs.
    return rowAnswer(m_widget->getSelectedRowsData(role), error);
}

QVariant AlarmsEventsEWO::invokeGetVisibleRowsData(const QString& name, QList<QVariant>& values, QString& error)
{
    int role = Qt::EditRole;
    if (!parseRowDataRole(name, values, role, error))
        return QVariant();
    return rowAnswer(m_widget->getVisibleRowsData(role), error);
}

QVariant AlarmsEventsEWO::invokeScrollTo(const QString& name, QList<QVariant>& values, QString& error)
{
    // Without an argument an empty list is passed on. A value that is no list also becomes an
    // empty list through toList(), so the screen has to cope with that input.
    parseOptionalArguments(name, values, {{QStringLiteral("row"), QVariantList()}}, error);
    m_widget->scrollTo(values.at(0).toList());
    // There is no result to return; rowAnswer is used only to report a configuration error.
    return rowAnswer(QVariant(), error);
}

QVariant AlarmsEventsEWO::invokeScrollToTop(const QString&, QList<QVariant>&, QString&)
{
    m_widget->scrollToTop();
    return QVariant();
}

// On failure the result is one of the fixed texts and not a mapping, so a script should look at
// error before it reads keys from the answer.
QVariant AlarmsEventsEWO::invokeGetFilterStaistics(const QString& name, QList<QVariant>& values, QString& error)
{
    QVariant failure;
    if (!parseOneArgument(name, values, QMetaType::QString, QStringLiteral("%1: the argument is not string"), failure,
                          error))
        return failure;
    return m_widget->getFilterStatistics(values.at(0).toString());
}
