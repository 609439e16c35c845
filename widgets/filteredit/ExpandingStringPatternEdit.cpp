/*
 * Edits a string pattern in a compact editor and moves the user to a popup editor when the
 * laid-out text grows taller than that editor. The first resize makes both editors share one
 * document, so getFilter and setFilter need only the compact one. Changes of the document and
 * focus gained by the compact editor both lead to showPopupIfNotVisible, which decides whether to
 * open or enlarge the popup. A flag raised by setFilter makes that method skip one call.
 */
#include "ExpandingStringPatternEdit.h"

#include "MsgLoggingMessage.h"
#include "StringPatternTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QVBoxLayout>

ExpandingStringPatternEdit::ExpandingStringPatternEdit(const WildcardConfig& wildcards, const QString& valueId,
                                                       Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, valueId, source, parent), m_matchCase(false), m_ignoreNextChange(false)
{
    m_patternEdit = new StringPatternTextEdit(wildcards, valueId, source, this);
    m_patternEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_patternEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_patternEdit);
    m_popup = new QWidget(this, Qt::Popup);
    m_popupLayout = new QVBoxLayout(m_popup);
    m_popupEdit = new StringPatternTextEdit(wildcards, valueId, source, m_popup);
    m_popupLayout->setContentsMargins(0, 0, 0, 0);
    m_popupLayout->addWidget(m_popupEdit);
    // Typing in the popup arrives here too once the document is shared, which is how an open popup
    // keeps growing with its text.
    connect(m_patternEdit->document(), &QTextDocument::contentsChanged, this,
            &ExpandingStringPatternEdit::showPopupIfNotVisible);
    connect(m_patternEdit, &StringPatternTextEdit::lostFocus, this, &ExpandingStringPatternEdit::filterDocChanged);
    connect(m_patternEdit, &StringPatternTextEdit::gotFocus, this,
            &ExpandingStringPatternEdit::showPopupIfNotVisible);
    connect(m_patternEdit, &QTextEdit::textChanged, this, &WFilter::filterChanged);
}

ExpandingStringPatternEdit::~ExpandingStringPatternEdit()
{
    // The popup editor may edit the compact editor's document: it goes first.
    delete m_popup;
}

StringPatternTextEdit* ExpandingStringPatternEdit::getPatternTextEdit()
{
    return m_patternEdit;
}

void ExpandingStringPatternEdit::setMaximumExpandedSize(const QSize& size)
{
    m_popup->setMaximumSize(size);
}

QSharedPointer<ValueFilter> ExpandingStringPatternEdit::getFilter(bool matchCase)
{
    return m_patternEdit->getFilter(matchCase);
}

bool ExpandingStringPatternEdit::setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase,
                                           QString& errorText)
{
    // A refused filter returns before the flag is raised, so the text and the popup behaviour stay
    // as they were.
    if (!filter || !isPropertyMatch(filter, errorText))
        return false;
    // Must precede the load, because a document change during it calls showPopupIfNotVisible at
    // once. A failed load lowers the flag again, or the user's next edit would be ignored.
    m_ignoreNextChange = true;
    setMatchCase(matchCase);
    const bool shown = m_patternEdit->setFilter(filter, matchCase, errorText);
    if (!shown)
        m_ignoreNextChange = false;
    return shown;
}

void ExpandingStringPatternEdit::setMatchCase(bool matchCase)
{
    if (matchCase == m_matchCase)
        return;
    m_matchCase = matchCase;
    m_patternEdit->setCompleterMatchCase(matchCase);
    m_popupEdit->setCompleterMatchCase(matchCase);
}

void ExpandingStringPatternEdit::setCompletionStrings(const QStringList& strings)
{
    QStringList sorted = strings;
    // Sorts a copy by the case setting in force now: matching case puts "B" before "a", ignoring
    // case puts "a" before "B".
    sorted.sort(m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    m_patternEdit->setCompletionStrings(sorted);
    m_popupEdit->setCompletionStrings(sorted);
}

void ExpandingStringPatternEdit::resizeEvent(QResizeEvent* event)
{
    WFilter::resizeEvent(event);
    // True from the second resize on; later sizes reach the popup through showPopupIfNotVisible.
    if (m_popupEdit->document() == m_patternEdit->document())
        return;
    // From now on both editors edit one document.
    m_popup->resize(m_patternEdit->size());
    m_popupEdit->resize(m_patternEdit->size());
    m_popupEdit->setDocument(m_patternEdit->document());
}

void ExpandingStringPatternEdit::showPopupIfNotVisible()
{
    const QTextDocument* document = m_patternEdit->document();
    const QSizeF size = document->documentLayout()->documentSize();
    MSG_LOG(this, MsgLoggerEnums::Debug) << " column " << getColumnId() << ": document '" << document->toRawText()
                                         << "' size is " << qRound(size.width()) << " x " << qRound(size.height())
                                         << ", ignore: " << (m_ignoreNextChange ? 1 : 0);
    if (m_ignoreNextChange) {
        m_ignoreNextChange = false;
        return;
    }
    const int height = qRound(size.height());
    // With an editor 24 pixels high, a document of 20 fits and stops here, while one of 60 gives a
    // popup of height 60, unless its maximum size is smaller.
    if (m_patternEdit->height() >= height)
        return;
    m_popup->resize(m_patternEdit->width(), height);
    // Tested only after the resize, so that a visible popup still grows but is not moved or
    // focused again.
    if (m_popup->isVisible())
        return;
    // The popup is a window of its own and is placed in screen coordinates.
    m_popup->move(m_patternEdit->mapToGlobal(QPoint(0, 0)));
    m_popup->show();
    m_popupEdit->setFocus(Qt::OtherFocusReason);
}

void ExpandingStringPatternEdit::filterDocChanged()
{
    // Runs when the compact editor loses focus, not at each keystroke as filterChanged does.
    emit filterTextChanged(getColumnId(), m_patternEdit->toPlainText());
}
