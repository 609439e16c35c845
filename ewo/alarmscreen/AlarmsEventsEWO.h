#ifndef ALARMSEVENTSEWO_H
#define ALARMSEVENTSEWO_H

#include "BaseExternWidget.h"
#include "Constants.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class AlarmsScreenWidget;
class TestDataMapConsistency;

// The object through which the platform's user-interface manager talks to one alarm
// screen on a panel. It creates the screen widget, turns the widget's signals into
// panel events (each with one mapping that carries the CTRL library and function
// configured for the event and the source mode), and answers the panel's method
// calls by name, checking their arguments before it forwards them to the widget.
class AlarmsEventsEWO : public BaseExternWidget
{
    Q_OBJECT

public:
    // A method handler: the method name as called, the arguments (completed in place
    // for optional ones) and the error text for the script.
    typedef QVariant (AlarmsEventsEWO::*ProcessMethod)(const QString& name, QList<QVariant>& values, QString& error);
    // An optional argument: its name and default; an invalid default marks a required one.
    typedef QPair<QString, QVariant> ArgumentDescriptor;

    explicit AlarmsEventsEWO(QWidget* parent);
    ~AlarmsEventsEWO() override;

    QWidget* widget() override;
    QStringList signalList() override;
    QStringList methodList() override;
    Q_INVOKABLE QVariant invokeMethod(const QString& name, QList<QVariant>& values, QString& error) override;

    // The mapping every event but the self-test's starts from: "sCtrlLib" and
    // "sCtrlFunc" configured for the event, and "sourceMode".
    QMap<QString, QVariant> makeBaseEventArgs(const QString& eventName) const;

private slots:
    void tableMouseEvent(const QVariantList& args);
    void filterViewMouseEvent(const QVariantList& args);
    void rowCountsChanged(int total, int filtered);
    void systemsConnectionChanged(const QStringList& allSystems, const QStringList& connectedSystems);
    void statsContentChanged(const QString& filterId, const QMap<QString, QVariant>& content);
    void ctrlActionRequested(const QString& action);
    void customAction(const QString& action, const QPoint& buttonCenter);
    void sourceStateChanged(Constants::SourceState state);
    void sourceCountsChanged(quint32 nArrived, quint32 nProcessed);
    void countPosChanged(int count, int first, int last);
    void newAlarmRaised(const QVariantList& args);
    void oraclePassRequest(const QString& passEncoded);

    // ---- self-test and panel/identity ----
    // Raises the result of one self-test run and disposes of the test.
    void testComparisonFinished(TestDataMapConsistency* test, QString request, bool result);

private:
    // Raises the event with its base mapping completed by the own keys.
    void raiseEvent(const QString& eventName, const QMap<QString, QVariant>& ownKeys);

    // Argument routines shared by the handlers.
    static bool parseOptionalArguments(const QString& name, QList<QVariant>& values,
                                       const QList<ArgumentDescriptor>& descriptors, QString& error);
    static bool parseDataRole(const QVariant& value, int& role, const QString& name, QString& error);
    QDateTime getTimeArgWithTimeSpec(const QVariant& value) const;
    // The count check and a system name that the system monitor knows.
    bool parseKnownSystem(const QString& name, const QList<QVariant>& values, QString& system, QString& error) const;
    // The checks of an action name and a state argument.
    static bool parseActionState(const QString& name, const QList<QVariant>& values, QString& action, int& state,
                                 QString& error);

    // Method handlers.
    QVariant invokeConnectSystem(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeDisconnectSystem(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetConnectedSystems(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSysConnectDist(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetActivated(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetOracleRdbPass(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetColumnVisibilityNames(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetReducedColumnVisibilityNames(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeIsViewFiltered(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetSourceMode(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetForAcknowledgementAll(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetForAcknowledgementSelected(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetForAcknowledgementAllGone(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeEnableAckBtn(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeApplyUserSettings(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeApplyEmbeddedFilters(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeToggleSelectedFilterViewFilter(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetSpecificOption(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetSourceStatistics(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeExportToCsv(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetAllActions(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetFixedActionState(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeResetFixedActionState(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetActionEnabled(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeAddCustomButton(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeEnableAutoFooter(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetFooterText(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetFooterText(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeUpdateFooterText(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeEnableWarningPopup(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeOwnerPanelReady(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetUniqueId(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeDebugPrintCounts(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeTest_isPauseModeEnabled(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeTest_pauseAlarmScreen(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeTest_resumeAlarmScreen(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeTest_hasSystemAlarms(const QString& name, QList<QVariant>& values, QString& error);

    // Method handlers of user settings and filters.
    QVariant invokeGetUserSettings(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetFilters(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeApplyFilters(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetQueryFilterParams(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeSetFixedDpNames(const QString& name, QList<QVariant>& values, QString& error);
    // The count check for one argument and its type check: on failure the result to give
    // ("Missing argument", or "Invalid argument" with the type message, "%1" the method).
    bool parseOneArgument(const QString& name, const QList<QVariant>& values, QMetaType::Type type,
                          const QString& typeMessage, QVariant& failure, QString& error) const;
    // ---- self-test and panel/identity ----
    QVariant invokeTest_compareActiveAlarms(const QString& name, QList<QVariant>& values, QString& error);
    // ---- rows, columns, acknowledgement, CSV, custom buttons and statistics view ----
    // The data role of a row-data request from the optional format argument.
    bool parseRowDataRole(const QString& name, QList<QVariant>& values, int& role, QString& error) const;
    // The answer of a row method; while the screen shows no rows (its configuration could
    // not be read) the answer is empty and error holds the reason.
    QVariant rowAnswer(const QVariant& answer, QString& error) const;
    QVariant invokeGetAllProperties(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetTableColumns(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeToggleTableColumnVisibility(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeShowAllTableColumns(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetTableRowAsString(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetAllRowsData(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetSelectedRowsData(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetVisibleRowsData(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeScrollTo(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeScrollToTop(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeGetFilterStaistics(const QString& name, QList<QVariant>& values, QString& error);

    static QMap<QString, ProcessMethod> buildProcessMethods();

    // connections, archive queries, footer and pause
    QVariant invokeConnectDps(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeDisconnectDps(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeQueryArchived(const QString& name, QList<QVariant>& values, QString& error);
    QVariant invokeQueryArchivedDps(const QString& name, QList<QVariant>& values, QString& error);
    // The count and type checks of an archive query: start and end time, then the
    // names, refused with the message namesMessage (translated, %1 the argument).
    bool parseArchiveQuery(const QString& name, const QList<QVariant>& values, const char* namesMessage,
                           QDateTime& start, QDateTime& end, QStringList& names, QString& error) const;

    // The widget goes with the panel's parent widget, which may delete it first.
    QPointer<AlarmsScreenWidget> m_widget;
    bool m_ownerPanelReady;
    // Method name to handler; filled while the file is loaded, only read afterwards.
    static const QMap<QString, ProcessMethod> m_processMethods;
};

#endif // ALARMSEVENTSEWO_H
