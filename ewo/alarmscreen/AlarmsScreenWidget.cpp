#include "AlarmsScreenWidget.h"

#include "AbstractAlarmSource.h"
#include "AlarmsModel.h"
#include "Color.h"
#include "ColorEngine.h"
#include "ColoredProxyModel.h"
#include "CustomButton.h"
#include "ConnectionMapWidget.h"
#include "DialogSystemConnections.h"
#include "EwoActions.h"
#include "ExtendedTreeView.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "FilterStatisticsView.h"
#include "GroupingConfiguration.h"
#include "IconCache.h"
#include "InEwoFocusProcessor.h"
#include "ModelRowSelection.h"
#include "MsgLoggerStatistics.h"
#include "MsgLoggingMessage.h"
#include "OracleRdbSettings.h"
#include "SourceAndFiltersUi.h"
#include "SourceAndFiltersUiFactory.h"
#include "Spoiler.h"
#include "SysConnectMonitor.h"
#include "SysOracleArchive.h"
#include "ui_AlarmsWidgetUi.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {
const char* const DefaultFooterTemplate = "Displaying {{filtered_alarms_count}} of {{total_alarms_count}} alarms";

// The time spec of the panel for the widget's property.
Qt::TimeSpec qtTimeSpec(AlarmsScreenWidget::TimeSpec spec)
{
    return spec == AlarmsScreenWidget::UTC ? Qt::UTC : Qt::LocalTime;
}

// A palette whose role brush is the solid colour in all colour groups.
QPalette solidPalette(QPalette palette, QPalette::ColorRole role, const QColor& color)
{
    palette.setBrush(QPalette::All, role, QBrush(color, Qt::SolidPattern));
    return palette;
}
} // namespace

AlarmsScreenWidget::AlarmsScreenWidget(QWidget* parent)
    : QWidget(parent)
    , MsgLoggingOwner()
    , ActionAccessOwner()
    , m_basicConfig(this)
    , m_userSettings(this)
    , m_defaultFooterTemplate(QString::fromLatin1(DefaultFooterTemplate))
    , m_ui(new Ui_AlarmsWidgetUi)
    , m_proxyModel(nullptr)
    , m_mouseProcessor(this, this)
    , m_backgroundColor()
    , m_showExportCsv(false)
    , m_filterViewLocation(UserSettings::None)
    , m_treeNodesState(this, nullptr)
    , m_filterClickTimer(nullptr)
    , m_exporterCsv(this)
    , m_focusProcessor(nullptr)
    , m_displayCriticalMsg(MsgLoggerEnums::PopupDialog)
    , m_alarmDataRole(Qt::EditRole)
    , m_timeSpec(LocalTime)
    , m_useSystemConnectDialog(false)
    , m_overrideAutoConnectRules(false)
    , m_criticalBoxOpen(false)
    , m_activated(true)
    , m_inGedi(false)
    , m_autoFooter(true)
    , m_displayEmbeddedFiltersWarning(false)
    , m_pauseTimer(nullptr)
    , m_pauseLabelTimer(nullptr)
    , m_warningPopupEnabled(true)
    , m_footerParser(m_defaultFooterTemplate)
    , m_pauseInterval(0)
    , m_countsWithdrawn(false)
{
    m_ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);
    m_ui->labelLogStats->setModel(getLogBuffer());

    ExtendedTreeView* table = m_ui->treeView;
    m_treeNodesState.setTreeView(table);
    m_mouseProcessor.connectToTable(table);
    connect(&m_mouseProcessor, &MouseEventProcessor::tableMouseEvent, this, &AlarmsScreenWidget::tableMouseEvent);
    table->header()->setSectionsMovable(false);
    table->setUniformRowHeights(true);
    connect(table->header(), &QHeaderView::sectionResized, this, &AlarmsScreenWidget::tableColumnResized);
    connect(table, &ExtendedTreeView::countPosChanged, this, &AlarmsScreenWidget::tableCountPosChanged);

    connect(m_ui->systemsButton, &QPushButton::clicked, this, &AlarmsScreenWidget::showSystemsMenu);
    connect(m_ui->buttonAck, &QToolButton::clicked, this, &AlarmsScreenWidget::buttonAckClicked);

    registerActionControl(EwoActions::Settings, m_ui->buttonSettings);
    registerActionControl(EwoActions::AckMultiple, m_ui->buttonAck);
    registerActionControl(EwoActions::InteractHeader, table->header());
    registerActionControl(EwoActions::InteractSystems, m_ui->systemsButton);
    // The splitter's handle 0 is never shown.
    for (int index = 1; index < m_ui->splitter->count(); ++index)
        registerActionControl(EwoActions::InteractSplitter, m_ui->splitter->handle(index));

    connect(m_ui->buttonSettings, &QToolButton::clicked, this, &AlarmsScreenWidget::userSettingsClicked);
    connect(m_ui->buttonExportToCsv, &QToolButton::clicked, this, QOverload<>::of(&AlarmsScreenWidget::exportToCsv));
    connect(m_ui->pauseButton, &QPushButton::clicked, this, &AlarmsScreenWidget::pauseAlarmScreen);
    connect(m_ui->resumeButton, &QPushButton::clicked, this, &AlarmsScreenWidget::resumeAlarmScreen);
    connect(m_ui->labelLogStats, &MsgLoggerStatistics::criticalMessage, this, &AlarmsScreenWidget::criticalMessage);
    m_ui->buttonErrorOk->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogOkButton));
    connect(m_ui->buttonErrorOk, &QToolButton::clicked, this, &AlarmsScreenWidget::hideErrorMessage);
    connect(SysConnectMonitor::getInstance(this), &SysConnectMonitor::systemListChanged, this,
            &AlarmsScreenWidget::systemListChanged);
    connect(m_ui->connectionMap, &ConnectionMapWidget::activated, this, &AlarmsScreenWidget::systemMapActivated);

    SysOracleArchive::init(this);

    m_focusProcessor = new InEwoFocusProcessor(this, this);

    m_ui->splitter->setHandleWidth(8);
    m_ui->splitter->setCollapsible(1, false);
    m_ui->spoilerFilter->setMainWidget(m_ui->filterContainer, m_ui->splitter, m_ui->filterPlaceHolder);
    m_ui->spoilerFilter->toggleButton()->setText(tr("Filter"));
    m_ui->spoilerFilter->hide();
    m_ui->spoilerStatusBar->setMainWidget(m_ui->statusBar, m_ui->splitter, m_ui->statusBarPlaceHolder);
    m_ui->spoilerStatusBar->toggleButton()->setText(tr("Status/buttons/connections"));
    m_ui->spoilerStatusBar->hide();
    m_ui->splitter->setSizes({1, 10000, 1});

    m_pauseTimer = new QTimer(this);
    connect(m_pauseTimer, &QTimer::timeout, this, &AlarmsScreenWidget::resumeAlarmScreen);
    m_pauseLabelTimer = new QTimer(this);
    connect(m_pauseLabelTimer, &QTimer::timeout, this, &AlarmsScreenWidget::updateLabelCounter);

    setBasicConfigDp(QString());

    updateFooterText();
    m_ui->pauseModeWidget->hide();

    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    m_ui->gridLayout->getItemPosition(m_ui->gridLayout->indexOf(m_ui->splitter), &row, &column, &rowSpan, &columnSpan);
    m_ui->gridLayout->setRowStretch(row, 10);
    m_ui->gridLayout->setColumnStretch(column, 10);

    setBasicConfigDp(QString());

    m_filterClickTimer = new QTimer(this);
    m_filterClickTimer->setSingleShot(true);
    connect(m_filterClickTimer, &QTimer::timeout, this, [this]() {
        if (!m_selectedFilterWidget)
            return;
        QString error;
        toggleSelectedFilterViewFilter(error);
        if (!error.isEmpty()) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << error;
        }
    });
}

AlarmsScreenWidget::~AlarmsScreenWidget()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "destroying AlarmsScreenWidget " << MsgLoggingMessage::addressText(this);
    // The process-wide monitor must not keep writing into a producer that is gone.
    SysConnectMonitor::removeConsumer(this);
    // The child widgets report to slots of this widget: they go while it is whole.
    const QList<QObject*> children = this->children();
    for (QObject* child : children) {
        if (child->isWidgetType())
            delete child;
    }
    delete m_ui;
    m_ui = nullptr;
    if (m_focusProcessor)
        m_focusProcessor->deleteLater();
    if (m_proxyModel) {
        forgetProxyModel(m_proxyModel);
        m_proxyModel->deleteLater();
    }
}

void AlarmsScreenWidget::forgetProxyModel(AlarmsProxyModel* proxyModel)
{
    // The connection map registers the proxy model with the process-wide monitor,
    // which must not keep it once the model goes.
    if (proxyModel)
        SysConnectMonitor::removeConsumer(proxyModel);
}

// ---------------------------------------------------------------- properties

void AlarmsScreenWidget::setActionState(const QString& action, ActionAccess::ActionState state) const
{
    ActionAccessOwner::setActionState(action, state);
    if (action == EwoActions::InteractSorting && m_ui)
        m_ui->treeView->setSortingAllowed(state == ActionAccess::Enabled);
    mirrorPanelActionStates();
}

void AlarmsScreenWidget::setAlarmDataRole(AlarmDataRole role)
{
    if (role == EditRole)
        m_alarmDataRole = Qt::EditRole;
    else if (role == DisplayRole)
        m_alarmDataRole = Qt::DisplayRole;
}

AlarmsScreenWidget::AlarmDataRole AlarmsScreenWidget::getAlarmDataRole() const
{
    return m_alarmDataRole == Qt::EditRole ? EditRole : DisplayRole;
}

void AlarmsScreenWidget::setTimeSpec(TimeSpec spec)
{
    m_timeSpec = spec;
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->setTimeSpec(qtTimeSpec(spec));
}

QString AlarmsScreenWidget::getSeparatorCSV() const
{
    return QString(m_exporterCsv.getSeparator());
}

void AlarmsScreenWidget::setSeparatorCSV(const QString& separator)
{
    m_exporterCsv.setSeparatorCSV(separator);
}

bool AlarmsScreenWidget::isSingleRowMode() const
{
    return m_ui->treeView->isSingleRowMode();
}

void AlarmsScreenWidget::setSingleRowMode(bool on)
{
    m_ui->treeView->setSingleRowMode(on);
}

bool AlarmsScreenWidget::isStrongCellBorder() const
{
    return m_ui->treeView->isStrongCellBorder();
}

void AlarmsScreenWidget::setStrongCellBorder(bool on)
{
    m_ui->treeView->setStrongCellBorder(on);
}

QString AlarmsScreenWidget::getFilterName()
{
    return m_proxyModel ? m_proxyModel->getActiveFilter() : QString();
}

void AlarmsScreenWidget::setFilterName(QString filterName)
{
    if (m_proxyModel)
        m_proxyModel->setActiveFilter(filterName);
}

// ---------------------------------------------------------------- focus

void AlarmsScreenWidget::focusInEvent(QFocusEvent* event)
{
    if (m_focusProcessor && m_focusProcessor->processEwoFocusIn(event)) {
        event->accept();
        return;
    }
    QWidget::focusInEvent(event);
}

bool AlarmsScreenWidget::focusNextPrevChild(bool next)
{
    if (!m_focusProcessor)
        return QWidget::focusNextPrevChild(next);
    if (m_focusProcessor->focusNextPrevEwoWidget(next))
        return true;
    if (QWidget::focusNextPrevChild(next)) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && !isAncestorOf(focus) && focus != this)
            return true;
    }
    return m_focusProcessor->setFocusToFirstLast(next);
}

// ---------------------------------------------------------------- critical messages

void AlarmsScreenWidget::criticalMessage(QString message)
{
    switch (m_displayCriticalMsg) {
    case MsgLoggerEnums::PopupDialog:
        if (m_criticalBoxOpen || !isVisible())
            return;
        // The message may come from inside a callback or a model update: the box,
        // with its own event loop, is opened from the event loop instead.
        m_criticalBoxOpen = true;
        QMetaObject::invokeMethod(
            this, [this, message]() { showCriticalMessageBox(message); }, Qt::QueuedConnection);
        return;
    case MsgLoggerEnums::InPlaceOfTable:
        m_ui->labelErrorText->setText(message);
        m_ui->buttonErrorOk->show();
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageError);
        return;
    default:
        return;
    }
}

void AlarmsScreenWidget::showCriticalMessageBox(const QString& message)
{
    if (isVisible() && m_displayCriticalMsg == MsgLoggerEnums::PopupDialog) {
        QMessageBox box(QMessageBox::Critical, tr("ERROR"), message, QMessageBox::Ok, this);
        box.exec();
    }
    m_criticalBoxOpen = false;
}

void AlarmsScreenWidget::hideErrorMessage()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageTable);
    // Behind a message the reason of an unreadable configuration stays.
    showBasicConfigState();
}

// ---------------------------------------------------------------- basic configuration

