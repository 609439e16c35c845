/*
 * Connects the popup's widgets to a SystemSelectionModel, which holds both the selection and the
 * filter. Typed text goes to the model's setFilter, whose match count comes back to the label and
 * decides whether the two selection buttons can be pressed. Those buttons act on the filter last
 * set, and the model answers a change with selectionChanged, which updates the counter label and
 * is passed on as the popup's own signal.
 */
#include "SystemSelectionTable.h"

#include "IconCache.h"
#include "SystemSelectionModel.h"
#include "ui_SystemSelectionTable.h"

#include <QStyle>

SystemSelectionTable::SystemSelectionTable(const MsgLoggingProducer* producer, QWidget* parent)
    : PopupFrame(parent)
    , MsgLoggingProducer(producer)
    , m_ui(new Ui_SystemSelectionTable)
    , m_model(nullptr)
{
    m_ui->setupUi(this);
    m_ui->buttonSelectAll->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogApplyButton));
    m_ui->buttonUnselectAll->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogCancelButton));
    m_ui->buttonClose->setIcon(IconCache::standardIcon(style(), QStyle::SP_DialogCloseButton));
    connect(m_ui->buttonSelectAll, &QToolButton::clicked, this, &SystemSelectionTable::buttonClicked);
    connect(m_ui->buttonUnselectAll, &QToolButton::clicked, this, &SystemSelectionTable::buttonClicked);
    connect(m_ui->buttonClose, &QToolButton::clicked, this, &SystemSelectionTable::hide);

    m_model = new SystemSelectionModel(this, 4);
    m_ui->tableView->setModel(m_model);
    connect(m_model, &SystemSelectionModel::selectionChanged, this, &SystemSelectionTable::sysSelectionChanged);
    // textEdited fires only for typing by the user; a setText from code does not reach the model
    // and needs its own call of filterTextChanged.
    connect(m_ui->lineEditFilter, &QLineEdit::textEdited, this, &SystemSelectionTable::filterTextChanged);

    // No signal has arrived yet, so the counters, the filter and the buttons are brought in line
    // by hand once.
    sysSelectionChanged(m_model->getSelectedSystems().size(), m_model->getTotalCount());
    filterTextChanged(m_ui->lineEditFilter->text());
}

SystemSelectionTable::~SystemSelectionTable()
{
    delete m_ui;
}

QString SystemSelectionTable::setSelectedSystems(const QStringList& names)
{
    return m_model->setSelectedSystems(names);
}

void SystemSelectionTable::setInitial(const QStringList& names)
{
    m_model->setInitial(names);
}

int SystemSelectionTable::getTotalSystemCount() const
{
    return m_model->getTotalCount();
}

QStringList SystemSelectionTable::getSelectedSystems() const
{
    return m_model->getSelectedSystems();
}

void SystemSelectionTable::filterTextChanged(const QString& text)
{
    const int matching = m_model->setFilter(text);
    m_ui->labelMatchCount->setText(tr("Matching %1").arg(matching));
    // An empty filter also counts 0 matches, so both buttons stay disabled until a pattern matches
    // at least one system.
    m_ui->buttonSelectAll->setEnabled(matching >= 1);
    m_ui->buttonUnselectAll->setEnabled(matching >= 1);
}

void SystemSelectionTable::buttonClicked()
{
    // Both buttons share this slot and are told apart by the sender, which is null when the slot
    // is called directly instead of through a signal.
    const QObject* source = sender();
    if (source == nullptr)
        return;
    if (source == m_ui->buttonSelectAll)
        m_model->setSelection(true);
    else if (source == m_ui->buttonUnselectAll)
        m_model->setSelection(false);
}

void SystemSelectionTable::sysSelectionChanged(int nSelected, int nTotal)
{
    m_ui->labelCounts->setText(tr("Selected %1/%2").arg(nSelected).arg(nTotal));
    emit selectionChanged(nSelected, nTotal);
}
