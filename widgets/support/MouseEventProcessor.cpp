/*
 * Table signals enter through three slots that only add the event type. processTableEvent then
 * tries the group-node menu, builds a list of source, alarm and partner mappings, and sends it to
 * one of two outlets chosen by the configuration. The CTRL outlet gets a script id from a registry
 * shared by the processors, converts the list and starts the function with a callback that reports
 * back later by signal. The first step that fails ends the event. The filter statistics builders
 * and the row path conversions are separate entry points and send nothing themselves.
 */
#include "MouseEventProcessor.h"

#include "AlarmInstance.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "CCodeExternData.h"
#include "EwoActions.h"
#include "FilterStatistics.h"
#include "FilterStatisticsValueConsumer.h"
#include "FilterStatisticsWidget.h"
#include "MouseEventDoneCb.h"
#include "MouseProcessorConfiguration.h"
#include "MsgLoggingMessage.h"
#include "SourceAndFilter.h"
#include "TimeRange.h"
#include "converter.h"

#include <CharString.h>
#include <RecVar.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

#include <memory>

// Entries are found by library name, so processors configured with the same library share one
// script id. No lock guards the list, which is why the processors must stay in one thread.
QList<QSharedPointer<MouseEventProcessor::MouseCtrlLib> > MouseEventProcessor::m_ctrlLibInstances;
QAtomicInt MouseEventProcessor::m_instanceCount;

namespace
{
// The file name and location the library scripts are checked in with.
const QString ScriptIdentity = QStringLiteral("MouseEventProcessor");

// The identities of the scripts checked in; a loaded script is never checked out.
QList<QSharedPointer<CCodeExternData> >& loadedScriptIdentities()
{
    // Kept apart from m_ctrlLibInstances: emptying that registry drops the references held by its
    // entries, while the references in this list keep the identities of loaded scripts alive.
    static QList<QSharedPointer<CCodeExternData> > identities;
    return identities;
}

// The global position of the mouse cursor, as the argument maps carry it.
void addCursorPosition(QVariantMap& map)
{
    const QPoint position = QCursor::pos();
    map.insert(QStringLiteral("screenX"), position.x());
    map.insert(QStringLiteral("screenY"), position.y());
}
} // namespace

// Nothing is checked in here. The id -1 marks the script as not loaded, and getScriptId does the
// work on first demand.
MouseEventProcessor::MouseCtrlLib::MouseCtrlLib(const MsgLoggingProducer* producer, const QString& libName)
    : MsgLoggingProducer(producer), m_libName(libName), m_scriptId(-1),
      m_identity(new CCodeExternData(ScriptIdentity, ScriptIdentity))
{
}

MouseEventProcessor::MouseCtrlLib::~MouseCtrlLib() = default;

bool MouseEventProcessor::MouseCtrlLib::isForLibrary(const QString& libName) const
{
    return m_libName == libName;
}

// An id from 0 up counts as loaded and is returned at once. A negative result of checkIn is stored
// too, but it fails that first test on the next call, so the check-in is then repeated with the
// same identity object. A name that was refused is refused and logged again.
ScriptId MouseEventProcessor::MouseCtrlLib::getScriptId()
{
    if (m_scriptId >= 0)
        return m_scriptId;
    if (m_libName.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty CTRL library for MouseEventProcessor";
        return m_scriptId;
    }
    QString script;
    if (!CCodeExternData::buildUsesScript(m_libName, script)) {
        // The name is pasted into the script text: one that could change the script is not checked in.
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "CTRL library name holds a double quote, a backslash or a control character, not checked in: "
            << CCodeExternData::printableName(m_libName);
        return m_scriptId;
    }
    m_scriptId = m_identity->checkIn(script);
    if (m_scriptId < 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Failed to check in script, returned value " << m_scriptId << ", script: " << script;
    } else {
        // This second reference is taken only once the script is loaded; it outlives the entry,
        // which may go with the last processor.
        loadedScriptIdentities().append(m_identity);
    }
    return m_scriptId;
}

MouseEventProcessor::MouseEventProcessor(const MsgLoggingProducer* producer, const ActionAccessUser* actionUser,
                                         QObject* parent)
    : QObject(parent), MsgLoggingProducer(producer), ActionAccessUser(actionUser), m_processByEwo(true),
      m_alarmDataRole(Qt::EditRole)
{
    m_instanceCount.ref();
}

MouseEventProcessor::~MouseEventProcessor()
{
    // deref() returns false when the count reaches zero, so the block runs for the last processor
    // only.
    if (!m_instanceCount.deref()) {
        // The last processor drops the library registry; the scripts stay loaded.
        QList<QSharedPointer<MouseCtrlLib> > entries;
        // The swap leaves the shared list empty before the entries are destroyed at the end of the
        // block. Their cached script ids go with them, so a processor created later checks its
        // library in anew.
        entries.swap(m_ctrlLibInstances);
    }
}