void AlarmsScreenWidget::setBasicConfigDp(const QString& dpName)
{
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "Change basic config DP from '" << m_basicConfigDp << "' to '" << dpName << "'";
    m_basicConfigDp = dpName;
    if (m_inGedi)
        return;
    // Colour names that do not resolve are reported again for the new configuration.
    ColorEngine::getInstance(this)->forgetUnresolvedReports(this);
    if (m_basicConfig.fillFromDp(m_basicConfigDp)) {
        m_basicConfigError.clear();
    } else {
        m_basicConfigError = m_basicConfig.getErrorText();
        MSG_LOG(this, MsgLoggerEnums::Critical) << m_basicConfigError;
        // From here on nothing of the rows behind the reason reaches the panel, also
        // not while the configuration is applied.
        withdrawCounts();
    }
    applyBasicConfig();
    showBasicConfigState();
    emit ctrlActionRequested(EwoActions::BasicConfigApplied);
}

void AlarmsScreenWidget::showBasicConfigState()
{
    const bool unreadable = !m_basicConfigError.isEmpty();
    // An empty table and zero counts would read as "no alarms": the reason stands in
    // the table's place until a configuration is read, so the page has no OK button.
    if (unreadable) {
        m_ui->labelErrorText->setText(m_basicConfigError);
        m_ui->buttonErrorOk->hide();
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageError);
    } else if (!m_ui->buttonErrorOk->isVisibleTo(m_ui->pageError)) {
        m_ui->buttonErrorOk->show();
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageTable);
    }
    m_ui->lblStatus->setVisible(!unreadable && m_proxyModel);
    // The table behind the reason takes no input: nothing is selected, copied or dragged.
    m_ui->treeView->setEnabled(!unreadable);
    // Nothing behind the reason is acknowledged.
    adjustAckPossibility();
    // The panel hears that nothing is counted, and once a configuration is read again,
    // the counts of the rows shown.
    if (unreadable) {
        withdrawCounts();
    } else if (m_countsWithdrawn) {
        m_countsWithdrawn = false;
        m_statsWithdrawn.clear();
        displaySystemLabel();
        updateFooterText();
        m_ui->treeView->notifyCountPosChange();
        if (m_proxyModel)
            modelStatsChanged(m_proxyModel->getStatistics());
        adjustFilterStatsForMode(m_proxyModel ? m_proxyModel->getSourceMode() : Constants::Online);
    }
}

void AlarmsScreenWidget::applyBasicConfig()
{
    applyProxyModelConfig(m_basicConfig.getProxyModelConfig());
    buildSourceAndFiltersUi(m_basicConfig);
    m_mouseProcessor.setConfig(m_basicConfig.getMouseProcessorConfig());
    applyUserSettings();
    QString error;
    applyFilters(getCurrentFilter(), error);
    processAutoConnection();
}

bool AlarmsScreenWidget::proxyModelConfigIsDifferent(const ProxyModelConfiguration& config) const
{
    if (!m_proxyModel)
        return config.isValid();
    return !(config == m_proxyModel->getConfiguration());
}

void AlarmsScreenWidget::applyProxyModelConfig(const ProxyModelConfiguration& config)
{
    if (!proxyModelConfigIsDifferent(config)) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "No changes in proxy model configuration";
        return;
    }
    ColoredProxyModel* proxyModel = nullptr;
    if (config.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "New proxy model config is valid";
        proxyModel = new ColoredProxyModel(config, nullptr);
    }
    setNewProxyModel(proxyModel);
    if (!config.m_modelConfig.m_embeddedFilters.isEmpty())
        m_displayEmbeddedFiltersWarning = config.getDisplayEmbeddedFilterWarning();
}

void AlarmsScreenWidget::setNewProxyModel(ColoredProxyModel* proxyModel)
{
    QStringList systems;
    if (proxyModel && m_proxyModel && m_activated)
        systems = m_proxyModel->getConnectedSystems();
    // The new proxy model shows what the old one showed, under its own configuration:
    // the columns, grouping and sort order as the user settings hold them, the quick
    // filter, the pause with the alarms it holds back; while the source configuration
    // stays the same, the filter applied with its source (live systems, a data point
    // list or an archive query); and while the rules that decide them stay the same,
    // the choice made for each system (connected, or given up by the operator or the
    // rules).
    ColoredProxyModel* const oldProxyModel = m_proxyModel;
    const bool takesOver = proxyModel && oldProxyModel;
    UserSettings viewSettings(this);
    QuickCellFilter quickFilter(this);
    SourceAndFilter shownFilter = emptyFilter();
    QString activeFilter;
    QDateTime pauseTime;
    QMap<QString, SystemConnectionsControl::AutoConnection> systemChoices;
    const Constants::SourceMode oldMode = oldProxyModel ? oldProxyModel->getSourceMode() : Constants::Online;
    if (takesOver) {
        oldProxyModel->collectUserSettings(viewSettings);
        quickFilter = oldProxyModel->getQuickFilter();
        pauseTime = oldProxyModel->getPauseTime();
        if (proxyModel->getConfiguration().m_modelConfig.m_sourceConfig ==
            oldProxyModel->getConfiguration().m_modelConfig.m_sourceConfig) {
            shownFilter = oldProxyModel->getStructuredFilter();
            activeFilter = oldProxyModel->getActiveFilter();
        }
        // Under other rules every system is decided anew, as when the user's rules change.
        if (m_overrideAutoConnectRules ||
            proxyModel->getAutoConnectFilter() == oldProxyModel->getAutoConnectFilter()) {
            const QStringList known = getAllSystems();
            for (const QString& system : known)
                systemChoices.insert(system, oldProxyModel->getAutoConnection(system));
        }
    }

    // The new proxy model is made whole before the table shows it, while the old one
    // still holds the alarms the table shows: the new one shows them at once, and the
    // panel hears nothing of the way (no empty table, no alarm announced again).
    bool viewSettingsTaken = false;
    if (proxyModel) {
        proxyModel->setOldDataVisibility(m_sourceAndFiltersUi ? m_sourceAndFiltersUi->isOldMetadaVisible()
                                                              : false);
        if (takesOver) {
            // The choices first: a grouping chain built for the view settings takes them over.
            for (auto choice = systemChoices.constBegin(); choice != systemChoices.constEnd(); ++choice) {
                if (choice.value() != SystemConnectionsControl::NotSet)
                    proxyModel->setAutoConnection(choice.key(), choice.value());
            }
            // Settings of another configuration's columns stay behind; its own user settings follow.
            QString error;
            viewSettingsTaken = proxyModel->applyUserSettings(viewSettings, error);
            if (!viewSettingsTaken) {
                MSG_LOG(this, MsgLoggerEnums::Debug) << "view settings not taken over by the new proxy model: " << error;
            }
            proxyModel->setQuickFilter(quickFilter);
            if (pauseTime.isValid())
                proxyModel->setPauseTime(pauseTime);
            // The filter the old proxy model applied, applied again without asking: the
            // archive query runs again with the same range and systems, a data point list
            // is asked for again. The answer decides what the table shows and the panel hears.
            proxyModel->applyFilters(shownFilter, true);
            proxyModel->setActiveFilter(activeFilter);
        }
        // Systems are connected for live alarms of whole systems only: a list or an archive
        // query says itself where its alarms come from.
        if (proxyModel->getSourceMode() == Constants::Online && !proxyModel->isConnectedToDps()) {
            for (const QString& system : qAsConst(systems))
                proxyModel->connectToSystem(system);
            // The systems the old view wanted without being served them (a request that
            // was refused or is still on its way) are asked for as well.
            const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
            for (auto it = monitor->m_systems.constBegin(); it != monitor->m_systems.constEnd(); ++it) {
                const QString& name = it.value().name;
                if (m_activated && systemChoices.value(name) == SystemConnectionsControl::Connect &&
                    isSystemAvailable(it.key()) && !proxyModel->isSystemConnected(name))
                    proxyModel->connectToSystem(name);
            }
        }
        // What the old alarm model holds of the systems and the list whose first answers
        // the new one awaits stays shown until those answers set it right.
        if (takesOver && proxyModel->getAlarmsModel() != oldProxyModel->getAlarmsModel())
            proxyModel->getAlarmsModel()->takeOverAlarmsOf(*oldProxyModel->getAlarmsModel());
    }
    // The old proxy model tells nothing more of what it gives up on its way.
    if (oldProxyModel)
        disconnect(oldProxyModel, nullptr, this, nullptr);

    ExtendedTreeView* table = m_ui->treeView;
    QItemSelectionModel* oldSelection = table->selectionModel();
    QAbstractItemModel* oldModel = table->model();
    m_proxyModel = proxyModel;
    table->setModel(proxyModel);
    // The statistics count by the new proxy model's scope before the old one goes: without
    // it they would count every alarm of their model for a moment.
    bindFilterStatsToShownSystems();
    if (oldSelection && oldSelection != table->selectionModel())
        delete oldSelection;
    if (oldModel && oldModel != proxyModel) {
        forgetProxyModel(qobject_cast<AlarmsProxyModel*>(oldModel));
        delete oldModel;
    }

    // The map's own state, not its visibility on screen: a hidden ancestor hides it too.
    if (!m_ui->connectionMap->isHidden())
        m_ui->connectionMap->setProxyModel(proxyModel);

    if (!proxyModel) {
        m_ui->labelMissingProxy->show();
        m_ui->lblStatus->hide();
        m_ui->connectedSystemsLabel->hide();
        m_ui->systemsButton->hide();
        if (m_filterStatsView)
            m_filterStatsView->setModel(QSharedPointer<AlarmsModel>());
        m_treeNodesState.setGroupingConfig(GroupingConfiguration(this, QString()));
        return;
    }

    m_ui->systemsButton->show();
    m_ui->connectedSystemsLabel->show();
    // Without a readable configuration the footer counts nothing.
    m_ui->lblStatus->setVisible(m_basicConfigError.isEmpty());
    m_ui->labelMissingProxy->hide();
    // Tiles count only the alarms the table shows: of the systems the new view wants.
    if (m_filterStatsView)
        m_filterStatsView->setModel(shownProxyModel() ? proxyModel->getAlarmsModel() : QSharedPointer<AlarmsModel>());
    if (viewSettingsTaken)
        showProxyModelLayout(viewSettings.m_sortingOrder);
    m_treeNodesState.setGroupingConfig(proxyModel->getGroupingConfiguration());

    connect(proxyModel, &AlarmsProxyModel::statsChanged, this, &AlarmsScreenWidget::modelStatsChanged);
    connect(proxyModel, &AlarmsProxyModel::footerDataChanged, this, &AlarmsScreenWidget::footerDataChanged);
    connect(proxyModel, &AlarmsProxyModel::connectedSystemsChanged, this,
            &AlarmsScreenWidget::connectedSystemsChanged);
    connect(proxyModel, &AlarmsProxyModel::sourceStateChanged, this, &AlarmsScreenWidget::sourceStateChanged);
    connect(proxyModel, &AlarmsProxyModel::sourceCountsChanged, this, &AlarmsScreenWidget::sourceCountsChanged);
    connect(proxyModel, &AlarmsProxyModel::newAlarmAppended, this, &AlarmsScreenWidget::injectSourceData);
    // Groups that come with alarms arriving later open as the operator left them.
    connect(proxyModel, &QAbstractItemModel::rowsInserted, this, &AlarmsScreenWidget::restoreInsertedGroups);

    connectedSystemsChanged();
    if (takesOver) {
        // The controls, columns and panel follow the mode shown now (a new proxy model
        // starts with live alarms, whatever the old one showed).
        const Constants::SourceMode mode = proxyModel->getSourceMode();
        if (mode != Constants::Online || oldMode != Constants::Online)
            adjustForSourceMode(mode);
        markPanelSelection();
        // The panel hears the counts and statistics of what the table shows now, once.
        modelStatsChanged(proxyModel->getStatistics());
    }
    m_treeNodesState.restoreState();
}

void AlarmsScreenWidget::restoreInsertedGroups(const QModelIndex& parent, int first, int last)
{
    Q_UNUSED(first)
    Q_UNUSED(last)
    // Only rows above the alarms, the groups, are remembered.
    int level = 0;
    for (QModelIndex node = parent; node.isValid(); node = node.parent())
        ++level;
    if (!m_proxyModel || level >= m_proxyModel->getGroupingConfiguration().getGroupingRules().size())
        return;
    m_treeNodesState.restoreState();
}

