/*
 * Restricts a QTextEdit to one line and completes the part between two separators. Cursor moves,
 * key presses and gaining the focus all lead to displayCompleter, which opens the popup with the
 * current part as prefix. A chosen entry comes back through insertCompletion, which replaces that
 * same part. The completer exists only while there are strings to offer, so code using it checks
 * the pointer first. The sort order of its model and its case sensitivity have to change together,
 * which is why setMatchCase goes back through setCompletionStrings.
 */
#include "SingleLineTextEdit.h"

#include "CompletionPopup.h"
#include "MsgLoggingMessage.h"
#include "StringPatternHighlighter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QStringListModel>
#include <QTextBlock>

SingleLineTextEdit::SingleLineTextEdit(const WildcardConfig& wildcards, QWidget* parent)
    : QTextEdit(parent), MsgLoggingProducer(&wildcards), m_separator(QStringLiteral(";")), m_completer(nullptr),
      m_matchCase(false), m_settingText(false)
{
    // The document owns the highlighter, so no pointer is kept.
    new StringPatternHighlighter(document());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);
    setAutoFormatting(QTextEdit::AutoNone);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Capping the height at the minimum hint is what keeps the editor one line high; changeEvent
    // repeats it when the font or style changes.
    setMaximumHeight(minimumSizeHint().height());
    if (wildcards.isAlwaysShowNonEmpty())
        setPlaceholderText(QString(wildcards.getMatchZeroOrMoreChars()));
    connect(this, &QTextEdit::cursorPositionChanged, this, &SingleLineTextEdit::cursorMoved);
}

SingleLineTextEdit::~SingleLineTextEdit()
{
    if (m_completer)
        m_completer->deleteLater();
}

void SingleLineTextEdit::setText(const QString& text)
{
    // Replacing the text can move the cursor, and cursorMoved would then open the popup although
    // nobody is typing. textChanged is still emitted, so listeners learn of the new text.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

QSize SingleLineTextEdit::sizeHint() const
{
    // A style sheet may set the font, so the widget is polished before its font is measured.
    ensurePolished();
    const QFontMetrics fm(font());
    const int margins = static_cast<int>(document()->documentMargin() * 2);
    const int frame = frameWidth();
    return QSize(17 * fm.horizontalAdvance(QLatin1Char('x')) + margins + frame,
                 qMax(fm.height(), 14) + margins + frame);
}

QSize SingleLineTextEdit::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const int margins = static_cast<int>(document()->documentMargin() * 2);
    const int frame = frameWidth();
    return QSize(margins + fm.maxWidth() + frame, qMax(margins, fm.leading()) + fm.height() + frame);
}

QSize SingleLineTextEdit::viewportSizeHint() const
{
    return sizeHint();
}

void SingleLineTextEdit::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        setMaximumHeight(minimumSizeHint().height());
        updateGeometry();
    }
}

// In "ab;cd;ef" with the cursor at 4, the search to the left from 3 finds the separator at 2 and
// the search to the right finds the one at 5, so 3 to 5, "cd", is selected. Without a separator on
// the left, start is -1 and the part begins at 0; without one on the right it runs to the end of
// the text.
QTextCursor SingleLineTextEdit::getPartSelection() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const int position = cursor.positionInBlock();
    // At position 0 the search is skipped, because lastIndexOf takes a start of -1 as the last
    // character and would find a separator to the right of the cursor.
    const int start = position < 1 ? -1 : text.lastIndexOf(m_separator, position - 1, Qt::CaseSensitive);
    int end = text.indexOf(m_separator, position, Qt::CaseSensitive);
    if (end < 0)
        end = text.length();
    // A cursor of its own leaves the visible cursor and selection alone until a caller passes it
    // to setTextCursor.
    QTextCursor part(document());
    part.setPosition(block.position() + start + 1);
    part.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    return part;
}

QString SingleLineTextEdit::getTextUnderCursor() const
{
    return getPartSelection().selectedText();
}

