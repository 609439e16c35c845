/*
 * Turns the text of a line edit into number rules by feeding it to the numbers filter that the
 * editor itself inherits. Typing arrives through parseInput and a given filter through setFilter;
 * both end in parseFilterString, which parses, refreshes the tooltip and then signals the change.
 */
#include "WEditFilterRuleNumbers.h"

#include "ui_WEditFilterRuleNumbers.h"

#include <QCoreApplication>
#include <QToolTip>

// Only marked for translation here, because static data is built before a translator can be
// installed; tr() looks it up at each use.
const QString WEditFilterRuleNumbers::toolTipBlank =
    QString::fromLatin1(QT_TRANSLATE_NOOP("WEditFilterRuleNumbers", "No rules set"));

// The groups are negation, comparison, first number and optional range end. "!>5" gives "!", ">"
// and "5"; "-5--2" gives -5 and -2, as the first minus after a number is the range separator.
const QRegularExpression WEditFilterRuleNumbers::re(QStringLiteral("^(!)?([><])?(-?[\\d\\.]+)(?:-(-?[\\d\\.]+))?$"));

WEditFilterRuleNumbers::WEditFilterRuleNumbers(const WildcardConfig& wildcards, const QString& columnId,
                                               Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent), ValueFilterNumbers(wildcards, columnId, source, false),
      m_ui(new Ui::WEditFilterRuleNumbers)
{
    m_ui->setupUi(this);
    connect(m_ui->txtInput, &QLineEdit::textEdited, this, &WEditFilterRuleNumbers::parseInput);
    m_ui->txtInput->setToolTip(tr(qPrintable(toolTipBlank)));
    if (wildcards.isAlwaysShowNonEmpty())
        m_ui->txtInput->setPlaceholderText(QString(wildcards.getMatchZeroOrMoreChars()));
}

WEditFilterRuleNumbers::~WEditFilterRuleNumbers()
{
    delete m_ui;
}

void WEditFilterRuleNumbers::parseInput(const QString& text)
{
    parseFilterString(text, true);
}

void WEditFilterRuleNumbers::parseFilterString(const QString& text, bool showToolTip)
{
    // Parsing comes first, since setFeedback reads the resulting rules and errors and listeners of
    // filterChanged may fetch the filter.
    setFilterText(text);
    setFeedback(showToolTip);
    emit filterChanged();
}

void WEditFilterRuleNumbers::setFeedback(bool showToolTip)
{
    const QStringList& rules = getRuleDescriptions();
    const QStringList& errors = getErrors();
    const QString indent = QStringLiteral("\n  ");
    QString text;
    if (rules.isEmpty() && errors.isEmpty()) {
        text = tr(qPrintable(toolTipBlank));
    } else {
        if (!rules.isEmpty())
            text += tr("Filtering rules:") + indent + rules.join(indent);
        if (!errors.isEmpty()) {
            if (!text.isEmpty())
                text += QStringLiteral("\n\n");
            text += tr("Warning! Failed to parse:") + indent + errors.join(indent);
        }
    }
    m_ui->txtInput->setToolTip(text);
    if (showToolTip)
        QToolTip::showText(m_ui->txtInput->mapToGlobal(QPoint(0, 6)), text, m_ui->txtInput);
}

QSharedPointer<ValueFilter> WEditFilterRuleNumbers::getFilter(bool)
{
    if (ValueFilterNumbers::isEmpty())
        return QSharedPointer<ValueFilter>();
    // Copies just the ValueFilterNumbers part of this object, so later typing does not alter a
    // filter already handed out.
    return QSharedPointer<ValueFilter>(new ValueFilterNumbers(*this));
}

bool WEditFilterRuleNumbers::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    if (!filter || !isPropertyMatch(filter, error))
        return false;
    const ValueFilterNumbers* numbers = dynamic_cast<const ValueFilterNumbers*>(filter.data());
    if (!numbers)
        return false;
    // A programmatic change: textEdited does not fire, so the text is parsed here once.
    m_ui->txtInput->setText(numbers->getFilterText());
    // Parses what the field holds after setText, so that the rules match the text on display.
    parseFilterString(m_ui->txtInput->text(), false);
    return true;
}

void WEditFilterRuleNumbers::setMatchCase(bool)
{
}