void AlarmsScreenWidget::buildSourceAndFiltersUi(const AlarmScreenConfiguration& config)
{
    if (m_sourceAndFiltersUi) {
        const QList<QWidget*> groups = m_sourceAndFiltersUi->getTabGroups();
        for (QWidget* group : groups)
            m_focusProcessor->removeTabGroup(group);
        m_sourceAndFiltersUi->deleteLater();
        m_sourceAndFiltersUi = nullptr;
    }
    SourceAndFiltersUiFactory factory(this);
    m_sourceAndFiltersUi = factory.create(config, this);
    if (!m_sourceAndFiltersUi)
        return;
    SourceAndFiltersUi* panel = m_sourceAndFiltersUi;
    panel->setTimeSpec(qtTimeSpec(m_timeSpec));
    const QList<QWidget*> groups = panel->getTabGroups();
    for (QWidget* group : groups)
        m_focusProcessor->addTabGroup(group);
    if (m_proxyModel) {
        m_proxyModel->setOldDataVisibility(panel->isOldMetadaVisible());
        // The new quick filter field shows the quick filter the table goes on applying.
        const QuickCellFilter& quickFilter = m_proxyModel->getQuickFilter();
        if (!quickFilter.isEmpty())
            panel->setAppliedQuickFilter(quickFilter);
    }

    connect(panel, &SourceAndFiltersUi::structuredFilterChanged, this, &AlarmsScreenWidget::structuredFilterChanged);
    connect(panel, &SourceAndFiltersUi::applyStructuredFilter, this,
            &AlarmsScreenWidget::requestToApplyStructuredFilters);
    connect(panel, &SourceAndFiltersUi::abortQuery, this, &AlarmsScreenWidget::abortQueryRequest);
    connect(panel, &SourceAndFiltersUi::filterActionRequested, this,
            [this](const QString& action) { panelFilterActionRequested(action); });
    connect(panel, &SourceAndFiltersUi::quickFilterChanged, this, &AlarmsScreenWidget::applyQuickFilter);
    connect(panel, &SourceAndFiltersUi::oldDataVisibilityChanged, this, &AlarmsScreenWidget::setOldDataVisibility);

    QWidget* container = m_ui->filterContainer;
    if (!container->layout()) {
        QVBoxLayout* layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    container->layout()->addWidget(panel);
    mirrorPanelActionStates();
}

void AlarmsScreenWidget::setOldDataVisibility(bool enable)
{
    if (m_proxyModel && m_proxyModel->setOldDataVisibility(enable))
        adjustTableViewColumns();
}

bool AlarmsScreenWidget::applyEmbeddedFilters(const SourceAndFilter& filter, QString& error)
{
    Q_UNUSED(error)
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "applyEmbeddedFilter(): " << (filter.isNull() ? QStringLiteral("empty") : filter.toString());
    ProxyModelConfiguration config(m_basicConfig.getProxyModelConfig());
    config.applyEmbeddedFilters(filter);
    config.setDisplayEmbeddedFilterWarning(m_displayEmbeddedFiltersWarning);
    applyProxyModelConfig(config);
    return true;
}

bool AlarmsScreenWidget::applyEmbeddedFilters(const QString& jsonText, bool displayWarning, QString& error)
{
    const SourceAndFilter filter =
        FilterRuleContainer::createFromJson(m_basicConfig.getWildcardConfig(), jsonText, QString(), error);
    if (filter.isNull())
        return false;
    m_displayEmbeddedFiltersWarning = displayWarning;
    return applyEmbeddedFilters(filter, error);
}

SourceAndFilter AlarmsScreenWidget::getCurrentEmbeddedFilter() const
{
    return m_basicConfig.getProxyModelConfig().m_modelConfig.m_embeddedFilters;
}

QVariant AlarmsScreenWidget::getSpecificOption(const QString& optionId) const
{
    return m_basicConfig.getSpecificOptions().getOption(optionId);
}

// ---------------------------------------------------------------- user settings

void AlarmsScreenWidget::setUserSettingsDp(const QString& dpName)
{
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "Change user settings DP from '" << m_userSettingsDp << "' to '" << dpName << "'";
    m_userSettingsDp = dpName;
    if (m_inGedi)
        return;
    if (!m_userSettings.fillFromDp(m_userSettingsDp)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << m_userSettings.getErrorText();
    }
    if (m_proxyModel && m_userSettings.isValid())
        applyUserSettings();
}

void AlarmsScreenWidget::applyUserSettings()
{
    QString error;
    if (!m_userSettingsDp.isEmpty() && m_userSettings.isValid()) {
        if (applyUserSettings(m_userSettings, error))
            return;
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "applying user settings from DP " << m_userSettingsDp << " failed: " << error;
    }
    error.clear();
    if (!applyUserSettings(m_basicConfig.getUserSettings(), error)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "applying default user settings failed: " << error;
    }
}

bool AlarmsScreenWidget::applyUserSettings(const UserSettings& settings, QString& error)
{
    if (!m_proxyModel) {
        error = QStringLiteral("Attempt to apply user settings without proxy model");
        return false;
    }
    if (!m_proxyModel->applyUserSettings(settings, error)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "applying user settings for proxy model failed: " << error;
        return false;
    }
    // Colour names that do not resolve are reported again for the new settings.
    ColorEngine::getInstance(this)->forgetUnresolvedReports(this);
    ExtendedTreeView* table = m_ui->treeView;
    if (!settings.m_tableFont.isEmpty()) {
        QFont font = table->font();
        if (font.fromString(settings.m_tableFont)) {
            table->setFont(font);
        } else {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "bad string for table font '" << settings.m_tableFont << "'";
        }
    }
    showProxyModelLayout(settings.m_sortingOrder);

    setFilterWidgetVisibility(settings.m_filterWidgetVisibility);
    setFooterWidgetVisibility(settings.m_footerWidgetVisibility);

    m_showExportCsv = settings.m_showExportCsv;
    m_backgroundColor = settings.m_alarmScreenBackground;
    if (!m_backgroundColor.isEmpty())
        setTreeViewBackgroundColor(m_backgroundColor);

    if (settings.m_pauseModeConfiguration.m_enabled) {
        PauseModeConfiguration pauseMode(settings.m_pauseModeConfiguration);
        enablePauseModeConfiguration(pauseMode);
    } else {
        m_ui->pauseModeWidget->hide();
    }

    setShowFilterView(settings.m_filterViewLocation);
    if (m_filterStatsView)
        m_filterStatsView->setUseSpoiler(settings.m_useSpoilerForFilterView);

    if (settings.m_showConnectMap) {
        m_ui->connectionMap->show();
        m_ui->connectionMap->setProxyModel(m_proxyModel);
    } else {
        m_ui->connectionMap->hide();
        m_ui->connectionMap->setProxyModel(nullptr);
    }

    m_useSystemConnectDialog = settings.m_useSystemConnectDialog;

    m_filterSetDps = settings.m_filterSetDps;
    activateFilterView();

    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->setDefaultFilter(settings.m_defaultFilter, settings.m_defaultFilterAction);

    m_ui->labelLogStats->setPopupSeverity(settings.m_popupLogSeverity);

    applyAutoConnectionRules(settings);
    applySpoilerUsage(settings);
    return true;
}

void AlarmsScreenWidget::showProxyModelLayout(const QList<QSharedPointer<SortingColumn>>& sortOrder)
{
    ExtendedTreeView* table = m_ui->treeView;
    m_treeNodesState.setGroupingConfig(m_proxyModel->getGroupingConfiguration());
    if (proxyGroups()) {
        table->resetIndentation();
        m_treeNodesState.restoreState();
    } else {
        table->setIndentation(0);
    }
    adjustTableViewColumns();
    m_proxyModel->setSort(sortOrder);
}

bool AlarmsScreenWidget::applyUserSettings(const QString& jsonText, UserSettings::DefaultFilterAction filterAction,
                                           QString& error)
{
    if (!m_proxyModel) {
        error = QStringLiteral("Attempt to apply user settings without proxy model");
        return false;
    }
    UserSettings settings(this);
    if (!settings.parseJsonText(jsonText)) {
        error = QStringLiteral("error parsing JSON text for user settings: %1").arg(settings.getErrorText());
        return false;
    }
    settings.m_defaultFilterAction = filterAction;
    const bool applied = applyUserSettings(settings, error);
    if (!applied)
        error = QStringLiteral("error applying user settings parsed from JSON text: %1").arg(error);
    return applied;
}

namespace {
// The JSON value as document text, compact or indented, up to the first zero byte.
QString jsonDocumentText(const QJsonValue& value, bool compact)
{
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    const QByteArray bytes = document.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    return QString::fromUtf8(bytes.constData());
}
} // namespace

void AlarmsScreenWidget::collectUserSettings(UserSettings& settings) const
{
    settings.m_filterWidgetVisibility = getFilterWidgetVisibility();
    settings.m_footerWidgetVisibility = getFooterWidgetVisibility();
    settings.m_filterViewLocation = m_filterViewLocation;
    if (m_filterStatsView)
        settings.m_useSpoilerForFilterView = m_filterStatsView->getUseSpoiler();
    // The widgets' own shown or hidden state: a hidden panel around the screen hides
    // them too, which is not a setting of the user.
    settings.m_showConnectMap = !m_ui->connectionMap->isHidden();
    settings.m_useSystemConnectDialog = m_useSystemConnectDialog;
    settings.m_filterSetDps = m_filterSetDps;
    settings.m_tableFont = m_ui->treeView->font().toString();
    if (m_sourceAndFiltersUi)
        settings.m_defaultFilter = m_sourceAndFiltersUi->getDefaultFilter();
    if (m_proxyModel) {
        m_proxyModel->collectUserSettings(settings);
        settings.m_defaultFilter = getCurrentFilter();
    }
    settings.m_overrideDefaultAutoConnectRules = m_overrideAutoConnectRules;
    settings.m_autoConnectFilter = m_autoConnectFilter;
    settings.m_useSpoilerForFilter = m_ui->spoilerFilter->isInSpoiler();
    settings.m_useSpoilerForStatusBar = m_ui->spoilerStatusBar->isInSpoiler();
    settings.m_popupLogSeverity = m_ui->labelLogStats->getPopupSeverity();
    if (!m_ui->pauseModeWidget->isHidden()) {
        settings.m_pauseModeConfiguration = PauseModeConfiguration(this, m_pauseColorName, m_pauseTimer->interval() / 1000);
        settings.m_pauseModeConfiguration.m_enabled = true;
    }
    settings.m_showExportCsv = m_showExportCsv;
    settings.m_alarmScreenBackground = m_backgroundColor;
}

QString AlarmsScreenWidget::getUserSettings(bool compact) const
{
    UserSettings settings(this);
    collectUserSettings(settings);
    return jsonDocumentText(settings.toJson(QStringList{QStringLiteral("<root>")}), compact);
}

void AlarmsScreenWidget::applySpoilerUsage(const UserSettings& settings)
{
    m_ui->spoilerFilter->setInSpoiler(settings.m_useSpoilerForFilter);
    m_ui->spoilerFilter->setWidgetVisibility(settings.m_filterWidgetVisibility, false);
    m_ui->spoilerStatusBar->setInSpoiler(settings.m_useSpoilerForStatusBar);
    m_ui->spoilerStatusBar->setWidgetVisibility(settings.m_footerWidgetVisibility, false);
}

namespace {
// Shows, collapses or hides one pane of the splitter.
void setPaneVisibility(QSplitter* splitter, QWidget* pane, int index, UserSettings::DravikAreaVisibility visibility)
{
    QList<int> sizes = splitter->sizes();
    switch (visibility) {
    case UserSettings::Expanded:
        pane->show();
        sizes[index] = 30;
        splitter->setSizes(sizes);
        break;
    case UserSettings::Collapsed:
        pane->show();
        sizes[index] = 0;
        splitter->setSizes(sizes);
        break;
    case UserSettings::Hidden:
        pane->hide();
        break;
    default:
        break;
    }
}
} // namespace

void AlarmsScreenWidget::setFilterWidgetVisibility(UserSettings::DravikAreaVisibility visibility)
{
    setPaneVisibility(m_ui->splitter, m_ui->filterContainer, 0, visibility);
}

void AlarmsScreenWidget::setFooterWidgetVisibility(UserSettings::DravikAreaVisibility visibility)
{
    setPaneVisibility(m_ui->splitter, m_ui->statusBar, 2, visibility);
}

UserSettings::DravikAreaVisibility AlarmsScreenWidget::getFilterWidgetVisibility() const
{
    return m_ui->spoilerFilter->getWidgetVisibility();
}

UserSettings::DravikAreaVisibility AlarmsScreenWidget::getFooterWidgetVisibility() const
{
    return m_ui->spoilerStatusBar->getWidgetVisibility();
}

void AlarmsScreenWidget::setTreeViewBackgroundColor(const QString& colorName)
{
    QColor color;
    color.setNamedColor(colorName);
    m_ui->treeView->setPalette(solidPalette(QPalette(), QPalette::Base, color));
}

void AlarmsScreenWidget::addMenuEntries(QMenu* menu, const QList<MenuEntry>& entries) const
{
    for (const MenuEntry& entry : entries)
        addMenuAction(menu, *entry.action, tr(entry.text), QString::fromLatin1(entry.icon));
}

void AlarmsScreenWidget::userSettingsClicked()
{
    QMenu menu(this);
    QMenu userMenu(tr("User Settings"), &menu);
    userMenu.setIcon(IconCache::fileIcon(QStringLiteral(":tovu/icons/settingsGray.svg")));
    addMenuEntries(&userMenu,
                   {{&EwoActions::EditUserSettings, QT_TR_NOOP("Edit User Settings..."), ":tovu/icons/settingsEdit.svg"},
                    {&EwoActions::LoadUserSettings, QT_TR_NOOP("Load User Settings..."),
                     ":tovu/icons/fileSelectorOpen.svg"},
                    {&EwoActions::SaveUserSettings, QT_TR_NOOP("Save User Settings..."), ":tovu/icons/save.svg"},
                    {&EwoActions::DefaultUserSettings, QT_TR_NOOP("Set Default User Settings..."),
                     ":tovu/icons/boxChecked.svg"}});
    addSubMenu(&menu, EwoActions::UserSettings, &userMenu);

    QMenu adminMenu(QStringLiteral("Administration"), &menu);
    adminMenu.setIcon(IconCache::fileIcon(QStringLiteral(":tovu/icons/adminSetting.svg")));
    addMenuEntries(&adminMenu,
                   {{&EwoActions::AdminAccessControl, QT_TR_NOOP("Edit Access Control..."), ":tovu/icons/user.svg"},
                    {&EwoActions::AdminDravikActions, QT_TR_NOOP("Edit Alarm Screen Actions..."),
                     ":tovu/icons/menuConfig.svg"},
                    {&EwoActions::AdminOracleRdbSettings, QT_TR_NOOP("ORACLE Archive Settings..."),
                     ":tovu/icons/RDBgroup.svg"},
                    {&EwoActions::AdminHelpFileTypes, QT_TR_NOOP("Help File Types..."),
                     ":tovu/icons/questionIcon.svg"}});
    addSubMenu(&menu, EwoActions::AdminSettings, &adminMenu);

    addMenuEntries(&menu, {{&EwoActions::EditFilterSet, QT_TR_NOOP("Edit Filter Views..."), ":tovu/icons/filterSet.svg"}});
    execMenu(menu, m_ui->buttonSettings);
}

void AlarmsScreenWidget::execMenu(QMenu& menu, QWidget* button)
{
    // The menu runs its own event loop; a picked entry asks the panel's script to act.
    const QPoint center = button->mapToGlobal(button->rect().center());
    if (QAction* picked = menu.exec(center))
        emit ctrlActionRequested(picked->data().toString());
}

// ---------------------------------------------------------------- filters

SourceAndFilter AlarmsScreenWidget::emptyFilter() const
{
    return SourceAndFilter(this, QString());
}

SourceAndFilter AlarmsScreenWidget::getCurrentFilter() const
{
    if (m_sourceAndFiltersUi)
        return m_sourceAndFiltersUi->getFilter();
    return emptyFilter();
}

bool AlarmsScreenWidget::applyFilters(const SourceAndFilter& filter, QString& error)
{
    SourceAndFilter previous = getCurrentFilter();
    // Shown again after a failure, the previous filter is applied again under its own name.
    if (m_proxyModel)
        previous.name = m_proxyModel->getActiveFilter();
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "applyFilter(): " << (filter.isNull() ? QStringLiteral("empty") : filter.toString());
    if (m_sourceAndFiltersUi) {
        const WFilter::FilterDisplayResult result =
            m_sourceAndFiltersUi->displayFilter(filter, StructuredFilterUi::Normal, error);
        // A filter with rules that nothing could show would not be applied either.
        const bool notShown = result == WFilter::NotDisplayed && !filter.isEmpty();
        if (notShown && error.isEmpty())
            error = tr("no editor could display the filter");
        if (result == WFilter::DisplayFailed || notShown) {
            QString ignored;
            if (m_sourceAndFiltersUi)
                m_sourceAndFiltersUi->displayFilter(previous, StructuredFilterUi::Normal, ignored);
            return false;
        }
    } else if (!filter.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "There is no filter control to display non-empty filter";
    }
    return true;
}

void AlarmsScreenWidget::requestToApplyStructuredFilters(SourceAndFilter filter, int type)
{
    if (!filter.isNull() && m_proxyModel)
        m_proxyModel->setActiveFilter(filter.name);
    applyStructuredFilters(SourceAndFilter(filter), type);
}

void AlarmsScreenWidget::applyStructuredFilters(const SourceAndFilter& filter, int type)
{
    if (!m_proxyModel) {
        if (m_sourceAndFiltersUi)
            m_sourceAndFiltersUi->compareWithFilter(emptyFilter(), false);
        return;
    }
    const QString invalid = m_proxyModel->validateFilter(filter);
    if (!invalid.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Error applying filter: " << invalid;
        return;
    }
    const Constants::SourceMode oldMode = m_proxyModel->getSourceMode();
    const Constants::SourceMode filterMode = filter.sourceMode;
    const bool wasOnList = m_proxyModel->isConnectedToDps();
    // The systems the rules connect come in one step with leaving the list, and the counts
    // go out once the rules have decided (a deactivated screen back on live alarms gives
    // up what the filter asked for).
    const auto countsHeld = holdScreenCounts();
    SystemConnectionsControl::NoticeHold hold;
    if (wasOnList && filterMode == Constants::Online && (!filter.useDpList || filter.dpNames.isEmpty()))
        decideBeforeLeavingList();
    if (!applyStructuredFilterToProxyModel(filter))
        return;
    if (filterMode == Constants::Online && filter.useDpList && !filter.dpNames.isEmpty()) {
        // A list of live alarms that the source refused is not applied: the panel goes
        // on marking it, and the log says why. Refused, it changes nothing else either:
        // the systems remembered for the activation stay. A list taken with a part that
        // waits for its system replaces them (the panel marks it until it is served).
        if (!isListTaken(filter.dpNames)) {
            MSG_LOG(this, MsgLoggerEnums::Warning)
                << "connection to data point list refused: " << filter.dpNames.join(QLatin1Char(','));
        } else {
            listReplacesRememberedSystems();
        }
    }
    if (oldMode != filterMode)
        adjustForSourceMode(filterMode);
    rulesDecideAfterList(wasOnList);
    if (type == StructuredFilterUi::Default || type == 3) {
        if (m_sourceAndFiltersUi)
            m_sourceAndFiltersUi->clearQuickFilter();
        m_proxyModel->setQuickFilter(QuickCellFilter(this));
    }
    m_treeNodesState.restoreState();
    markPanelSelection();
}

void AlarmsScreenWidget::adjustForSourceMode(Constants::SourceMode filterMode)
{
    const Constants::SourceMode mode = m_proxyModel->getSourceMode();
    adjustAckPossibility();
    adjustFilterStatsForMode(mode);
    adjustTableViewColumns();
    adjustSystemSelectionForMode(mode);
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->adjustForMode(filterMode);
    // Back to live alarms, the rules decide about what changed meanwhile (a system lost
    // or back, the screen deactivated).
    if (mode == Constants::Online) {
        processAutoConnection();
        giveUpWhileDeactivated();
    }
}

bool AlarmsScreenWidget::applyStructuredFilterToProxyModel(const SourceAndFilter& filter)
{
    // With nobody to ask (a hidden widget or the warning box switched off) the filter is
    // applied once, whatever the warnings. A probe would already apply a filter that has
    // none, and applying it again would start its archive query a second time.
    if (!isVisible() || !m_warningPopupEnabled) {
        m_proxyModel->applyFilters(filter, true);
        return true;
    }
    const QStringList warnings = m_proxyModel->applyFilters(filter, false);
    if (warnings.isEmpty())
        return true;
    const QString text = tr("Querying data from archive may take long because:\n    %1\nDo You want to run this query ?")
                             .arg(warnings.join(QStringLiteral("\n    ")));
    if (QMessageBox::warning(this, tr("Archive query"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return false;
    // The box runs its own event loop, in which the proxy model may have gone.
    if (!m_proxyModel)
        return false;
    m_proxyModel->applyFilters(filter, true);
    return true;
}

void AlarmsScreenWidget::structuredFilterChanged()
{
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->compareWithFilter(appliedFilter(), false);
    if (m_filterStatsView)
        m_filterStatsView->compareWithCurrentFilter(getCurrentFilter());
}

void AlarmsScreenWidget::applyQuickFilter(QuickCellFilter filter)
{
    if (!m_proxyModel)
        return;
    m_proxyModel->setQuickFilter(filter);
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->setAppliedQuickFilter(filter);
    m_treeNodesState.restoreState();
}

void AlarmsScreenWidget::enableWarningPopup(bool enable)
{
    m_warningPopupEnabled = enable;
}

bool AlarmsScreenWidget::isViewFiltered()
{
    return getFilteredRowCount() != getTotalRowCount();
}

bool AlarmsScreenWidget::applyFilters(const QString& jsonText, const QString& filterName, QString& error)
{
    const SourceAndFilter filter =
        FilterRuleContainer::createFromJson(m_basicConfig.getWildcardConfig(), jsonText, filterName, error);
    if (filter.isNull())
        return false;
    return applyFilters(filter, error);
}

QString AlarmsScreenWidget::getFilters(bool compact) const
{
    const SourceAndFilter filter = getCurrentFilter();
    // Without a panel there is no filter container: the text of an empty one.
    QSharedPointer<FilterRuleContainer> container = filter;
    if (!container)
        container.reset(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), false));
    const QJsonValue json = container->toJson(QStringList{QStringLiteral("<root>")});
    if (!container->getErrorText().isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "conversion of filter to JSON failed: " << container->getErrorText();
        return QString();
    }
    return jsonDocumentText(json, compact);
}

void AlarmsScreenWidget::setFixedDpNames(const QStringList& dpNames)
{
    if (!m_sourceAndFiltersUi)
        return;
    m_sourceAndFiltersUi->setFixedDpNames(dpNames);
    // Applying the panel's filter may have replaced or removed the panel.
    markPanelSelection();
}

QString AlarmsScreenWidget::getActiveFilter() const
{
    return m_proxyModel ? m_proxyModel->getActiveFilter() : QString();
}

QString AlarmsScreenWidget::setQueryFilterParams(const QString& filterKey, const QStringList& arguments)
{
    if (!m_proxyModel)
        return tr("attempt to set arguments for FROM clause of source without proxy model");
    m_proxyModel->setQueryFilterParams(filterKey, arguments);
    return QString();
}

void AlarmsScreenWidget::setFixedActionState(const QString& action, ActionAccess::ActionState state) const
{
    ActionAccessOwner::setFixedActionState(action, state);
    mirrorPanelActionStates();
}

void AlarmsScreenWidget::resetFixedActionState(const QString& action) const
{
    ActionAccessOwner::resetFixedActionState(action);
    mirrorPanelActionStates();
}

void AlarmsScreenWidget::setActionPossibility(const QString& action, bool possible) const
{
    ActionAccessOwner::setActionPossibility(action, possible);
    mirrorPanelActionStates();
}

void AlarmsScreenWidget::mirrorPanelActionStates() const
{
    if (!m_sourceAndFiltersUi)
        return;
    // The parts keep tables of their own, in which only the screen's effective state counts.
    static const QStringList panelActions{EwoActions::SourceControl, EwoActions::SwitchSourceMode,
                                          EwoActions::SaveFilter, EwoActions::LoadFilter};
    for (const QString& action : panelActions)
        m_sourceAndFiltersUi->setPartsActionState(action, getActionState(action));
}

void AlarmsScreenWidget::panelFilterActionRequested(const QString& action)
{
    if (getActionState(action) != ActionAccess::Enabled) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "filter action '" << action << "' is not enabled, request ignored";
        return;
    }
    emit ctrlActionRequested(action);
}

// ---------------------------------------------------------------- system connections

void AlarmsScreenWidget::processAutoConnection()
{
    if (!m_proxyModel)
        return;
    // The rules connect systems for live alarms. An archive query says itself where its
    // alarms come from, and a system given up now would take its archived alarms out of
    // the table: the rules decide again once the screen shows live alarms.
    if (m_proxyModel->getSourceMode() != Constants::Online)
        return;
    // A view on a data point list counts no system as connected, and connecting or
    // giving up a whole system would end the list: the rules decide again once the
    // view has left it. The part of the list on a system that was lost is renewed by the
    // source once the system is back.
    if (m_proxyModel->isConnectedToDps())
        return;
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    bool changed = false;
    for (auto it = monitor->m_systems.constBegin(); it != monitor->m_systems.constEnd(); ++it) {
        const SystemInfo& system = it.value();
        const QString& name = system.name;
        if (!isSystemAvailable(it.key())) {
            // Connected again, but still waiting for its reconnection delay: given up
            // until the delay ends, and decided anew then (also while a list of connected
            // systems shows it not connected yet, which the delay's end corrects).
            if (monitor->isReconnectPending(it.key())) {
                m_proxyModel->disconnectFromSystem(name);
                m_proxyModel->setAutoConnection(name, SystemConnectionsControl::NotSet);
                // The rules' request at the delay's end is then the renewal of what the
                // source held, which it tries again when the platform refuses it.
                m_proxyModel->awaitReturnOf(name);
            }
            continue;
        }
        SystemConnectionsControl::AutoConnection state = m_proxyModel->getAutoConnection(name);
        bool decided = false;
        if (state == SystemConnectionsControl::NotSet) {
            const bool connect = rulesConnect(name);
            if (!m_activated) {
                if (connect) {
                    if (m_proxyModel->isSystemConnected(name)) {
                        m_proxyModel->disconnectFromSystem(name);
                        changed = true;
                    }
                    m_systemsToReconnect.insert(name, true);
                } else {
                    m_systemsToReconnect.remove(name);
                }
                continue;
            }
            if (!connect) {
                m_proxyModel->setAutoConnection(name, SystemConnectionsControl::Disconnect);
                if (m_proxyModel->isSystemConnected(name)) {
                    m_proxyModel->disconnectFromSystem(name);
                    changed = true;
                }
                continue;
            }
            state = SystemConnectionsControl::Connect;
            decided = true;
        }
        if (state == SystemConnectionsControl::Connect) {
            if (m_activated) {
                // The view may count the system already, connected by the model for another
                // view while this one had not decided: its rows were tested as unwanted. The
                // proxy's own connection records the wish and tests them again (the proxy
                // that filters is the inner one of a grouping chain).
                if ((decided || !m_proxyModel->isSystemConnected(name)) && !m_unservedLeavingList.contains(name) &&
                    m_proxyModel->connectToSystem(name))
                    changed = true;
                if (decided)
                    m_proxyModel->setAutoConnection(name, state);
            } else {
                // Given up also when the view does not count it (its request was refused or
                // is still on its way): the wish goes, so that the system does not come
                // back to the deactivated screen when it is served.
                const bool counted = m_proxyModel->isSystemConnected(name);
                m_proxyModel->disconnectFromSystem(name);
                changed = changed || counted;
                m_systemsToReconnect.insert(name, true);
            }
        }
    }
    if (changed)
        m_treeNodesState.restoreState();
}

void AlarmsScreenWidget::applyAutoConnectionRules(const UserSettings& settings)
{
    const bool newOverride = settings.m_overrideDefaultAutoConnectRules;
    const AutoConnectionFilter configured =
        m_proxyModel ? m_proxyModel->getAutoConnectFilter() : AutoConnectionFilter();
    bool rulesChange = false;
    if (m_overrideAutoConnectRules)
        rulesChange = newOverride ? settings.m_autoConnectFilter != m_autoConnectFilter
                                  : configured != m_autoConnectFilter;
    else
        rulesChange = newOverride && settings.m_autoConnectFilter != configured;

    m_overrideAutoConnectRules = newOverride;
    m_autoConnectFilter = settings.m_autoConnectFilter;

    if (!rulesChange || !m_proxyModel)
        return;
    bool reset = false;
    const QStringList systems = getAllSystems();
    for (const QString& system : systems) {
        if (m_proxyModel->getAutoConnection(system) != SystemConnectionsControl::NotSet) {
            m_proxyModel->setAutoConnection(system, SystemConnectionsControl::NotSet);
            reset = true;
        }
    }
    if (reset)
        processAutoConnection();
}

bool AlarmsScreenWidget::connectToSystem(const QString& name)
{
    if (!m_proxyModel) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to connect to system " << name << " without proxyModel";
        return false;
    }
    if (!m_basicConfigError.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Request to connect to system " << name << " refused: "
                                               << m_basicConfigError;
        return false;
    }
    const auto countsHeld = holdScreenCounts();
    SystemConnectionsControl::NoticeHold hold;
    // A whole system asked for from an archive query of a list comes without the list.
    returnToOnlineMode(false);
    if (!m_proxyModel)
        return false;
    if (!m_activated) {
        m_systemsToReconnect.insert(name, true);
        return true;
    }
    const bool wasOnList = m_proxyModel->isConnectedToDps();
    ListLeft left;
    if (wasOnList)
        left = leaveListForSystems();
    const bool connected = m_proxyModel->connectToSystem(name);
    // A refused request changes nothing: the view is on its list, as the panel is.
    if (wasOnList)
        stayOnList(left);
    rulesDecideAfterList(wasOnList);
    if (connected)
        m_treeNodesState.restoreState();
    return connected;
}