// Takes effect with the next event, as outlet, library and function are read again each time. A
// changed library name leads loadCtrlLib to another registry entry.
void MouseEventProcessor::setConfig(const MouseProcessorConfiguration& config)
{
    m_processByEwo = config.isProcessByEwo();
    m_ctrlLib = config.getCtrlLib();
    m_ctrlFunc = config.getCtrlFunc();
}

// Call this once per view: the connections are plain ones, so a second call with the same view
// would process each event twice. A null view only clears the stored pointer.
void MouseEventProcessor::connectToTable(QTreeView* view)
{
    m_tableView = view;
    if (!view)
        return;
    connect(view, &QAbstractItemView::pressed, this, &MouseEventProcessor::tableCellPressed);
    connect(view, &QAbstractItemView::clicked, this, &MouseEventProcessor::tableCellClicked);
    connect(view, &QAbstractItemView::doubleClicked, this, &MouseEventProcessor::tableCellDoubleClicked);
}

void MouseEventProcessor::tableCellPressed(const QModelIndex& index)
{
    processTableEvent(Pressed, index);
}

void MouseEventProcessor::tableCellClicked(const QModelIndex& index)
{
    processTableEvent(Clicked, index);
}

void MouseEventProcessor::tableCellDoubleClicked(const QModelIndex& index)
{
    processTableEvent(DoubleClicked, index);
}

// The group-node menu comes first because it uses up the event. The order of the two builders
// fixes the layout of the list: 0 source, 1 alarm, 2 partner. A left press on a group node, for
// example, shows no menu and gets a source mapping, then no alarm is found and the half-built
// local list is discarded.
void MouseEventProcessor::processTableEvent(EventType type, const QModelIndex& index)
{
    if (processGroupNodeEvent(type, index))
        return;
    QVariantList args;
    if (!buildSourceArgForAlarm(args, index, type))
        return;
    // Rows without an alarm (group nodes) are not reported.
    if (!buildAlarmArg(args, index))
        return;
    if (m_processByEwo)
        processTableEventForEwo(args);
    else
        processTableEventByCtrl(args);
}

bool MouseEventProcessor::processGroupNodeEvent(EventType type, const QModelIndex& index) const
{
    // The comparison is exact: a right press while the left button is held does not open the menu,
    // nor does one outside column 0.
    if (type != Pressed || QGuiApplication::mouseButtons() != Qt::RightButton || index.column() != 0)
        return false;
    const AlarmsProxyModel* proxy = getAlarmsProxyModel(index);
    if (!proxy || proxy->getAlarmAtRow(index))
        return false;

    const std::unique_ptr<QMenu> menu(new QMenu());
    addMenuAction(menu.get(), EwoActions::ExpandAllNodes, tr("Expand all nodes"), QString());
    addMenuAction(menu.get(), EwoActions::CollapseAllNodes, tr("Collapse all nodes"), QString());
    // exec() runs its own event loop until the menu closes and returns null when nothing was
    // chosen. The view may be destroyed meanwhile; the guarded pointer is then null and the check
    // below skips the action.
    const QAction* chosen = menu->exec(QCursor::pos());
    if (chosen && m_tableView) {
        // The choice is recognised by the id in the action's data, since the visible text is
        // translated.
        const QString action = chosen->data().toString();
        if (action == EwoActions::ExpandAllNodes)
            m_tableView->expandAll();
        else if (action == EwoActions::CollapseAllNodes)
            m_tableView->collapseAll();
    }
    // The press counts as handled even when the menu was dismissed without a choice, so it is not
    // reported as a table event as well.
    return true;
}

void MouseEventProcessor::processTableEventForEwo(const QVariantList& args)
{
    emit tableMouseEvent(args);
}