void SingleLineTextEdit::setCompletionStrings(const QStringList& strings)
{
    if (strings.isEmpty()) {
        if (m_completer) {
            m_completer->deleteLater();
            m_completer = nullptr;
        }
        return;
    }
    if (!m_completer) {
        m_completer = new QCompleter(this);
        m_completer->setWidget(this);
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
        m_completer->setWrapAround(false);
        connect(m_completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                &SingleLineTextEdit::insertCompletion);
    }
    const Qt::CaseSensitivity sensitivity = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList sorted = strings;
    // The model sorting set below lets the completer rely on this order when it searches, so both
    // must use the same case sensitivity.
    sorted.sort(sensitivity);
    // The completer deletes the model it owned before.
    m_completer->setModel(new QStringListModel(sorted, m_completer));
    m_completer->setModelSorting(m_matchCase ? QCompleter::CaseSensitivelySortedModel
                                             : QCompleter::CaseInsensitivelySortedModel);
    m_completer->setCaseSensitivity(sensitivity);
}

void SingleLineTextEdit::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    // Without a completer just the flag is stored, and the next setCompletionStrings picks it up.
    // stringList() returns the list by value, so it outlives the old model that is deleted on the
    // way.
    const QStringListModel* model = m_completer ? qobject_cast<QStringListModel*>(m_completer->model()) : nullptr;
    if (model)
        setCompletionStrings(model->stringList());
}

void SingleLineTextEdit::hidePopup()
{
    if (m_completer)
        m_completer->popup()->hide();
}

void SingleLineTextEdit::displayCompleter()
{
    if (!m_completer)
        return;
    const QString part = getTextUnderCursor();
    MSG_LOG(this, MsgLoggerEnums::Debug) << "part under cursor: " << part;
    CompletionPopup::open(m_completer, part, cursorRect());
}

void SingleLineTextEdit::insertCompletion(const QString& completion)
{
    if (!m_completer || m_completer->widget() != this)
        return;
    QTextCursor part = getPartSelection();
    // insertText replaces the selected part: in "ab;c", choosing "cde" gives "ab;cde;". The cursor
    // ends up behind the new separator, ready for the next part.
    part.insertText(completion + m_separator);
    setTextCursor(part);
}

void SingleLineTextEdit::cursorMoved()
{
    if (m_completer && !m_settingText)
        displayCompleter();
}

bool SingleLineTextEdit::isKeyFromCompleter(QKeyEvent* event) const
{
    if (!m_completer || !m_completer->popup()->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // QCompleter offers keys to the editor first while its popup is open; an ignored event
        // tells it to handle the key itself.
        event->ignore();
        return true;
    default:
        return false;
    }
}

void SingleLineTextEdit::keyPressEvent(QKeyEvent* event)
{
    // This check has to come before the one for Return, or Return would move the focus instead of
    // choosing the highlighted entry.
    if (isKeyFromCompleter(event))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // One line only: Return moves on to the next widget.
        event->accept();
        const bool moved = focusNextPrevChild(true);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "focusNextPrevChild() returned " << (moved ? 1 : 0);
        return;
    }
    // The key is applied first, so the popup opens for the changed part. Opening it here also
    // covers keys that change the text without moving the cursor, such as Delete.
    QTextEdit::keyPressEvent(event);
    if (m_completer)
        displayCompleter();
}

void SingleLineTextEdit::focusInEvent(QFocusEvent* event)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "SingleLineTextEdit::focusInEvent() " << static_cast<const void*>(this);
    QTextEdit::focusInEvent(event);
    if (m_completer) {
        m_completer->setWidget(this);
        displayCompleter();
    }
}

void SingleLineTextEdit::focusOutEvent(QFocusEvent* event)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "SingleLineTextEdit::focusOutEvent() " << static_cast<const void*>(this);
    // The popup taking the focus does not count as leaving the editor; StringPatternEditor
    // publishes the filter text on this signal.
    if (event->reason() != Qt::PopupFocusReason)
        emit lostFocus();
    hidePopup();
    QTextEdit::focusOutEvent(event);
}

bool SingleLineTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void SingleLineTextEdit::insertFromMimeData(const QMimeData* source)
{
    // A pasted list of lines becomes one pattern list.
    insertPlainText(source->text().replace(QLatin1Char('\n'), QLatin1Char(';')));
}