bool AlarmsScreenWidget::disconnectFromSystem(const QString& name)
{
    if (!m_proxyModel) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Request to disconnect from system " << name << " without proxyModel";
        return false;
    }
    const Constants::SourceMode mode = m_proxyModel->getSourceMode();
    if (mode != Constants::Online) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Request to disconnect from system " << name << " in source mode " << int(mode);
        return false;
    }
    if (!m_activated) {
        m_systemsToReconnect.remove(name);
        return true;
    }
    m_proxyModel->disconnectFromSystem(name);
    return true;
}

void AlarmsScreenWidget::returnToOnlineMode(bool withList)
{
    const Constants::SourceMode oldMode = m_proxyModel->getSourceMode();
    if (oldMode == Constants::Online)
        return;
    if (m_sourceAndFiltersUi) {
        m_sourceAndFiltersUi->prepareOnlineMode();
        if (!withList)
            dropPanelList();
    }
    // The panel's filter now asks for live alarms: the proxy model goes back to the live
    // source. Its counts go out once the rules have decided.
    const auto countsHeld = holdScreenCounts();
    SourceAndFilter filter = getCurrentFilter();
    if (!withList) {
        filter.useDpList = false;
        filter.dpNames.clear();
    }
    m_proxyModel->applyFilters(filter, false);
    // Live again, the screen shows what belongs to live alarms (acknowledging, system
    // selection, the columns and statistics of the mode), as after a filter of the panel.
    if (m_proxyModel->getSourceMode() == Constants::Online)
        adjustForSourceMode(filter.sourceMode);
    // The panel's live selection is the one applied now.
    markPanelSelection();
}

