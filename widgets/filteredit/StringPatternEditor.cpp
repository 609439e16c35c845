/*
 * Joins the filter interface of WFilter to a SingleLineTextEdit whose text is the state that
 * getFilter reads and setFilter writes. Changes are reported at two speeds: filterChanged follows
 * each change of the text, while filterTextChanged carries the property and its text once the
 * focus leaves. SingleFilterTab uses the latter to request completions that depend on this
 * property.
 */
#include "StringPatternEditor.h"

#include "SingleLineTextEdit.h"
#include "ValueFilterStringPattern.h"

#include <QVBoxLayout>

StringPatternEditor::StringPatternEditor(const WildcardConfig& wildcards, const QString& valueId,
                                         Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, valueId, source, parent)
{
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new SingleLineTextEdit(wildcards, this);
    m_edit->setObjectName(QStringLiteral("text_%1").arg(valueId));
    layout->addWidget(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(m_edit, &SingleLineTextEdit::lostFocus, this, &StringPatternEditor::filterDocChanged);
    connect(m_edit, &QTextEdit::textChanged, this, &WFilter::filterChanged);
}

StringPatternEditor::~StringPatternEditor() = default;

QSharedPointer<ValueFilter> StringPatternEditor::getFilter(bool matchCase)
{
    setMatchCase(matchCase);
    QSharedPointer<ValueFilterStringPattern> filter(
        new ValueFilterStringPattern(getWildcards(), getColumnId(), getSource(), matchCase));
    filter->setFilterText(m_edit->toPlainText());
    // Null stands for "no rule", and SingleFilterTab::getFilterSet leaves such an editor out of
    // its set.
    if (filter->isEmpty())
        return QSharedPointer<ValueFilter>();
    return filter;
}

bool StringPatternEditor::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& errorText)
{
    if (!filter || !isPropertyMatch(filter, errorText))
        return false;
    const ValueFilterStringPattern* pattern = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    // Another kind of filter is refused without a reason being written here, which lets
    // SingleFilterTab::displayRuleSet go on to the next matching editor.
    if (!pattern)
        return false;
    m_edit->setText(pattern->getFilterText());
    setMatchCase(matchCase);
    return true;
}

void StringPatternEditor::setMatchCase(bool matchCase)
{
    // Setting the flag sorts the completion strings again and replaces their model, so an
    // unchanged value is skipped.
    if (matchCase != m_edit->isMatchCase())
        m_edit->setMatchCase(matchCase);
}

void StringPatternEditor::setCompletionStrings(const QStringList& strings)
{
    m_edit->setCompletionStrings(strings);
}

QSize StringPatternEditor::sizeHint() const
{
    return m_edit->sizeHint();
}

QSize StringPatternEditor::minimumSizeHint() const
{
    return m_edit->minimumSizeHint();
}

void StringPatternEditor::filterDocChanged()
{
    emit filterTextChanged(getColumnId(), m_edit->toPlainText());
}