// The steps that can fail early come first: script id, then argument conversion. Only then is the
// callback created, because from that point it must be either handed over or deleted. The
// function's answer arrives through the callback's signal, not as a result of this method.
void MouseEventProcessor::processTableEventByCtrl(const QVariantList& args)
{
    const ScriptId scriptId = loadCtrlLib();
    if (scriptId < 0)
        return;
    std::unique_ptr<RecVar> arguments(converter::nativeToCtrlArguments(this, args));
    if (!arguments) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Argumnets conversion for mouse event processing failed";
        return;
    }
    MouseEventDoneCb* callback = new MouseEventDoneCb(this, m_ctrlFunc, args);
    connect(callback, &MouseEventDoneCb::menuRequested, this, &MouseEventProcessor::menuRequested);
    const Controller* ctrl = Controller::thisPtr;
    // A missing controller is given the same result as a failed start, 1, so both cases share the
    // branch that logs and deletes the callback.
    const int result =
        ctrl ? ctrl->startFunc(scriptId, CharString(m_ctrlFunc.toLatin1().constData()), arguments.get(), callback)
             : 1;
    arguments.reset();
    if (result == 1) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "call of function " << m_ctrlFunc << " in library " << m_ctrlLib << " failed";
        // Nothing was started, so the callback is still owned here; deleting it also removes its
        // connection.
        delete callback;
    }
    // Otherwise the call runs and the callback belongs to the interpreter.
}

ScriptId MouseEventProcessor::loadCtrlLib()
{
    // Both names are checked before the registry is touched, so an incomplete configuration adds
    // no entry.
    if (m_ctrlLib.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty CTRL library for MouseEventProcessor";
        return -1;
    }
    if (m_ctrlFunc.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty event CTRL function for MouseEventProcessor";
        return -1;
    }
    // A matching entry may still be unloaded after an earlier failure; getScriptId then makes the
    // next attempt.
    for (const QSharedPointer<MouseCtrlLib>& entry : qAsConst(m_ctrlLibInstances)) {
        if (entry->isForLibrary(m_ctrlLib))
            return entry->getScriptId();
    }
    // Registered even when its check-in fails, so that later events try again.
    const QSharedPointer<MouseCtrlLib> entry(new MouseCtrlLib(this, m_ctrlLib));
    m_ctrlLibInstances.append(entry);
    return entry->getScriptId();
}

void MouseEventProcessor::menuRequested(const QSharedPointer<MenuDescription>&, const QVariantList&)
{
}

// An unsupported role is logged and the previous one stays in force, so addAlarmDataToArg only
// ever sees the display or the edit role.
void MouseEventProcessor::setAlarmDataRole(Qt::ItemDataRole role)
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        m_alarmDataRole = role;
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Critical) << "unexpected data role " << int(role) << " for MouseEventProcessor";
}

const AlarmsProxyModel* MouseEventProcessor::getAlarmsProxyModel(const QModelIndex& index) const
{
    // An invalid index has no model, so it gives null and a log entry as well.
    const AlarmsProxyModel* proxy = qobject_cast<const AlarmsProxyModel*>(index.model());
    if (!proxy) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Table model is not AlarmsProxyModel";
    }
    return proxy;
}

// Climbs from the index to the top level, putting each ancestor's row in front. Row 2 below
// top-level row 1 gives [2], then [1, 2]. The column is not recorded.
QVariantList MouseEventProcessor::buildRowValue(const QModelIndex& index) const
{
    QVariantList rows{index.row()};
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        rows.prepend(ancestor.row());
    return rows;
}

// Reverses buildRowValue by descending from the root: [1, 2] takes top-level row 1, then its child
// row 2. The result is in column 0, whatever column the path was built from.
QModelIndex MouseEventProcessor::buildRowIndex(const QAbstractItemModel* model, QList<QVariant> rows)
{
    if (!model || rows.isEmpty())
        return QModelIndex();
    QModelIndex current;
    for (const QVariant& rowValue : qAsConst(rows)) {
        const int row = rowValue.toInt();
        // hasIndex() refuses negative rows and rows past the end, so the [-1] that buildRowValue
        // gives for an invalid index leads back to an invalid index. A value that does not convert
        // to a number is read as row 0.
        if (!model->hasIndex(row, 0, current))
            return QModelIndex();
        current = model->index(row, 0, current);
        if (!current.isValid())
            return QModelIndex();
    }
    return current;
}

bool MouseEventProcessor::buildSourceArgForAlarm(QVariantList& args, const QModelIndex& index,
                                                 EventType type) const
{
    const AlarmsProxyModel* proxy = getAlarmsProxyModel(index);
    if (!proxy)
        return false;
    QVariantMap source;
    source.insert(QStringLiteral("type"), int(type));
    // A press reports the live button state, which can be a combination: left and right together
    // give 1 + 2 = 3. A click is signalled once the button is up again, when that state no longer
    // shows it, so clicks and double clicks carry the fixed 1, the value of Qt::LeftButton.
    source.insert(QStringLiteral("button"), type == Pressed ? int(QGuiApplication::mouseButtons()) : 1);
    source.insert(QStringLiteral("row"), buildRowValue(index));
    int columnSource = 0;
    QString columnId;
    const QVector<QSharedPointer<AlarmsModelColumn> > columns = proxy->getColumnsDefinition(true);
    const int column = index.column();
    // A column without a definition does not stop the event: it is reported with columnSource 0
    // and an empty columnId.
    if (column >= 0 && column < columns.size() && columns.at(column)) {
        columnSource = int(columns.at(column)->m_source);
        columnId = columns.at(column)->m_id;
    }
    source.insert(QStringLiteral("columnSource"), columnSource);
    source.insert(QStringLiteral("columnId"), columnId);
    addCursorPosition(source);
    args.append(source);
    return true;
}