bool AlarmsScreenWidget::connectToDps(const QStringList& dpNames)
{
    if (!m_proxyModel) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Request to connect to DP list without proxyModel: " << dpNames.join(QLatin1Char(','));
        return false;
    }
    if (!m_basicConfigError.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Request to connect to DP list " << dpNames.join(QLatin1Char(','))
                                               << " refused: " << m_basicConfigError;
        return false;
    }
    if (!m_sourceAndFiltersUi) {
        const auto countsHeld = holdScreenCounts();
        SystemConnectionsControl::NoticeHold hold;
        // Back to live alarms first: the list is a request of live alarms.
        returnToOnlineMode();
        const bool wasOnList = m_proxyModel->isConnectedToDps();
        if (wasOnList && dpNames.isEmpty())
            decideBeforeLeavingList();
        const bool connected = m_proxyModel->connectToDps(dpNames);
        if (connected) {
            if (!dpNames.isEmpty())
                listReplacesRememberedSystems();
            m_treeNodesState.restoreState();
        }
        rulesDecideAfterList(wasOnList);
        return connected;
    }
    // The panel goes to live alarms with the list as its only request: its filter applied
    // on the way back would ask for the list it held before. Its selection may be of
    // History while the screen is live (a History query it refused).
    if (m_proxyModel->getSourceMode() != Constants::Online || getCurrentFilter().sourceMode != Constants::Online)
        m_sourceAndFiltersUi->prepareOnlineMode();
    applyPanelFilterForDps(dpNames);
    return m_proxyModel && isListServed(dpNames);
}

bool AlarmsScreenWidget::isListServed(const QStringList& dpNames) const
{
    if (!m_proxyModel || !m_proxyModel->isConnectedToDps())
        return dpNames.isEmpty();
    // An empty list asks for no data point: served when the view is on no list. A list
    // whose part ended is not served until that part is renewed.
    return isListTaken(dpNames) && m_proxyModel->isListServed();
}

bool AlarmsScreenWidget::isListTaken(const QStringList& dpNames) const
{
    if (!m_proxyModel || !m_proxyModel->isConnectedToDps() || dpNames.isEmpty())
        return false;
    const SourceAndFilter applied = m_proxyModel->getStructuredFilter();
    return applied.areTwoNameListsEqual(m_proxyModel->getConnectedDpNames(), dpNames);
}

SourceAndFilter AlarmsScreenWidget::appliedFilter() const
{
    if (!m_proxyModel)
        return emptyFilter();
    SourceAndFilter filter = m_proxyModel->getStructuredFilter();
    if (filter.useDpList && m_proxyModel->getSourceMode() == Constants::Online && m_proxyModel->isConnectedToDps())
        filter.dpNames = m_proxyModel->getServedDpNames();
    return filter;
}

void AlarmsScreenWidget::markPanelSelection()
{
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->compareWithFilter(appliedFilter(), true);
}

bool AlarmsScreenWidget::isSystemAvailable(unsigned int number) const
{
    return SysConnectMonitor::getInstance(this)->isSystemAvailable(number);
}

bool AlarmsScreenWidget::rulesConnect(const QString& system) const
{
    return m_overrideAutoConnectRules ? m_autoConnectFilter.isSystemToBeAutoConnected(system)
                                      : m_proxyModel->isSystemToBeAutoConnected(system);
}

AlarmsScreenWidget::ListLeft AlarmsScreenWidget::leaveListForSystems()
{
    ListLeft left;
    if (m_sourceAndFiltersUi)
        left.panelNames = m_sourceAndFiltersUi->getFixedDpNames();
    for (const QString& system : getAllSystems())
        left.wishes.insert(system, m_proxyModel->getAutoConnection(system));
    // The whole systems asked for replace the list: the panel lets it go as well, so that
    // its Apply asks for what the screen shows.
    dropPanelList();
    decideBeforeLeavingList();
    return left;
}

void AlarmsScreenWidget::stayOnList(const ListLeft& left)
{
    if (!m_proxyModel || !m_proxyModel->isConnectedToDps())
        return;
    for (auto wish = left.wishes.constBegin(); wish != left.wishes.constEnd(); ++wish)
        m_proxyModel->setAutoConnection(wish.key(), wish.value());
    if (m_sourceAndFiltersUi) {
        const QSignalBlocker quiet(m_sourceAndFiltersUi.data());
        m_sourceAndFiltersUi->setFixedDpNames(left.panelNames);
    }
    markPanelSelection();
}

void AlarmsScreenWidget::dropPanelList()
{
    if (!m_sourceAndFiltersUi)
        return;
    const QSignalBlocker quiet(m_sourceAndFiltersUi.data());
    m_sourceAndFiltersUi->setFixedDpNames(QStringList());
}

void AlarmsScreenWidget::decideBeforeLeavingList()
{
    if (!m_proxyModel || !m_activated || !m_proxyModel->isConnectedToDps() ||
        m_proxyModel->getSourceMode() != Constants::Online)
        return;
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    for (auto it = monitor->m_systems.constBegin(); it != monitor->m_systems.constEnd(); ++it) {
        const QString& name = it.value().name;
        if (!name.isEmpty() && m_proxyModel->getAutoConnection(name) == SystemConnectionsControl::NotSet &&
            rulesConnect(name))
            m_proxyModel->setAutoConnection(name, SystemConnectionsControl::Connect);
    }
}

bool AlarmsScreenWidget::hasUndecidedSystem() const
{
    if (!m_proxyModel || m_proxyModel->getSourceMode() != Constants::Online || m_proxyModel->isConnectedToDps())
        return false;
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    for (auto it = monitor->m_systems.constBegin(); it != monitor->m_systems.constEnd(); ++it) {
        if (!it.value().name.isEmpty() && isSystemAvailable(it.key()) &&
            m_proxyModel->getAutoConnection(it.value().name) == SystemConnectionsControl::NotSet)
            return true;
    }
    return false;
}

void AlarmsScreenWidget::rulesDecideAfterList(bool wasOnList)
{
    if (!m_proxyModel)
        return;
    // What the view asked for as it left its list and is not served (refused, or held
    // until its system is up) is not asked for a second time by the same request: the
    // next occasion asks again.
    const QStringList unserved = m_proxyModel->takeSystemsUnservedLeavingList();
    if (!wasOnList || m_proxyModel->isConnectedToDps() || m_proxyModel->getSourceMode() != Constants::Online)
        return;
    m_unservedLeavingList = unserved;
    processAutoConnection();
    m_unservedLeavingList.clear();
}

void AlarmsScreenWidget::listReplacesRememberedSystems()
{
    // A list taken while the screen is deactivated replaces the systems it remembered
    // for its activation, as taking one replaces the systems of an active screen: the
    // activation then connects only what was asked for after the list.
    if (!m_activated && m_proxyModel && m_proxyModel->isConnectedToDps())
        m_systemsToReconnect.clear();
}

bool AlarmsScreenWidget::disconnectFromDps()
{
    if (!m_proxyModel) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request to disconnect from DPst without proxyModel";
        return false;
    }
    const auto countsHeld = holdScreenCounts();
    SystemConnectionsControl::NoticeHold hold;
    // The panel lets the list go as well: its Apply would ask for it again.
    dropPanelList();
    returnToOnlineMode();
    if (!m_proxyModel)
        return false;
    decideBeforeLeavingList();
    const bool left = m_proxyModel->disconnectFromDps();
    // Leaving the list is a request of its own: also when the screen left it on its way to
    // the archive, the rules decide.
    rulesDecideAfterList(true);
    markPanelSelection();
    return left;
}

QString AlarmsScreenWidget::validateArchiveQueryParms(const QDateTime& from, const QDateTime& to) const
{
    if (!m_proxyModel)
        return tr("Query can't be performed without proxy model");
    return m_proxyModel->validateArchiveQueryParms(from, to);
}

QString AlarmsScreenWidget::prepareArchiveQuery(const QDateTime& from, const QDateTime& to,
                                                const QStringList& systems)
{
    // Nothing is queried behind the reason of an unreadable configuration: the screen's
    // proxy model, if any, is of the default configuration.
    if (m_proxyModel && !m_basicConfigError.isEmpty())
        return m_basicConfigError;
    const QString invalid = validateArchiveQueryParms(from, to);
    if (!invalid.isEmpty())
        return invalid;
    if (!m_sourceAndFiltersUi) {
        const QString noPanel = QStringLiteral("can't query archived data without source control in EWO");
        MSG_LOG(this, MsgLoggerEnums::Critical) << noPanel;
        return noPanel;
    }
    // A panel that cannot show the range or the systems keeps its selection: nothing is queried.
    const QString refused = m_sourceAndFiltersUi->prepareArchiveMode(from, to, systems);
    if (!refused.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "archive query not started: " << refused;
    }
    return refused;
}

