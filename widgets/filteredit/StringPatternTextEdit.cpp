/*
 * Keeps a text document, the filter it inherits and a completer working together. The inherited
 * filter does not follow the typing: setFilter writes both it and the document, and getFilter
 * brings it up to date from the document before copying it. For completion, keyPressEvent lets the
 * text change first, then decides from the key and the word under the cursor whether the popup
 * opens or hides. A chosen entry arrives in insertCompletion, which adds the characters still
 * missing from the word.
 */
#include "StringPatternTextEdit.h"

#include "CompletionPopup.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

StringPatternTextEdit::StringPatternTextEdit(const WildcardConfig& wildcards, const QString& valueId,
                                             Constants::ValueSource source, QWidget* parent)
    : QTextEdit(parent), ValueFilterStringPattern(wildcards, valueId, source, false), m_completer(nullptr),
      m_highlighter(new StringPatternHighlighter(document()))
{
    if (wildcards.isAlwaysShowNonEmpty()) {
        document()->setPlainText(QString(wildcards.getMatchZeroOrMoreChars()));
        // Connected after the first text is set, and tied to the document in use now; one
        // installed later is not watched.
        connect(document(), &QTextDocument::contentsChanged, this, &StringPatternTextEdit::keepDocumentNonEmpty);
    }
}

StringPatternTextEdit::~StringPatternTextEdit()
{
    if (m_completer)
        m_completer->deleteLater();
}

bool StringPatternTextEdit::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString&)
{
    const ValueFilterStringPattern* pattern = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    // The cast gives null for a null filter as well as for another kind, so this one test covers
    // both.
    if (!pattern)
        return false;
    const QString text = pattern->getFilterText();
    setPlainText(text);
    ValueFilterStringPattern::setMatchCase(matchCase);
    setFilterText(text);
    return true;
}

QSharedPointer<ValueFilter> StringPatternTextEdit::getFilter(bool matchCase)
{
    ValueFilterStringPattern::setMatchCase(matchCase);
    setFilterText(toPlainText());
    if (ValueFilterStringPattern::isEmpty())
        return QSharedPointer<ValueFilter>();
    // Copies just the filter part of this object, so the caller gets a filter separate from the
    // widget.
    return QSharedPointer<ValueFilter>(new ValueFilterStringPattern(*this));
}

void StringPatternTextEdit::setCompletionStrings(const QStringList& strings)
{
    // setCompleterMatchCase passes m_completionStrings itself; the lists are then equal, and what
    // remains is to sort again and build a new completer.
    if (strings != m_completionStrings)
        m_completionStrings = strings;
    const bool matchCase = isMatchCase();
    m_completionStrings.sort(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCompleter* completer = new QCompleter(this);
    completer->setModel(new QStringListModel(m_completionStrings, completer));
    completer->setModelSorting(matchCase ? QCompleter::CaseSensitivelySortedModel
                                         : QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    completer->setWrapAround(false);
    setCompleter(completer);
}

void StringPatternTextEdit::setCompleter(QCompleter* completer)
{
    // Without this return, setting the current completer again would schedule it for deletion
    // while it stays in use.
    if (completer == m_completer)
        return;
    if (m_completer) {
        // The old completer lives on until the event loop deletes it, so it is disconnected now to
        // keep a late activation from reaching insertCompletion.
        m_completer->disconnect(this);
        m_completer->deleteLater();
    }
    m_completer = completer;
    if (!m_completer)
        return;
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(isMatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    connect(m_completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &StringPatternTextEdit::insertCompletion);
}

QCompleter* StringPatternTextEdit::getCompleter()
{
    return m_completer;
}

void StringPatternTextEdit::setCompleterMatchCase(bool matchCase)
{
    ValueFilterStringPattern::setMatchCase(matchCase);
    if (m_completer)
        setCompletionStrings(m_completionStrings);
}

QString StringPatternTextEdit::textUnderCursor() const
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    return cursor.selectedText();
}

void StringPatternTextEdit::insertCompletion(const QString& completion)
{
    if (!m_completer || m_completer->widget() != this)
        return;
    // With the prefix "al" and the completion "alarm", extra is 5 - 2 = 3 and "arm" is appended.
    // The typed characters stay as they are, so "AL" becomes "ALarm". The lower bound of 0 matters
    // because right() returns the whole string for a negative count.
    const int extra = completion.length() - m_completer->completionPrefix().length();
    QTextCursor cursor = textCursor();
    // One step left puts the cursor inside the word just typed, so that EndOfWord finds the end of
    // that word.
    cursor.movePosition(QTextCursor::Left);
    cursor.movePosition(QTextCursor::EndOfWord);
    cursor.insertText(completion.right(qMax(0, extra)));
    setTextCursor(cursor);
}

void StringPatternTextEdit::keepDocumentNonEmpty()
{
    // setPlainText emits contentsChanged and so calls this slot again; the nested call finds the
    // wildcard in the document and stops.
    if (document()->isEmpty())
        document()->setPlainText(QString(getWildcardConfig().getMatchZeroOrMoreChars()));
}

void StringPatternTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The popup handles these.
            event->ignore();
            return;
        default:
            break;
        }
    }
    const bool isShortcut = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_E;
    // Ctrl+E asks for completion and is kept from the text while a completer is set; without one
    // it is an ordinary key.
    if (!m_completer || !isShortcut)
        QTextEdit::keyPressEvent(event);
    if (!m_completer)
        return;
    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Pressing Ctrl or Shift alone produces no text and leaves the popup as it is.
    if (ctrlOrShift && event->text().isEmpty())
        return;
    static const QString endOfWord = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");
    const bool hasModifier = event->modifiers() != Qt::NoModifier && !ctrlOrShift;
    const QString prefix = textUnderCursor();
    // The popup hides when the key produced no text, there is no word under the cursor, another
    // modifier such as Alt is held, or the typed character ends a word. Typing ";" therefore
    // closes it. Ctrl+E bypasses these tests and opens it even for an empty prefix.
    if (!isShortcut && (hasModifier || event->text().isEmpty() || prefix.isEmpty() ||
                        endOfWord.contains(event->text().right(1)))) {
        m_completer->popup()->hide();
        return;
    }
    CompletionPopup::open(m_completer, prefix, cursorRect());
}

void StringPatternTextEdit::focusInEvent(QFocusEvent* event)
{
    // A completer serves one widget at a time, so the editor claims it on gaining the focus;
    // insertCompletion ignores activations while it belongs to another widget.
    if (m_completer)
        m_completer->setWidget(this);
    QTextEdit::focusInEvent(event);
    emit gotFocus();
}

void StringPatternTextEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // Emitted whatever the reason for the loss, a popup included, unlike in SingleLineTextEdit.
    emit lostFocus();
}
