#ifndef MOUSEEVENTPROCESSOR_H
#define MOUSEEVENTPROCESSOR_H

#include "ActionAccessUser.h"
#include "AlarmProp.h"
#include "MenuDescription.h"
#include "MsgLoggingProducer.h"

#include <Controller.h>

#include <QAtomicInt>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QTreeView>
#include <QVariant>
#include <QVariantList>
#include <QVector>

class AlarmInstance;
class AlarmsProxyModel;
class CCodeExternData;
class FilterStatisticsValueConsumer;
class FilterStatisticsWidget;
class MouseProcessorConfiguration;
class QAbstractItemModel;

// Turns presses, clicks and double clicks on the alarm tree view into an argument
// list that describes the event and the alarm under the mouse, and hands it to the
// host (tableMouseEvent) or to the configured CTRL function, whose library is checked
// in once per process. A right-button press on a group node opens a menu that
// expands or collapses all nodes instead. It also builds the arguments of clicks on
// filter statistics cells and converts row paths. GUI thread only.
class MouseEventProcessor : public QObject, public MsgLoggingProducer, public ActionAccessUser
{
    Q_OBJECT

public:
    // The number is sent as "type" of the event.
    enum EventType : int
    {
        Pressed = 0,
        Clicked = 1,
        DoubleClicked = 2
    };

    // A CTRL library checked in as a script that only uses it; shared by all processors.
    class MouseCtrlLib : public MsgLoggingProducer
    {
    public:
        MouseCtrlLib(const MsgLoggingProducer* producer, const QString& libName);
        ~MouseCtrlLib() override;

        MouseCtrlLib(const MouseCtrlLib&) = delete;
        MouseCtrlLib& operator=(const MouseCtrlLib&) = delete;

        // Exact, case-sensitive comparison with the library name.
        bool isForLibrary(const QString& libName) const;
        // The id of the checked-in script; until a check-in succeeds, each call tries
        // again. Negative: the library is not loaded.
        ScriptId getScriptId();

    private:
        QString m_libName;
        ScriptId m_scriptId;
        // The identity the script is checked in with. The interpreter may refer to it
        // as long as the script stays loaded, which outlasts this entry, so a loaded
        // script's identity is kept for the life of the process.
        QSharedPointer<CCodeExternData> m_identity;
    };

    MouseEventProcessor(const MsgLoggingProducer* producer, const ActionAccessUser* actionUser,
                        QObject* parent = nullptr);
    ~MouseEventProcessor() override;

    // Takes "processByEwo", "ctrlLib" and "ctrlFunc"; nothing is checked or loaded here.
    void setConfig(const MouseProcessorConfiguration& config);
    // Processes the view's presses, clicks and double clicks.
    void connectToTable(QTreeView* view);

    void processTableEvent(EventType type, const QModelIndex& index);
    // True when the event was a right-button press on a group node and its menu was shown.
    bool processGroupNodeEvent(EventType type, const QModelIndex& index) const;
    void processTableEventForEwo(const QVariantList& args);
    void processTableEventByCtrl(const QVariantList& args);
    // The script id of the configured library, checked in on first use; negative when
    // no call may be made.
    ScriptId loadCtrlLib();

    // Qt::DisplayRole or Qt::EditRole: the role in which alarm properties are read.
    void setAlarmDataRole(Qt::ItemDataRole role);
    // The index's model as the alarm proxy model; null (logged) for any other model.
    const AlarmsProxyModel* getAlarmsProxyModel(const QModelIndex& index) const;

    // The row path of an index, top level first, and the index of a row path (invalid
    // when a row does not exist).
    QVariantList buildRowValue(const QModelIndex& index) const;
    QModelIndex buildRowIndex(const QAbstractItemModel* model, QList<QVariant> rows);

    // The argument lists of a table event (source, alarm, partner) and the source
    // mapping of a filter statistics cell click.
    bool buildSourceArgForAlarm(QVariantList& args, const QModelIndex& index, EventType type) const;
    bool buildAlarmArg(QVariantList& args, const QModelIndex& index);
    void addAlarmDataToArg(QVariantList& args, const QVector<AlarmProp>& properties,
                           const QSharedPointer<AlarmInstance>& alarm);
    // The source and filter mappings of a click on a filter statistics cell; true.
    bool buildFilterViewArg(QVariantList& args, FilterStatisticsWidget* cell, int button);
    bool buildSourceArgForFilter(QVariantList& args, int button) const;
    // The filter mapping of the cell as it shows now; nothing for a null cell.
    void addFilterDataToArg(QVariantList& args, FilterStatisticsWidget* cell);

signals:
    void tableMouseEvent(const QVariantList& args);

public slots:
    void tableCellPressed(const QModelIndex& index);
    void tableCellClicked(const QModelIndex& index);
    void tableCellDoubleClicked(const QModelIndex& index);
    // A CTRL function answered with a valid menu description; it is not presented.
    void menuRequested(const QSharedPointer<MenuDescription>& menuDescription, const QVariantList& args);

protected:
    // The filter mapping of a cell: its label text, its statistics map and what its
    // filter consumer knows.
    void addFilterDataToArg(QVariantList& args, const QString& text, const QVariantMap& statsMap,
                            const FilterStatisticsValueConsumer& consumer);

    // The view whose events are processed; not owned.
    QPointer<QTreeView> m_tableView;
    bool m_processByEwo;
    QString m_ctrlLib;
    QString m_ctrlFunc;
    Qt::ItemDataRole m_alarmDataRole;

    // The libraries checked in so far, shared by all processors while any exists.
    static QList<QSharedPointer<MouseEventProcessor::MouseCtrlLib> > m_ctrlLibInstances;
    // The number of live processors.
    static QAtomicInt m_instanceCount;
};

#endif // MOUSEEVENTPROCESSOR_H