QString AlarmsScreenWidget::queryArchived(const QDateTime& from, const QDateTime& to, const QStringList& systems)
{
    const QString error = prepareArchiveQuery(from, to, systems);
    if (!error.isEmpty())
        return error;
    // The panel's filter now carries the archive mode, the range and the systems.
    applyStructuredFilters(getCurrentFilter(), StructuredFilterUi::Normal);
    return QString();
}

QString AlarmsScreenWidget::queryArchivedDps(const QDateTime& from, const QDateTime& to, const QStringList& dpNames)
{
    const QString error = prepareArchiveQuery(from, to, QStringList());
    if (!error.isEmpty())
        return error;
    applyPanelFilterForDps(dpNames);
    return QString();
}

void AlarmsScreenWidget::applyPanelFilterForDps(const QStringList& dpNames)
{
    {
        // The panel's own Apply of its selection would be a request of its own (for an
        // archive query, of the archive systems it has selected): the one below is the
        // one asked for.
        const QSignalBlocker quiet(m_sourceAndFiltersUi.data());
        m_sourceAndFiltersUi->setFixedDpNames(dpNames);
    }
    // The data points say where the alarms come from, whatever systems the panel selects.
    SourceAndFilter filter = getCurrentFilter();
    filter.useDpList = true;
    filter.dpNames = dpNames;
    applyStructuredFilters(filter, StructuredFilterUi::Normal);
}

void AlarmsScreenWidget::setActivated(bool activated)
{
    m_activated = activated;
    if (!activated) {
        processAutoConnection();
        giveUpWhileDeactivated();
        return;
    }
    if (m_proxyModel) {
        SystemConnectionsControl::NoticeHold hold;
        const bool wasOnList = m_proxyModel->isConnectedToDps();
        const bool leaves = wasOnList && !m_systemsToReconnect.isEmpty();
        ListLeft left;
        if (leaves)
            left = leaveListForSystems();
        for (auto system = m_systemsToReconnect.constBegin(); system != m_systemsToReconnect.constEnd(); ++system)
            m_proxyModel->connectToSystem(system.key());
        // Every request refused: the view is on its list, as the panel is.
        if (leaves)
            stayOnList(left);
        rulesDecideAfterList(wasOnList);
    }
    m_systemsToReconnect.clear();
}

void AlarmsScreenWidget::giveUpWhileDeactivated()
{
    // A deactivated screen connects no system: also one that the rules left alone (picked
    // in the Systems menu while its reconnection delay ran, or wanted while it is lost and
    // nothing serves it) goes, and comes back on activation.
    if (m_activated || !m_proxyModel || m_proxyModel->getSourceMode() != Constants::Online ||
        m_proxyModel->isConnectedToDps())
        return;
    const QStringList claimed = m_proxyModel->getClaimedSystems();
    for (const QString& system : claimed) {
        m_systemsToReconnect.insert(system, true);
        m_proxyModel->disconnectFromSystem(system);
    }
}

QStringList AlarmsScreenWidget::getAllSystems() const
{
    QStringList names;
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    for (const SystemInfo& system : monitor->m_systems) {
        if (!system.name.isEmpty())
            names.append(system.name);
    }
    return names;
}

QStringList AlarmsScreenWidget::getConnectedSystems() const
{
    return m_proxyModel ? m_proxyModel->getConnectedSystems() : QStringList();
}

QStringList AlarmsScreenWidget::findReallyConnectedSystems(const QStringList& names) const
{
    QStringList connected;
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    for (const SystemInfo& system : monitor->m_systems) {
        if (system.connected && names.contains(system.name))
            connected.append(system.name);
    }
    return connected;
}

void AlarmsScreenWidget::displaySystemLabel()
{
    const QStringList all = getAllSystems();
    // Behind the reason of an unreadable configuration nothing is connected for the panel.
    const QStringList connected = m_proxyModel && m_basicConfigError.isEmpty()
                                      ? findReallyConnectedSystems(m_proxyModel->getConnectedSystems())
                                      : QStringList();
    QString text;
    if (connected.isEmpty())
        text = tr("Not connected");
    else if (connected.size() == 1)
        text = tr("Connected to %1 system").arg(connected.first());
    else
        text = tr("Connected to %1 systems").arg(connected.size());
    m_ui->connectedSystemsLabel->setText(text);
    emit systemsConnectionChanged(all, connected);
}

void AlarmsScreenWidget::connectedSystemsChanged()
{
    // A list left for a whole system (the Systems menu) leaves the other systems
    // undecided: live and on no list, the rules decide every system that is up.
    if (hasUndecidedSystem())
        processAutoConnection();
    bindFilterStatsToShownSystems();
    displaySystemLabel();
    if (!m_sourceAndFiltersUi)
        return;
    m_sourceAndFiltersUi->connectedSystemsChanged(getConnectedSystems());
    // The panel marks a selection that is not the filter applied.
    if (m_proxyModel && m_proxyModel->getSourceMode() == Constants::Online)
        markPanelSelection();
}

void AlarmsScreenWidget::systemListChanged()
{
    processAutoConnection();
    displaySystemLabel();
}

void AlarmsScreenWidget::showSystemsMenu()
{
    const ActionAccess::ActionState state = getActionState(EwoActions::InteractConnections);
    if (state == ActionAccess::Hidden || !m_proxyModel)
        return;
    const bool enabled = state == ActionAccess::Enabled;
    if (!m_useSystemConnectDialog) {
        enableSystemMenu(enabled);
        return;
    }
    DialogSystemConnections* dialog = new DialogSystemConnections(m_proxyModel, enabled, this);
    dialog->show();
}

void AlarmsScreenWidget::systemMapActivated(QString systemName)
{
    Q_UNUSED(systemName)
    showSystemsMenu();
}

void AlarmsScreenWidget::enableSystemMenu(bool enabled)
{
    QMenu menu(this);
    const SysConnectMonitor* monitor = SysConnectMonitor::getInstance(this);
    for (const SystemInfo& system : monitor->m_systems) {
        if (system.name.isEmpty())
            continue;
        QAction* entry = menu.addAction(system.name);
        entry->setCheckable(true);
        entry->setChecked(m_proxyModel->isSystemConnected(system.name));
        // The entries are disabled, not the menu: a disabled popup takes no key or
        // click, so nothing could close it again.
        entry->setEnabled(enabled);
        if (!system.connected) {
            QFont font = entry->font();
            font.setStrikeOut(true);
            entry->setFont(font);
        }
    }
    QPushButton* button = m_ui->systemsButton;
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
    menu.move(corner - QPoint(menu.sizeHint().width(), menu.sizeHint().height()));
    QAction* picked = menu.exec();
    // The menu runs its own event loop, in which the proxy model may have gone.
    if (!picked || !m_proxyModel)
        return;
    const QString name = picked->text();
    if (picked->isChecked()) {
        connectToSystem(name);
    } else if (m_activated) {
        m_proxyModel->disconnectFromSystem(name);
        connectedSystemsChanged();
    } else {
        m_systemsToReconnect.remove(name);
    }
}

void AlarmsScreenWidget::adjustSystemSelectionForMode(Constants::SourceMode mode)
{
    const bool online = mode == Constants::Online;
    m_ui->connectedSystemsLabel->setEnabled(online);
    m_ui->connectionMap->setEnabled(online);
    m_ui->systemsButton->setEnabled(online);
    m_ui->systemsButton->setToolTip(online ? tr("Select system(s) to connect")
                                           : tr("For live mode only; use filter for archive mode"));
}

Constants::SourceMode AlarmsScreenWidget::getSourceMode() const
{
    return m_proxyModel ? m_proxyModel->getSourceMode() : Constants::None;
}

Constants::SourceState AlarmsScreenWidget::getSourceState() const
{
    return m_proxyModel ? m_proxyModel->getSourceState() : Constants::Invalid;
}

QVariantMap AlarmsScreenWidget::getSourceStatistics() const
{
    return m_proxyModel ? m_proxyModel->getSourceStatistics() : QVariantMap();
}

void AlarmsScreenWidget::setOracleRdbPassword(const QString& password)
{
    OracleRdbSettings::getInstance(this)->setPassWord(password);
}

void AlarmsScreenWidget::sourceStateChanged(Constants::SourceState state)
{
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->displaySourceState(m_proxyModel ? m_proxyModel->getSourceState() : Constants::Invalid);
    showQueryLimit();
    emit newSourceState(state);
}

void AlarmsScreenWidget::showQueryLimit()
{
    const QString notice = AbstractAlarmSource::describeLimitReached(getSourceStatistics());
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->displayQueryLimit(notice);
    if (notice == m_queryLimitNotice)
        return;
    m_queryLimitNotice = notice;
    updateFooterText();
}

QString AlarmsScreenWidget::withQueryLimitMark(const QString& footer) const
{
    // Read anew: back on live alarms no query limit applies, whatever was shown before.
    if (AbstractAlarmSource::describeLimitReached(getSourceStatistics()).isEmpty())
        return footer;
    return tr("%1 (incomplete: query limit reached)").arg(footer);
}

void AlarmsScreenWidget::sourceCountsChanged(uint nArrived, uint nProcessed)
{
    if (m_sourceAndFiltersUi)
        m_sourceAndFiltersUi->displaySourceCounts(nArrived, nProcessed);
    // The panel's script hears nothing of the alarms behind the reason of an unreadable
    // configuration.
    if (m_basicConfigError.isEmpty())
        emit newSourceCounts(nArrived, nProcessed);
}

void AlarmsScreenWidget::abortQueryRequest()
{
    if (m_proxyModel)
        m_proxyModel->abortSourceQuery();
}

// ---------------------------------------------------------------- footer, counts and pause

void AlarmsScreenWidget::setFooterText(QString text)
{
    m_footerText = text;
    m_footerParser.setInputString(text);
    m_autoFooter = false;
    updateFooterText();
}

QString AlarmsScreenWidget::getFooterText()
{
    // A hidden footer (no readable configuration, no proxy model) shows no text.
    return m_ui->lblStatus->isHidden() ? QString() : m_ui->lblStatus->text();
}

void AlarmsScreenWidget::updateFooterText()
{
    if (m_proxyModel)
        m_proxyModel->viewFooterUpdated(m_footerParser.getNames());
}

void AlarmsScreenWidget::enableAutoFooter(bool enable)
{
    m_autoFooter = enable;
}

void AlarmsScreenWidget::footerDataChanged(QVariantMap footerData)
{
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "[AlarmsScreenWidget::footerDataChange()] count " << footerData.value(QStringLiteral("filteredRows")).toInt()
        << ", model " << static_cast<const void*>(m_ui->treeView->model());
    displayFooterData(footerData);
}

void AlarmsScreenWidget::displayFooterData(QVariantMap footerData)
{
    // Behind the reason of an unreadable configuration the screen shows no rows.
    if (!m_basicConfigError.isEmpty()) {
        withdrawCounts();
        return;
    }
    m_ui->lblStatus->setText(m_proxyModel ? withQueryLimitMark(m_footerParser.format(footerData)) : QString());
    emit rowCountsChanged(getTotalRowCount(), getFilteredRowCount());
}

void AlarmsScreenWidget::tableCountPosChanged(int itemCount, int topVisiblePos, int bottomVisiblePos)
{
    // The table behind the reason of an unreadable configuration is not shown.
    if (!m_basicConfigError.isEmpty()) {
        withdrawCounts();
        return;
    }
    emit countPosChanged(itemCount, topVisiblePos, bottomVisiblePos);
}

void AlarmsScreenWidget::withdrawCounts()
{
    if (m_countsWithdrawn)
        return;
    m_countsWithdrawn = true;
    m_ui->lblStatus->clear();
    emit rowCountsChanged(0, 0);
    emit newSourceCounts(0, 0);
    displaySystemLabel();
    // Also a grouping table, which reports no positions itself, has none to show now.
    emit countPosChanged(0, 0, 0);
    if (m_proxyModel)
        modelStatsChanged(m_proxyModel->getStatistics());
    // The tiles count nothing and are not shown.
    adjustFilterStatsForMode(getSourceMode());
}

namespace {
// The statistics as they read without alarms: no counts and no times.
QVariantMap withoutCounts(QVariantMap content)
{
    for (auto value = content.begin(); value != content.end(); ++value) {
        if (value->type() == QVariant::DateTime)
            *value = QDateTime();
        else if (value->canConvert<int>() && value->type() != QVariant::String)
            *value = 0;
    }
    return content;
}
} // namespace

QScopeGuard<std::function<void()>> AlarmsScreenWidget::holdStatsContent()
{
    ++m_statsHold;
    return QScopeGuard<std::function<void()>>([this] {
        if (--m_statsHold > 0)
            return;
        const QMap<QString, QVariantMap> held = std::exchange(m_heldStats, QMap<QString, QVariantMap>());
        for (auto content = held.constBegin(); content != held.constEnd(); ++content)
            relayStatsContent(content.key(), content.value());
    });
}

QScopeGuard<std::function<void()>> AlarmsScreenWidget::holdScreenCounts()
{
    // The tiles' contents go out before the table's counts, as each is released.
    auto counts = std::make_shared<decltype(m_proxyModel->holdChainCounts())>(m_proxyModel->holdChainCounts());
    auto stats = std::make_shared<QScopeGuard<std::function<void()>>>(holdStatsContent());
    return QScopeGuard<std::function<void()>>([counts, stats]() mutable {
        stats.reset();
        counts.reset();
    });
}

