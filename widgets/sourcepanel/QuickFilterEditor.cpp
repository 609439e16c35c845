#include "QuickFilterEditor.h"

#include "IconCache.h"
#include "QuickFilterOptions.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QToolTip>

namespace
{
// Background of a valid pattern that the table does not apply yet.
const QColor modifiedColor(255, 255, 192);
} // namespace

QuickFilterEditor::QuickFilterEditor(QWidget* parent)
    : QLineEdit(parent)
    , MsgLoggingProducer()
    , m_currentFilter(this)
    , m_appliedFilter(this)
    , m_options(nullptr)
    , m_invalidColor(255, 160, 160)
{
    // Clearing the field counts as finishing the edit; queued, so that the
    // text is already empty when the edit is reported.
    setClearButtonEnabled(true);
    const QList<QAction*> lineEditActions = findChildren<QAction*>();
    for (QAction* action : lineEditActions)
        connect(action, &QAction::triggered, this, &QLineEdit::editingFinished, Qt::QueuedConnection);

    QAction* optionsAction =
        addAction(IconCache::fileIcon(QStringLiteral(":tovu/icons/settingsEdit.svg")), QLineEdit::LeadingPosition);
    optionsAction->setToolTip(tr("Edit options"));
    connect(optionsAction, &QAction::triggered, this, &QuickFilterEditor::openSetup);

    connect(this, &QLineEdit::textChanged, this, &QuickFilterEditor::newText);
    connect(this, &QLineEdit::editingFinished, this, &QuickFilterEditor::textEditingFinished);

    // The popup is a child of the field (a popup window nonetheless), so it goes with it.
    m_options = new QuickFilterOptions(this, this);
    m_options->setFrameStyle(QFrame::Box | QFrame::Raised);
    m_options->setFilterOptions(m_currentFilter);
    connect(m_options, &QuickFilterOptions::matchCaseChanged, this, &QuickFilterEditor::matchCaseChanged);
    connect(m_options, &QuickFilterOptions::matchFullColumnChanged, this, &QuickFilterEditor::matchFullColumnChanged);
    connect(m_options, &QuickFilterOptions::modeChanged, this, &QuickFilterEditor::modeChanged);
}

QuickFilterEditor::~QuickFilterEditor() = default;

void QuickFilterEditor::setWildcardConfig(const WildcardConfig& config)
{
    if (config.isAlwaysShowNonEmpty())
        setPlaceholderText(QString(config.getMatchZeroOrMoreChars()));
    m_currentFilter.setWildCardConfig(config);
    m_currentFilter.prepare();
    m_appliedFilter.setWildCardConfig(config);
    m_appliedFilter.prepare();
    setLogBuffer(config.getLogBuffer());
}

void QuickFilterEditor::setAppliedFilter(const QuickCellFilter& filter)
{
    m_appliedFilter = filter;
    m_currentFilter = filter;
    setText(filter.getString());
    compareFilters();
}

void QuickFilterEditor::clear()
{
    setText(QString());
    validateString(text());
    m_appliedFilter = m_currentFilter;
    compareFilters();
}

bool QuickFilterEditor::validateString(const QString& text)
{
    m_currentFilter.setString(text);
    if (!m_currentFilter.isValid())
    {
        // Showing the tip can move the focus away (a new window), which finishes the
        // edit and validates again; the tip is not shown again from inside.
        if (!m_showingTip)
        {
            m_showingTip = true;
            m_invalidPatternTip = tr("Incorrect pattern: ") + text;
            QToolTip::showText(mapToGlobal(QPoint(0, 8)), m_invalidPatternTip, this);
            m_showingTip = false;
        }
        setBackground(m_invalidColor);
        return false;
    }
    hideInvalidPatternTip();
    setPalette(QApplication::palette());
    return true;
}

void QuickFilterEditor::hideInvalidPatternTip()
{
    if (m_invalidPatternTip.isEmpty())
        return;
    // Only the tip about the pattern goes; a tip that has replaced it stays.
    if (QToolTip::isVisible() && QToolTip::text() == m_invalidPatternTip)
        QToolTip::hideText();
    m_invalidPatternTip.clear();
}

void QuickFilterEditor::compareFilters()
{
    if (!validateString(text()))
        return;
    if (m_currentFilter == m_appliedFilter)
        setPalette(QApplication::palette());
    else
        setBackground(modifiedColor);
}

void QuickFilterEditor::newText(const QString& text)
{
    if (validateString(text))
        compareFilters();
}

void QuickFilterEditor::openSetup()
{
    if (m_options->isVisible())
    {
        m_options->hide();
        return;
    }
    m_options->move(mapToGlobal(QPoint(0, height() - 1)));
    m_options->show();
}

void QuickFilterEditor::matchCaseChanged(int checkState)
{
    m_currentFilter.setMatchCase(checkState == Qt::Checked);
    // The flag decides how the pattern is compiled: compile it again.
    m_currentFilter.prepare();
    compareFilters();
}

void QuickFilterEditor::matchFullColumnChanged(int checkState)
{
    m_currentFilter.setMatchFullColumn(checkState == Qt::Checked);
    compareFilters();
}

void QuickFilterEditor::modeChanged(int mode)
{
    m_currentFilter.setMode(static_cast<QuickCellFilter::Mode>(mode));
    compareFilters();
}

void QuickFilterEditor::textEditingFinished()
{
    if (validateString(text()))
        emit filterModified(m_currentFilter);
}

void QuickFilterEditor::setBackground(const QColor& color)
{
    QPalette colored = palette();
    colored.setBrush(backgroundRole(), QBrush(color, Qt::SolidPattern));
    setPalette(colored);
}
