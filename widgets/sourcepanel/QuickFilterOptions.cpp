/*
 * Turns the popup's check boxes and radio buttons into signals and sets them from a filter. The
 * check boxes pass their state straight on, while the three radio buttons share modeToggled, which
 * reads the chosen mode from the buttons and uses m_mode to report it once.
 */
#include "QuickFilterOptions.h"

#include "ui_QuickFilterOptions.h"

QuickFilterOptions::QuickFilterOptions(const MsgLoggingProducer* producer, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , MsgLoggingProducer(producer)
    , m_ui(new Ui_QuickFilterOptions)
{
    m_ui->setupUi(this);
    connect(m_ui->checkBoxMatchCase, &QCheckBox::stateChanged, this, &QuickFilterOptions::matchCaseChanged);
    connect(m_ui->checkBoxMatchFullColumn, &QCheckBox::stateChanged, this,
            &QuickFilterOptions::matchFullColumnChanged);
    connect(m_ui->radioButtonWildCard, &QRadioButton::toggled, this, &QuickFilterOptions::modeToggled);
    connect(m_ui->radioButtonRegExp, &QRadioButton::toggled, this, &QuickFilterOptions::modeToggled);
    connect(m_ui->radioButtonString, &QRadioButton::toggled, this, &QuickFilterOptions::modeToggled);
}

QuickFilterOptions::~QuickFilterOptions()
{
    delete m_ui;
}

void QuickFilterOptions::setFilterOptions(const QuickCellFilter& filter)
{
    // The box sends stateChanged only when its state differs, so showing the same flags again is
    // silent.
    m_ui->checkBoxMatchCase->setChecked(filter.isMatchCase());
    m_ui->checkBoxMatchFullColumn->setChecked(filter.isMatchFullColumn());
    // Stored first, so that the toggles below do not report the mode as new.
    m_mode = filter.getMode();
    switch (filter.getMode())
    {
    case QuickCellFilter::WildCard:
        m_ui->radioButtonWildCard->setChecked(true);
        break;
    case QuickCellFilter::RegExp:
        m_ui->radioButtonRegExp->setChecked(true);
        break;
    case QuickCellFilter::String:
        m_ui->radioButtonString->setChecked(true);
        break;
    }
}

void QuickFilterOptions::modeToggled(bool /*buttonChecked*/)
{
    int mode = QuickCellFilter::WildCard;
    if (m_ui->radioButtonRegExp->isChecked())
        mode = QuickCellFilter::RegExp;
    else if (m_ui->radioButtonString->isChecked())
        mode = QuickCellFilter::String;
    // When one radio button takes over from another, both send toggled. Going from WildCard to
    // RegExp, the first call stores and reports RegExp; the second finds the same mode and stops
    // here.
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}