void AlarmsScreenWidget::relayStatsContent(const QString& filterId, const QVariantMap& content)
{
    if (m_statsHold > 0) {
        m_heldStats.insert(filterId, content);
        return;
    }
    if (m_basicConfigError.isEmpty()) {
        emit statsContentChanged(filterId, content);
        return;
    }
    // Behind the reason of an unreadable configuration each statistics tells once that
    // it counts nothing.
    if (m_statsWithdrawn.contains(filterId))
        return;
    m_statsWithdrawn.insert(filterId);
    emit statsContentChanged(filterId, withoutCounts(content));
}

void AlarmsScreenWidget::modelStatsChanged(const FilterStatistics* stats)
{
    if (!stats)
        return;
    // The view's statistics count anew whenever its wishes change.
    bindFilterStatsToShownSystems();
    MSG_LOG(this, MsgLoggerEnums::Debug)
        << "[AlarmsScreenWidget::totalRowCountChange()] count " << stats->getAlarmCount(FilterStatistics::Total)
        << "[AlarmsScreenWidget::unacknowledgedAlarmCountChanged()] count " << stats->getAlarmCount(FilterStatistics::NotAck) << ", model "
        << static_cast<const void*>(m_ui->treeView->model());
    updateFooterText();
    relayStatsContent(stats->m_name, stats->getAsMap());
}

int AlarmsScreenWidget::getTotalRowCount() const
{
    const ColoredProxyModel* shown = shownProxyModel();
    return shown ? shown->getTotalAlarmsCount() : 0;
}

int AlarmsScreenWidget::getFilteredRowCount() const
{
    const ColoredProxyModel* shown = shownProxyModel();
    return shown ? shown->getAlarmsCount() : 0;
}

int AlarmsScreenWidget::getUnacknowledgedRowCount() const
{
    const ColoredProxyModel* shown = shownProxyModel();
    return shown ? shown->getUnacknowledgedAlarmsCount() : 0;
}

bool AlarmsScreenWidget::isPauseModeEnabled() const
{
    return !m_ui->pauseModeWidget->isHidden();
}

void AlarmsScreenWidget::enablePauseModeConfiguration(PauseModeConfiguration& pauseMode)
{
    // A duration whose milliseconds pass the range of a timer is limited to the whole
    // seconds that fit, so that a pause always ends and its remaining time stays right.
    const qint64 longest = qint64(std::numeric_limits<int>::max() / 1000) * 1000;
    qint64 interval = qint64(pauseMode.m_duration) * 1000;
    if (interval > longest) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "pause duration " << pauseMode.m_duration
                                               << " s is too long, limited to " << longest / 1000 << " s";
        interval = longest;
    }
    m_pauseInterval = int(qMax<qint64>(interval, 0));
    // A running pause keeps its length; the new one holds from the next pause.
    if (!m_pauseTimer->isActive())
        m_pauseTimer->setInterval(m_pauseInterval);
    QColor color = getQColorByName(pauseMode.m_color);
    if (color.isValid())
        color.setAlpha(m_ui->treeView->m_pauseAlpha);
    m_ui->treeView->m_pauseColor = color;
    m_ui->pauseModeWidget->show();
}

void AlarmsScreenWidget::pauseAlarmScreen()
{
    m_ui->treeView->setPauseMode(true);
    if (m_proxyModel)
        m_proxyModel->setPauseMode(true);
    m_pauseTimer->start();
    updateLabelCounter();
    m_pauseLabelTimer->start(500);
    m_ui->treeView->viewport()->update();
}

void AlarmsScreenWidget::resumeAlarmScreen()
{
    m_ui->lblRunningState->setText(Constants::ALARMSCREENWIDGET_RUNNING_STATE);
    m_ui->treeView->setPauseMode(false);
    if (m_proxyModel)
        m_proxyModel->setPauseMode(false);
    m_pauseTimer->stop();
    m_pauseTimer->setInterval(m_pauseInterval);
    m_pauseLabelTimer->stop();
    m_ui->pauseButton->setPalette(m_ui->resumeButton->palette());
    m_ui->treeView->viewport()->update();
}

void AlarmsScreenWidget::updateLabelCounter()
{
    if (m_pauseTimer->isActive())
        m_ui->lblRunningState->setText(
            QString(Constants::ALARMSCREENWIDGET_PAUSED_STATE).arg(m_pauseTimer->remainingTime() / 1000));
    togglePauseButtonColor();
}

void AlarmsScreenWidget::togglePauseButtonColor()
{
    const QColor resumeColor = m_ui->resumeButton->palette().color(QPalette::Button);
    const QColor pauseColor = getQColorByName(m_pauseColorName);
    const bool showsPause = m_ui->pauseButton->palette().color(QPalette::Button) == pauseColor;
    m_ui->pauseButton->setPalette(solidPalette(QPalette(), QPalette::Button, showsPause ? resumeColor : pauseColor));
}

void AlarmsScreenWidget::debugPrintCounts() const
{
    if (m_proxyModel) {
        m_proxyModel->debugPrintCounts();
    } else {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "debugPrintCounts(): no proxym model in DRAVIK EWO";
    }
}

QColor AlarmsScreenWidget::getQColorByName(const QString& name)
{
    m_pauseColorName = name;
    if (name.isEmpty())
        return QColor();
    const QSharedPointer<ColorEngine> engine = ColorEngine::getInstance(this);
    const QSharedPointer<Color> color = engine ? engine->getColor(name) : QSharedPointer<Color>();
    if (!color)
        return QColor();
    const QColor current = color->getResolvedColor();
    // Asked for on every blink of the pause button: reported once.
    if (!current.isValid() && engine->shouldReportUnresolved(this, name)) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << QStringLiteral("Invalid color name '%1' for pause mode overlay color").arg(name);
    }
    return current;
}

// ---------------------------------------------------------------- rows, columns and acknowledgement

QList<QModelIndex> AlarmsScreenWidget::selectedTableRows() const
{
    QItemSelectionModel* selection = m_ui->treeView->selectionModel();
    return selection ? selection->selectedRows(0) : QList<QModelIndex>();
}

ColoredProxyModel* AlarmsScreenWidget::shownProxyModel() const
{
    return m_basicConfigError.isEmpty() ? m_proxyModel : nullptr;
}

bool AlarmsScreenWidget::proxyGroups() const
{
    return m_proxyModel && !m_proxyModel->getGroupingConfiguration().getGroupingRules().isEmpty();
}

void AlarmsScreenWidget::injectSourceData(QVariantMap alarmData, QModelIndex proxyIdx)
{
    // An alarm behind the reason of an unreadable configuration is not shown.
    if (!shownProxyModel())
        return;
    QVariantMap source;
    source.insert(QStringLiteral("row"), m_mouseProcessor.buildRowValue(proxyIdx));
    const QRect cell = m_ui->treeView->visualRect(proxyIdx);
    source.insert(QStringLiteral("screenX"), (cell.left() + cell.right()) / 2);
    source.insert(QStringLiteral("screenY"), (cell.top() + cell.bottom()) / 2);
    emit newAlarmRaised(QVariantList{source, alarmData});
}

QVariant AlarmsScreenWidget::getTableColumns() const
{
    QVariantList columns;
    if (!m_proxyModel)
        return columns;
    const QVector<QSharedPointer<AlarmsModelColumn>> definitions = m_proxyModel->getColumnsDefinition(false);
    for (const QSharedPointer<AlarmsModelColumn>& column : definitions) {
        if (!column || column->m_old)
            continue;
        QVariantMap description;
        description.insert(QStringLiteral("source"), int(column->m_source));
        description.insert(QStringLiteral("id"), column->m_id);
        description.insert(QStringLiteral("title"), column->m_title);
        description.insert(QStringLiteral("width"), column->m_width);
        description.insert(QStringLiteral("hideable"), column->m_hideable);
        description.insert(QStringLiteral("visibility"), Constants::getColumnVisibilityName(column->m_visibility));
        description.insert(QStringLiteral("visible"), m_proxyModel->isColumnVisible(*column));
        description.insert(QStringLiteral("old"), false);
        description.insert(QStringLiteral("missingInHistory"), !column->isAvailableForMode(Constants::ArchiveOracle));
        columns.append(description);
    }
    return columns;
}

QVariant AlarmsScreenWidget::getAllAlarmProperties() const
{
    QVariantList properties;
    if (!m_proxyModel)
        return properties;
    const QVector<AlarmProp> props = m_proxyModel->getAlarmProperties();
    for (const AlarmProp& prop : props) {
        QVariantMap description;
        description.insert(QStringLiteral("id"), prop.m_id);
        description.insert(QStringLiteral("alarmAttr"), prop.m_alertAttribute);
        // Identity values are those of the alarm's alert time (its element, time and index).
        description.insert(QStringLiteral("isAtime"), prop.m_isIdent);
        description.insert(QStringLiteral("missingInHistory"), !prop.isAvailableForMode(Constants::ArchiveOracle));
        properties.append(description);
    }
    return properties;
}

QVariantList AlarmsScreenWidget::getAllRowsData(int role)
{
    const ColoredProxyModel* shown = shownProxyModel();
    if (!shown)
        return QVariantList();
    const ModelRowSelection allRows;
    return shown->getAllRowsData(role, &allRows);
}

QVariantList AlarmsScreenWidget::getSelectedRowsData(int role)
{
    const ColoredProxyModel* shown = shownProxyModel();
    if (!shown)
        return QVariantList();
    ModelRowSelection selection;
    selection.init(selectedTableRows());
    return shown->getAllRowsData(role, &selection);
}

QVariantList AlarmsScreenWidget::getVisibleRowsData(int role)
{
    const ColoredProxyModel* shown = shownProxyModel();
    if (!shown)
        return QVariantList();
    const QList<QModelIndex> visibleRows = m_ui->treeView->getIndicesOfVisibleRows();
    if (visibleRows.isEmpty())
        return QVariantList();
    ModelRowSelection selection;
    selection.init(visibleRows);
    return shown->getAllRowsData(role, &selection);
}

QVariantList AlarmsScreenWidget::getForAcknowledgement(AlarmsProxyModel::SelectionForAck kind)
{
    QString error;
    return getForAcknowledgement(kind, error);
}

QVariantList AlarmsScreenWidget::getForAcknowledgement(AlarmsProxyModel::SelectionForAck kind, QString& error)
{
    const ColoredProxyModel* shown = shownProxyModel();
    if (!shown) {
        // Nothing the operator cannot see is acknowledged.
        error = m_basicConfigError;
        return QVariantList();
    }
    ModelRowSelection selection;
    if (kind == AlarmsProxyModel::Selected)
        selection.init(selectedTableRows());
    return shown->getForAcknowledgement(kind, &selection);
}

AlarmMap AlarmsScreenWidget::getAlarmMap() const
{
    // No alarm is shown behind the reason of an unreadable configuration, with or
    // without a proxy model; the reason is logged already.
    if (!m_basicConfigError.isEmpty())
        return AlarmMap();
    if (!m_proxyModel) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Request for all alarms withot proxyModel";
        return AlarmMap();
    }
    return m_proxyModel->getAlarmMap();
}

QModelIndex AlarmsScreenWidget::findAlarmRowIndex(const QVariantList& rows) const
{
    // No row is shown behind the reason of an unreadable configuration.
    if (!m_basicConfigError.isEmpty())
        return QModelIndex();
    if (!m_proxyModel) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "findAlarmRowIndex(): no proxy model";
        return QModelIndex();
    }
    if (rows.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "findAlarmRowIndex(): empty list of rows";
        return QModelIndex();
    }
    const auto childIndex = [this](int row, const QModelIndex& parent) {
        return m_proxyModel->hasIndex(row, 0, parent) ? m_proxyModel->index(row, 0, parent) : QModelIndex();
    };
    QModelIndex index = childIndex(rows.first().toInt(), QModelIndex());
    if (!index.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "findAlarmRowIndex(): invalid index for root of rows " << rowsListToString(rows);
        return QModelIndex();
    }
    for (int level = 1; level < rows.size(); ++level) {
        index = childIndex(rows.at(level).toInt(), index);
        if (!index.isValid())
            return QModelIndex();
    }
    if (!m_proxyModel->getAlarmAtRow(index)) {
        MSG_LOG(this, MsgLoggerEnums::Warning)
            << "findAlarmRowIndex(): no alarm found for valid index built from rows " << rowsListToString(rows);
        return QModelIndex();
    }
    return index;
}

QString AlarmsScreenWidget::rowsListToString(const QVariantList& rows) const
{
    QString text;
    for (const QVariant& row : rows)
        text = QStringLiteral("%1 %2").arg(text, row.toString());
    return text;
}

QString AlarmsScreenWidget::getTableRowAsString(const QVariantList& rows)
{
    const QModelIndex index = findAlarmRowIndex(rows);
    if (!index.isValid())
        return QString();
    const ExtendedTreeView* table = m_ui->treeView;
    const QModelIndex parent = index.parent();
    QString text;
    bool first = true;
    for (int column = 0; column < m_proxyModel->columnCount(parent); ++column) {
        if (table->isColumnHidden(column) || table->columnWidth(column) == 0)
            continue;
        if (!first)
            text += QLatin1Char('\t');
        first = false;
        text += m_proxyModel->index(index.row(), column, parent).data(Qt::DisplayRole).toString();
    }
    return text;
}