// Both checks come before the first append, so a false result leaves args as it was.
bool MouseEventProcessor::buildAlarmArg(QVariantList& args, const QModelIndex& index)
{
    const AlarmsProxyModel* proxy = getAlarmsProxyModel(index);
    if (!proxy)
        return false;
    const QSharedPointer<AlarmInstance> alarm = proxy->getAlarmAtRow(index);
    if (!alarm)
        return false;
    const QVector<AlarmProp> properties = proxy->getAlarmProperties();
    addAlarmDataToArg(args, properties, alarm);
    // The partner's mapping is appended even when no partner is found. It then has the same keys
    // with invalid values, so a receiver can rely on three list items.
    addAlarmDataToArg(args, properties, proxy->getAlarmByIdent(alarm->getPartnerIdent()));
    return true;
}

void MouseEventProcessor::addAlarmDataToArg(QVariantList& args, const QVector<AlarmProp>& properties,
                                            const QSharedPointer<AlarmInstance>& alarm)
{
    QVariantMap values;
    for (const AlarmProp& property : properties) {
        QVariant value;
        if (alarm) {
            value = alarm->getProperty(property, m_alarmDataRole);
            // A property without an edit value is given as it is shown.
            if (m_alarmDataRole == Qt::EditRole && !value.isValid())
                value = alarm->getProperty(property, Qt::DisplayRole);
        }
        values.insert(property.m_id, value);
    }
    args.append(values);
}

// With a null cell the list gets the source mapping only, and the result is still true, as it
// reflects just the source step.
bool MouseEventProcessor::buildFilterViewArg(QVariantList& args, FilterStatisticsWidget* cell, int button)
{
    const bool built = buildSourceArgForFilter(args, button);
    addFilterDataToArg(args, cell);
    return built;
}

// Unlike a table event's source mapping, this one has no row or column keys, and the caller
// supplies the button.
bool MouseEventProcessor::buildSourceArgForFilter(QVariantList& args, int button) const
{
    QVariantMap source;
    source.insert(QStringLiteral("type"), int(Clicked));
    source.insert(QStringLiteral("button"), button);
    addCursorPosition(source);
    args.append(source);
    return true;
}

void MouseEventProcessor::addFilterDataToArg(QVariantList& args, FilterStatisticsWidget* cell)
{
    // The cell is used twice: for its text and statistics, and as the consumer that knows the
    // filter.
    if (cell)
        addFilterDataToArg(args, cell->text(), cell->getStatisticsAsMap(), *cell);
}

void MouseEventProcessor::addFilterDataToArg(QVariantList& args, const QString& text, const QVariantMap& statsMap,
                                             const FilterStatisticsValueConsumer& consumer)
{
    QVariantMap values;
    values.insert(QStringLiteral("text"), text);
    values.insert(QStringLiteral("statsMap"), statsMap);
    values.insert(QStringLiteral("filterDpName"), consumer.m_filterDpName);
    // Without statistics the key is still present, with a null string.
    values.insert(QStringLiteral("filterName"), consumer.m_statistics ? consumer.m_statistics->m_name : QString());
    values.insert(QStringLiteral("matchesCurrentFilter"), consumer.m_matchCurrentFilter);
    const SourceAndFilter filter = consumer.getFilter();
    // The filter's own figures only when it has a filter container.
    if (!filter.isNull()) {
        values.insert(QStringLiteral("isWildCardEmbeddedFilter"), filter.isWildcardEmbeddedFilter());
        values.insert(QStringLiteral("isWildCardFilter"), filter.isWildcardFilter());
        values.insert(QStringLiteral("isEmpty"), filter.isEmpty());
        values.insert(QStringLiteral("filterCount"), filter.getFilterCount());
        values.insert(QStringLiteral("sourceMode"), int(filter.sourceMode));
        values.insert(QStringLiteral("timeRange"), filter.timeRange.getDescription());
        values.insert(QStringLiteral("systems"), filter.systems);
        values.insert(QStringLiteral("dpNames"), filter.dpNames);
        values.insert(QStringLiteral("usesDpList"), filter.useDpList);
    }
    args.append(values);
}