void AlarmsScreenWidget::scrollTo(const QVariantList& rows)
{
    if (!shownProxyModel())
        return;
    const QModelIndex index = m_mouseProcessor.buildRowIndex(m_proxyModel, rows);
    m_ui->treeView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void AlarmsScreenWidget::scrollToTop()
{
    if (m_proxyModel)
        m_ui->treeView->scrollToTop();
}

void AlarmsScreenWidget::toggleTableColumnVisibility(int column)
{
    if (!m_proxyModel)
        return;
    // While the proxy model groups, the grouping tree column comes first.
    const int index = proxyGroups() ? column + 1 : column;
    if (index < 0 || index >= m_proxyModel->columnCount())
        return;
    ExtendedTreeView* table = m_ui->treeView;
    const bool visible = table->isColumnHidden(index);
    table->setColumnHidden(index, !visible);
    m_proxyModel->modifyColumnVisibility(index, visible);
}

void AlarmsScreenWidget::showAllTableColumns()
{
    if (!m_proxyModel)
        return;
    ExtendedTreeView* table = m_ui->treeView;
    for (int index = m_proxyModel->columnCount() - 1; index >= 0; --index) {
        if (!table->isColumnHidden(index))
            continue;
        table->setColumnHidden(index, false);
        m_proxyModel->modifyColumnVisibility(index, true);
    }
}

void AlarmsScreenWidget::tableColumnResized(int logicalIndex, int oldSize, int newSize)
{
    Q_UNUSED(oldSize)
    if (m_proxyModel)
        m_proxyModel->modifyColumnWidth(logicalIndex, newSize);
}

void AlarmsScreenWidget::adjustTableViewColumns()
{
    if (!m_proxyModel)
        return;
    const QVector<QSharedPointer<AlarmsModelColumn>> columns = m_proxyModel->getColumnsDefinition(true);
    ExtendedTreeView* table = m_ui->treeView;
    for (int index = columns.size() - 1; index >= 0; --index) {
        const QSharedPointer<AlarmsModelColumn>& column = columns.at(index);
        if (!column)
            continue;
        const bool visible = m_proxyModel->isColumnVisible(*column);
        table->setColumnWidth(index, column->m_width);
        table->setColumnHidden(index, !visible);
        MSG_LOG(this, MsgLoggerEnums::Debug)
            << "set column " << index << " visibility: " << (visible ? 1 : 0) << ": " << column->m_title;
    }
}

void AlarmsScreenWidget::buttonAckClicked()
{
    QMenu menu(this);
    addMenuEntries(&menu, {{&EwoActions::AckSelected, QT_TR_NOOP("Ack. Selected Alarms"),
                            ":tovu/icons/acknowledgeSelected.svg"},
                           {&EwoActions::AckGone, QT_TR_NOOP("Ack. Gone Alarms"), ":tovu/icons/acknowledgeGone.svg"},
                           {&EwoActions::AckAll, QT_TR_NOOP("Ack. All alarms"), ":tovu/icons/acknowledgeAll.svg"}});
    execMenu(menu, m_ui->buttonAck);
}

void AlarmsScreenWidget::adjustAckPossibility() const
{
    // Alarms are acknowledged only where the table shows them: never behind the reason
    // of an unreadable configuration, and with the button only while they are live.
    const bool shown = m_basicConfigError.isEmpty();
    const bool live = !m_proxyModel || m_proxyModel->getSourceMode() == Constants::Online;
    setActionPossibility(EwoActions::AckMultiple, shown && live);
    for (const QString* action : {&EwoActions::AckSelected, &EwoActions::AckGone, &EwoActions::AckAll})
        setActionPossibility(*action, shown);
}

void AlarmsScreenWidget::enableAckBtn(bool enable)
{
    if (enable) {
        // The button shows the action's effective state, as every other control of it:
        // a disabled or impossible action keeps it disabled.
        registerActionControl(EwoActions::AckMultiple, m_ui->buttonAck);
        m_actionAccess->setControlState(m_ui->buttonAck, getActionState(EwoActions::AckMultiple));
    } else {
        unregisterActionControl(EwoActions::AckMultiple, m_ui->buttonAck);
        m_ui->buttonAck->setEnabled(false);
    }
}

QString AlarmsScreenWidget::exportToCsv(const QString& fileName, bool allRows, bool headers, bool withGrouping,
                                        const QStringList& columns)
{
    // Without a readable configuration the table shows nothing to export, with or
    // without a proxy model.
    if (!m_basicConfigError.isEmpty())
        return m_basicConfigError;
    if (!m_proxyModel)
        return tr("request to export to CSV without model");
    const int levels = m_proxyModel->getGroupingConfiguration().getGroupingRules().size();
    if (!m_exporterCsv.exportToCsv(m_ui->treeView, levels, fileName, allRows, headers, withGrouping, columns))
        return m_exporterCsv.getErrorText();
    return QString();
}

void AlarmsScreenWidget::exportToCsv()
{
    // Without a readable configuration the reason is shown instead of the options.
    QString result = m_basicConfigError;
    if (result.isEmpty()) {
        if (!m_proxyModel)
            return;
        if (!m_exportCsvOptions.getOptions(getSeparatorCSV(), proxyGroups()))
            return;
        setSeparatorCSV(m_exportCsvOptions.m_separator);
        result = exportToCsv(QString(), m_exportCsvOptions.m_allRows, m_exportCsvOptions.m_headers,
                             m_exportCsvOptions.m_withGrouping, QStringList());
    }
    if (isVisible() && !result.isEmpty())
        QMessageBox::warning(this, tr("Export to CSV"), result, QMessageBox::Ok);
}

QString AlarmsScreenWidget::addCustomButton(const QString& actionName, const QString& label, const QString& iconFile,
                                            const QString& toolTip)
{
    QString error;
    CustomButton* button = CustomButton::create(m_ui->buttonContainer, actionName, label, iconFile, toolTip, error);
    if (!button) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "failed to add custom button: " << error;
        return error;
    }
    QLayoutItem* first = m_ui->toolBarLayout->itemAt(0);
    if (first && first->widget()) {
        const int height = first->widget()->height();
        button->setMinimumHeight(height);
        button->setMaximumHeight(height);
    }
    m_ui->toolBarLayout->addWidget(button);
    registerActionControl(actionName, button);
    connect(button, &CustomButton::clicked, this, &AlarmsScreenWidget::customButtonClicked);
    return error;
}

void AlarmsScreenWidget::customButtonClicked()
{
    if (CustomButton* button = qobject_cast<CustomButton*>(sender())) {
        emit customButtonAction(button->getActionName(), button->mapToGlobal(button->rect().center()));
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Critical) << tr("customButtonClicked() from unknown button");
}

// ---------------------------------------------------------------- filter statistics view

void AlarmsScreenWidget::setShowFilterView(UserSettings::FilterViewLocation location)
{
    if (location == UserSettings::None) {
        if (m_filterClickTimer)
            m_filterClickTimer->stop();
        delete m_filterStatsView;
        m_filterStatsView = nullptr;
        m_filterViewLocation = UserSettings::None;
        return;
    }
    bool created = false;
    if (location >= UserSettings::Left && location <= UserSettings::Bottom) {
        if (!m_filterStatsView) {
            m_filterStatsView = new FilterStatisticsView(WildcardConfig(this), nullptr);
            created = true;
        }
        moveFilterStatsView(location);
    }
    m_filterViewLocation = location;
    if (!m_filterStatsView)
        return;
    FilterStatisticsView* view = m_filterStatsView;
    if (m_proxyModel)
        view->setSingleRowPerPair(m_proxyModel->isSingleRowPerPair());
    view->setOrientation(location == UserSettings::Left || location == UserSettings::Right ? Qt::Vertical
                                                                                           : Qt::Horizontal);
    if (created) {
        activateFilterView();
        connect(view, &FilterStatisticsView::statsContentChanged, this, &AlarmsScreenWidget::relayStatsContent);
        connect(view, &FilterStatisticsView::filterMouseClicked, this, &AlarmsScreenWidget::filterStatWidgetClicked);
    }
    view->show();
    view->compareWithCurrentFilter(getCurrentFilter());
    if (m_proxyModel)
        adjustFilterStatsForMode(m_proxyModel->getSourceMode());
}

void AlarmsScreenWidget::moveFilterStatsView(UserSettings::FilterViewLocation location)
{
    if (location == m_filterViewLocation || !m_filterStatsView)
        return;
    QBoxLayout* place = nullptr;
    QTabWidget::TabPosition tabs = QTabWidget::North;
    switch (location) {
    case UserSettings::Left:
        place = m_ui->filterViewPlaceHolderLeft;
        tabs = QTabWidget::West;
        break;
    case UserSettings::Right:
        place = m_ui->filterViewPlaceHolderRight;
        tabs = QTabWidget::East;
        break;
    case UserSettings::Top:
        place = m_ui->filterViewPlaceHolderTop;
        tabs = QTabWidget::North;
        break;
    case UserSettings::Bottom:
        place = m_ui->filterViewPlaceHolderBottom;
        tabs = QTabWidget::South;
        break;
    default:
        return;
    }
    place->addWidget(m_filterStatsView);
    m_filterStatsView->setOrientation(location == UserSettings::Left || location == UserSettings::Right
                                          ? Qt::Vertical
                                          : Qt::Horizontal);
    m_filterStatsView->setTabBarPosition(tabs);
}

void AlarmsScreenWidget::setFilterSetDps(const QStringList& dpNames)
{
    m_filterSetDps = dpNames;
    activateFilterView();
}

void AlarmsScreenWidget::activateFilterView()
{
    if (!m_filterStatsView)
        return;
    if (m_filterSetDps.isEmpty()) {
        m_filterStatsView->clearTabs();
        return;
    }
    if (!m_proxyModel)
        return;
    QString error;
    const QSharedPointer<AlarmsModel> counted =
        shownProxyModel() ? m_proxyModel->getAlarmsModel() : QSharedPointer<AlarmsModel>();
    if (!m_filterStatsView->addConnections(m_filterSetDps, counted, error)) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "error connecting for FilterStatisticsView: " << error;
    }
    m_filterStatsView->setSingleRowPerPair(m_proxyModel->isSingleRowPerPair());
    adjustFilterStatsForMode(m_proxyModel->getSourceMode());
}

void AlarmsScreenWidget::adjustFilterStatsForMode(Constants::SourceMode mode)
{
    if (!m_filterStatsView)
        return;
    // The tiles count live alarms the table can show: none behind the reason of an
    // unreadable configuration.
    if (mode == Constants::Online && m_basicConfigError.isEmpty()) {
        bindFilterStatsToShownSystems();
        m_filterStatsView->setModel(m_proxyModel ? m_proxyModel->getAlarmsModel() : QSharedPointer<AlarmsModel>());
        m_filterStatsView->show();
    } else {
        m_filterStatsView->setModel(QSharedPointer<AlarmsModel>());
        m_filterStatsView->hide();
    }
}

void AlarmsScreenWidget::bindFilterStatsToShownSystems()
{
    if (m_filterStatsView)
        m_filterStatsView->setMirror(m_proxyModel);
}

QVariantMap AlarmsScreenWidget::getFilterStatistics(const QString& filterId) const
{
    if (!m_basicConfigError.isEmpty())
        return QVariantMap{{QStringLiteral("error"), m_basicConfigError}};
    if (m_filterStatsView && !m_filterStatsView->isHidden())
        return m_filterStatsView->getFilterStatistics(filterId);
    return QVariantMap{{QStringLiteral("error"), QStringLiteral("no filter statistics view in EWO")}};
}

QStringList AlarmsScreenWidget::getFilterStatisticsIds() const
{
    if (m_filterStatsView && !m_filterStatsView->isHidden())
        return m_filterStatsView->getAllIds();
    return QStringList();
}

void AlarmsScreenWidget::filterStatWidgetClicked(FilterStatisticsWidget* source, int buttonNumber)
{
    m_selectedFilterWidget = source;
    QVariantList args;
    m_mouseProcessor.buildFilterViewArg(args, source, buttonNumber);
    if (buttonNumber == Qt::LeftButton && source && source->getItemFilterTimeout() >= 1)
        m_filterClickTimer->start(source->getItemFilterTimeout() * 1000);
    emit filterViewMouseEvent(args);
}

bool AlarmsScreenWidget::toggleSelectedFilterViewFilter(QString& error)
{
    if (!m_selectedFilterWidget) {
        error = QStringLiteral("No filter view is currently selected.");
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
        return false;
    }
    const SourceAndFilter tileFilter = m_selectedFilterWidget->getFilter();
    if (tileFilter.isFilterEqual(getCurrentFilter())) {
        if (m_sourceAndFiltersUi && !applyFilters(m_sourceAndFiltersUi->getDefaultFilter(), error)) {
            MSG_LOG(this, MsgLoggerEnums::Warning) << "Error applying default filter: " << error;
        }
        m_selectedFilterWidget = nullptr;
        return true;
    }
    const QString tileText = m_selectedFilterWidget->text();
    if (!applyFilters(tileFilter, error)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Error applying filter of widget " << tileText << ": " << error;
        return false;
    }
    if (m_filterStatsView)
        m_filterStatsView->compareWithCurrentFilter(getCurrentFilter());
    return true;
}
