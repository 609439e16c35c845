/*
 * Drives the text editors for string patterns with simulated keys, clipboard and focus changes,
 * from the highlighter and the single-line editor up to the filter editors that embed such
 * widgets. Tests that need focus or popups place the editor in a shown, active window with a line
 * edit behind it, so that leaving the editor can be provoked. They then compare the editor text,
 * the state of its completer and the emitted signals. The filter editors are also checked in both
 * directions: a filter is loaded with setFilter(), read back with getFilter() and compared as
 * JSON.
 */
#include "FilterEditTestSupport.h"

#include "ExpandingStringPatternEdit.h"
#include "SingleLineTextEdit.h"
#include "StringPatternEditor.h"
#include "StringPatternHighlighter.h"
#include "StringPatternTextEdit.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterStringPattern.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A window holding the editor and a line edit after it, shown and active.
class Window : public QWidget
{
public:
    // The line edit becomes a child here but joins the layout only in add(), so that it ends up
    // below the editor.
    Window()
    {
        new QVBoxLayout(this);
        m_after = new QLineEdit(this);
    }
    // Returns the editor with its own type, so a test can create, place and keep it in one
    // expression.
    template <class Editor>
    Editor* add(Editor* editor)
    {
        layout()->addWidget(editor);
        layout()->addWidget(m_after);
        return editor;
    }
    // setFocus() takes effect only in an active window, so tests must check this result before
    // they rely on focus or popups. It is false if activation takes longer than 30 seconds.
    bool showActive()
    {
        show();
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this, 30000);
    }
    QLineEdit* m_after;
};

// Yields an empty list for a null completer or for a model that isn't a string list, so tests also
// check the completer itself where that matters.
QStringList completerStrings(QCompleter* completer)
{
    const QStringListModel* model = completer ? qobject_cast<QStringListModel*>(completer->model()) : nullptr;
    return model ? model->stringList() : QStringList();
}

// Accepts null, since an editor may have no completer. QCompleter creates its default popup on
// demand, so popup() can be used before anything was shown.
bool popupShown(QCompleter* completer)
{
    return completer && completer->popup()->isVisible();
}
}

// The pattern text widgets: separator highlighting, the part under the cursor,
// completion, paste, focus, and the string-pattern filter editors built on them.
class PatternEditTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void highlighterMarksUnescapedSeparators_data();
    void highlighterMarksUnescapedSeparators();

    void partSelection_data();
    void partSelection();
    void singleLineCompletesPartAndAppendsSeparator();
    void singleLinePasteEnterAndFocus();
    void singleLineEmptyCompletionsRemovePopup();

    void patternTextEditCompletesWord();
    void patternTextEditKeepsWildcardWhenEmptied();
    void patternTextEditFilters();

    void patternEditorFilterAndSignals();
    void expandingEditorOpensPopupOnChange();
    void expandingEditorCompletersAndSignals();

private:
    // The wildcard configurations of the tests are built on this pointer, so it has to outlive
    // every editor a test creates.
    QScopedPointer<LogCapture> m_log;
};

// Replaces the log before each test function and data row; by then the local editors of the
// previous one are gone.
void PatternEditTest::init()
{
    m_log.reset(new LogCapture);
}

// The marked values are zero-based character positions, and the backslash counts as a character of
// its own.
void PatternEditTest::highlighterMarksUnescapedSeparators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int> >("marked");
    QTest::newRow("semicolon") << "a;b" << QList<int>{1};
    QTest::newRow("escaped") << "a\\;b" << QList<int>();
    QTest::newRow("both separators") << "a,b;c" << QList<int>{1, 3};
    // The characters are x, backslash, comma, y and two semicolons at positions 0 to 5. The comma
    // at 2 is escaped, which leaves 4 and 5.
    QTest::newRow("escaped comma, then semicolon") << "x\\,y;;" << QList<int>{4, 5};
}

void PatternEditTest::highlighterMarksUnescapedSeparators()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, marked);
    // As in an editor: the document has a layout, so that changes reach the highlighter.
    QTextDocument document;
    document.documentLayout();
    new StringPatternHighlighter(&document);
    document.setPlainText(text);
    QList<int> characters;
    // A syntax highlighter puts its formats into the layout of the text block and not into the
    // document's own character formats, so this is where they must be read.
    const QVector<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
    for (const QTextLayout::FormatRange& range : formats) {
        QCOMPARE(range.format.foreground().color(), QColor(Qt::red));
        QCOMPARE(range.format.fontPointSize(), 11.0);
        QCOMPARE(range.format.fontWeight(), 75);
        // Ranges are spread into single positions because neighbours may come merged: one range of
        // length 2 at 4 and two ranges of length 1 both give 4, 5.
        for (int i = range.start; i < range.start + range.length; ++i)
            characters.append(i);
    }
    QCOMPARE(characters, marked);
}

// Positions refer to "abc;de;f" and lie between characters: the separators are characters 3 and 6,
// and 8 is the end. At 3 the cursor still belongs to "abc", at 4 already to "de".
void PatternEditTest::partSelection_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("part");
    QTest::newRow("after the d") << 5 << "de";
    QTest::newRow("at the end") << 8 << "f";
    QTest::newRow("at the start") << 0 << "abc";
    QTest::newRow("just after a separator") << 4 << "de";
    QTest::newRow("just before a separator") << 3 << "abc";
}

void PatternEditTest::partSelection()
{
    QFETCH(int, position);
    QFETCH(QString, part);
    SingleLineTextEdit edit(testWildcards(m_log.data()), nullptr);
    edit.setText(QStringLiteral("abc;de;f"));
    // textCursor() returns a copy, so the moved cursor has to be set on the editor again.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    // The selection covers the whole part on both sides of the cursor and leaves out the
    // separators.
    QCOMPARE(edit.getPartSelection().selectedText(), part);
    QCOMPARE(edit.getTextUnderCursor(), part);
}

// Walks through one completion in the middle of a pattern list: open the popup by moving the
// cursor, accept an entry, then check the resulting text and cursor.
void PatternEditTest::singleLineCompletesPartAndAppendsSeparator()
{
    Window window;
    SingleLineTextEdit* edit = window.add(new SingleLineTextEdit(testWildcards(m_log.data()), &window));
    // The strings are given unsorted and in mixed case; the completer must hold them sorted
    // without regard to case.
    edit->setCompletionStrings({QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("beta")});
    QCompleter* completer = edit->findChild<QCompleter*>();
    QVERIFY(completer);
    QCOMPARE(completerStrings(completer), (QStringList{"Alpha", "beta", "delta"}));
    // The window must be active first, or the focus change below would not reach the editor.
    QVERIFY(window.showActive());
    // Getting the focus opens the popup.
    edit->setFocus();
    QVERIFY(popupShown(completer));
    edit->hidePopup();
    // Loading a text opens none.
    edit->setText(QStringLiteral("abc;de;f"));
    QVERIFY(!popupShown(completer));
    // The spy is set up before the popup opens, so a focus loss caused by the popup itself would
    // be counted.
    QSignalSpy lost(edit, &SingleLineTextEdit::lostFocus);
    QTest::keyClick(edit, Qt::Key_Home);
    // From position 0, five steps lead to 5, between the d and the e. The prefix is nevertheless
    // the whole part "de", not just the text before the cursor.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(edit, Qt::Key_Right);
    QVERIFY(popupShown(completer));
    // The popup taking the focus is not leaving the editor.
    QCOMPARE(lost.count(), 0);
    QCOMPARE(completer->completionPrefix(), QStringLiteral("de"));
    // While the popup is shown it handles Return; the editor ignores it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QVERIFY(edit->isKeyFromCompleter(&enter));
    QVERIFY(!enter.isAccepted());
    // The key goes to the popup, which holds the current entry "delta" for the prefix "de".
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    // "de" is replaced by "delta" plus a new separator, and the old separator stays, hence the two
    // semicolons. The cursor follows the new one: 4 for "abc;", 5 for "delta" and 1 make 10.
    QCOMPARE(edit->toPlainText(), QStringLiteral("abc;delta;;f"));
    QCOMPARE(edit->textCursor().position(), 10);
    QVERIFY(m_log->messages().isEmpty() || m_log->messages().first().startsWith(QStringLiteral("0|")));

    // The match case re-sorts the same values.
    edit->setMatchCase(true);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseSensitive);
    // The order is the same in both sensitivities, as the capital A sorts first either way.
    QCOMPARE(completerStrings(completer), (QStringList{"Alpha", "beta", "delta"}));
    // A changed match case must not leave a previous completer behind as a second child.
    QCOMPARE(edit->findChildren<QCompleter*>().size(), 1);
}

// No completion strings are set here, so no popup takes the keys and Return is handled by the
// editor.
void PatternEditTest::singleLinePasteEnterAndFocus()
{
    Window window;
    SingleLineTextEdit* edit = window.add(new SingleLineTextEdit(testWildcards(m_log.data(), true), &window));
    QCOMPARE(edit->placeholderText(), QStringLiteral("*"));
    // The height is capped at the editor's minimum, which keeps it from growing like an ordinary
    // text edit.
    QCOMPARE(edit->maximumHeight(), edit->minimumSizeHint().height());
    QVERIFY(window.showActive());
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // A line break can't be kept in a single line, so it is turned into a separator and "a\nb"
    // pastes as two patterns.
    QCOMPARE(edit->toPlainText(), QStringLiteral("a;b"));

    QSignalSpy lost(edit, &SingleLineTextEdit::lostFocus);
    // Return inserts nothing but passes the focus on to the next widget, which emits lostFocus
    // once.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), QStringLiteral("a;b"));
    QVERIFY(window.m_after->hasFocus());
    QCOMPARE(lost.count(), 1);
}

// Without completion strings the editor must drop its completer and keep accepting text.
void PatternEditTest::singleLineEmptyCompletionsRemovePopup()
{
    Window window;
    SingleLineTextEdit* edit = window.add(new SingleLineTextEdit(testWildcards(m_log.data()), &window));
    edit->setCompletionStrings({QStringLiteral("abc")});
    QVERIFY(window.showActive());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A);
    // A guarded pointer, because the completer is deleted later in this test and a plain pointer
    // would dangle.
    QPointer<QCompleter> completer = edit->findChild<QCompleter*>();
    QVERIFY(popupShown(completer));
    edit->hidePopup();
    QVERIFY(!popupShown(completer));

    edit->setCompletionStrings(QStringList());
    // Polled, because the deletion may wait for the event loop and need not happen inside the
    // call.
    QTRY_VERIFY_WITH_TIMEOUT(completer.isNull(), 30000);
    QTest::keyClick(edit, Qt::Key_B);
    QCOMPARE(edit->toPlainText(), QStringLiteral("ab"));
    QVERIFY(!QApplication::activePopupWidget());
    // Must be harmless when there is no completer left to hide.
    edit->hidePopup();
}

// Unlike the single-line editor, this one completes the word without appending a separator.
void PatternEditTest::patternTextEditCompletesWord()
{
    Window window;
    StringPatternTextEdit* edit = window.add(
        new StringPatternTextEdit(testWildcards(m_log.data()), QStringLiteral("Sys"), Constants::This, &window));
    edit->setCompletionStrings({QStringLiteral("beta"), QStringLiteral("alpha")});
    QCompleter* completer = edit->getCompleter();
    QCOMPARE(completerStrings(completer), (QStringList{"alpha", "beta"}));
    QCOMPARE(completer->widget(), edit);
    QVERIFY(window.showActive());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("al"));
    QVERIFY(popupShown(completer));
    // The prefix is the word typed so far, which leaves "alpha" as the matching entry.
    QCOMPARE(completer->completionPrefix(), QStringLiteral("al"));
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), QStringLiteral("alpha"));
    QVERIFY(!popupShown(completer));

    // A word end closes the popup; Ctrl+E opens it for the word under the cursor.
    QTest::keyClicks(edit, QStringLiteral(";b"));
    // The semicolon starts a new word, so the prefix is now "b" and the popup opens for "beta".
    QVERIFY(popupShown(completer));
    QTest::keyClick(edit, Qt::Key_Comma);
    QVERIFY(!popupShown(completer));
    // Takes back the comma, which puts the cursor behind the "b" again for the shortcut.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(popupShown(completer));
    QCOMPARE(completer->completionPrefix(), QStringLiteral("b"));
    // The shortcut must not leave a character in the text.
    QCOMPARE(edit->toPlainText(), QStringLiteral("alpha;b"));
    // Closes the popup before the completer is exchanged below.
    QTest::keyClick(completer->popup(), Qt::Key_Escape);

    // A new case setting builds a new completer in that sensitivity.
    edit->setCompleterMatchCase(true);
    // The old pointer is only compared, not dereferenced, since the editor may have deleted that
    // completer.
    QVERIFY(edit->getCompleter() != completer);
    QCOMPARE(edit->getCompleter()->caseSensitivity(), Qt::CaseSensitive);
    // Null is a valid argument and leaves the editor without completion.
    edit->setCompleter(nullptr);
    QVERIFY(!edit->getCompleter());
}

// With this configuration an empty editor shows the wildcard "%" as real text, and it must come
// back when the user deletes everything.
void PatternEditTest::patternTextEditKeepsWildcardWhenEmptied()
{
    Window window;
    StringPatternTextEdit* edit = window.add(new StringPatternTextEdit(
        testWildcards(m_log.data(), true, QStringLiteral("%")), QStringLiteral("Sys"), Constants::This, &window));
    QCOMPARE(edit->toPlainText(), QStringLiteral("%"));
    QVERIFY(window.showActive());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    // Selecting all and deleting makes the text empty for a moment, which is the case that has to
    // restore the wildcard.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->toPlainText(), QStringLiteral("%"));
    // A pattern that is only the any-run wildcard makes no rule.
    QVERIFY(!edit->getFilter(false));
}

// Loads a filter, reads it back and checks that refused filters leave the text alone.
void PatternEditTest::patternTextEditFilters()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    StringPatternTextEdit edit(wildcards, QStringLiteral("Sys"), Constants::Came, nullptr);
    // An editor without text yields a null filter, so callers must test the result before using
    // it.
    QVERIFY(!edit.getFilter(false));
    QSharedPointer<ValueFilterStringPattern> pattern(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Sys"), Constants::Came, true));
    pattern->setFilterText(QStringLiteral("a\\;b, c*"));
    QString error;
    QVERIFY(edit.setFilter(pattern, true, error));
    QCOMPARE(edit.toPlainText(), QStringLiteral("a\\;b, c*"));
    const QSharedPointer<ValueFilter> back = edit.getFilter(true);
    QCOMPARE(filterJson(back), filterJson(pattern));
    // The text splits at the unescaped comma into two patterns. The first loses its backslash and
    // keeps the semicolon, the second loses the leading space.
    QCOMPARE(static_cast<const ValueFilterStringPattern*>(back.data())->getStringPatterns(),
             (QVector<QString>{"a;b", "c*"}));
    QVERIFY(back->isValueMatch(QStringLiteral("a;b")));
    // The match case comes from the argument and not from the filter loaded before, which was case
    // sensitive.
    QVERIFY(!edit.getFilter(false)->isMatchCase());

    QVERIFY(!edit.setFilter(QSharedPointer<ValueFilter>(), false, error));
    // Property and source agree with the editor, so the filter is refused for its type alone.
    QSharedPointer<ValueFilter> numbers(new ValueFilterNumbers(wildcards, QStringLiteral("Sys"), Constants::Came, false));
    QVERIFY(!edit.setFilter(numbers, false, error));
    QCOMPARE(edit.toPlainText(), QStringLiteral("a\\;b, c*"));
}

// filterChanged follows each edit, while filterTextChanged waits until the focus leaves the
// editor.
void PatternEditTest::patternEditorFilterAndSignals()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    Window window;
    StringPatternEditor* editor =
        window.add(new StringPatternEditor(wildcards, QStringLiteral("Sys"), Constants::This, &window));
    // The inner editor is found by its object name, "text_" followed by the property.
    SingleLineTextEdit* line = editor->findChild<SingleLineTextEdit*>(QStringLiteral("text_Sys"));
    QVERIFY(line);
    QCOMPARE(editor->sizeHint(), line->sizeHint());
    QVERIFY(!editor->getFilter(false));
    QVERIFY(window.showActive());
    line->setFocus();
    QSignalSpy changed(editor, &WFilter::filterChanged);
    QSignalSpy texts(editor, &WFilter::filterTextChanged);
    QTest::keyClicks(line, QStringLiteral("a*;b"));
    // Four typed characters give four changes; the text signal has not been sent yet.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(texts.count(), 0);
    window.m_after->setFocus();
    QCOMPARE(texts.count(), 1);
    // The text signal carries the property and the complete text.
    QCOMPARE(texts.at(0), (QVariantList{"Sys", "a*;b"}));

    const QSharedPointer<ValueFilter> filter = editor->getFilter(false);
    const ValueFilterStringPattern* pattern = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    QVERIFY(pattern);
    QCOMPARE(pattern->getStringPatterns().size(), 2);
    QVERIFY(!pattern->isMatchCase());
    // The patterns are alternatives: "abc" fits "a*" although it doesn't fit "b".
    QVERIFY(pattern->isValueMatch(QStringLiteral("abc")));
    // A backslash keeps a separator inside its pattern.
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral(",c\\,d"));
    // The typed text is appended, giving "a*;b,c\,d". Both separators split, except for the
    // escaped comma, which stays in the last pattern without its backslash.
    QCOMPARE(static_cast<const ValueFilterStringPattern*>(editor->getFilter(false).data())->getStringPatterns(),
             (QVector<QString>{"a*", "b", "c,d"}));
    // Restores a known text, so the refusal below can be shown to leave it untouched.
    line->setText(QStringLiteral("a*;b"));

    QSharedPointer<ValueFilterStringPattern> other(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Alias"), Constants::This, false));
    other->setFilterText(QStringLiteral("x"));
    QString error;
    // The type fits but the property is "Alias" instead of "Sys", and this mismatch is reported in
    // the error text.
    QVERIFY(!editor->setFilter(other, false, error));
    QCOMPARE(error, QStringLiteral("attempt to set filter for value 'Alias' to widget for column 'Sys'"));
    QCOMPARE(line->toPlainText(), QStringLiteral("a*;b"));

    // Loading opens no completion popup, even with the focus in the editor.
    editor->setCompletionStrings({QStringLiteral("xyz")});
    line->setFocus();
    QCompleter* completer = line->findChild<QCompleter*>();
    // Gaining the focus can open the popup. It is hidden first, so that a visible popup after
    // setFilter() could come only from the loading.
    completer->popup()->hide();
    QSharedPointer<ValueFilterStringPattern> mine(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Sys"), Constants::This, true));
    mine->setFilterText(QStringLiteral("x"));
    QVERIFY(editor->setFilter(mine, true, error));
    QCOMPARE(line->toPlainText(), QStringLiteral("x"));
    QVERIFY(line->isMatchCase());
    QVERIFY(!popupShown(completer));
    // Text and match case both survive the way through the editor when it is asked with the same
    // sensitivity.
    QCOMPARE(filterJson(editor->getFilter(true)), filterJson(mine));
}

// The compact editor has a second, larger editor in a popup window, and both work on one document.
void PatternEditTest::expandingEditorOpensPopupOnChange()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    Window window;
    ExpandingStringPatternEdit* editor =
        window.add(new ExpandingStringPatternEdit(wildcards, QStringLiteral("Sys"), Constants::This, &window));
    StringPatternTextEdit* compact = editor->getPatternTextEdit();
    // A height of 24 can't show the five lines loaded below, so the editor has a reason to expand.
    compact->setFixedHeight(24);
    QVERIFY(window.showActive());
    QWidget* popup = compact->window() == &window ? editor->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                                                  : nullptr;
    const QList<StringPatternTextEdit*> edits = editor->findChildren<StringPatternTextEdit*>();
    QCOMPARE(edits.size(), 2);
    // The order of the children is not relied on: whichever of the two is not the compact editor
    // is the one in the popup.
    StringPatternTextEdit* popupEdit = edits.at(0) == compact ? edits.at(1) : edits.at(0);
    popup = popupEdit->window();
    QVERIFY(popup != &window);
    // The first layout made both editors share the compact editor's document.
    QCOMPARE(popupEdit->document(), compact->document());

    QSharedPointer<ValueFilterStringPattern> tall(
        new ValueFilterStringPattern(wildcards, QStringLiteral("Sys"), Constants::This, false));
    tall->setFilterText(QStringLiteral("a;\nb;\nc;\nd;\ne"));
    QString error;
    // The compact editor has no focus yet, so loading a text that doesn't fit must not open the
    // popup.
    QVERIFY(editor->setFilter(tall, false, error));
    QVERIFY(!popup->isVisible());
    QCOMPARE(filterJson(editor->getFilter(false)), filterJson(tall));

    compact->setFocus();
    // Focus on a text that doesn't fit opens the popup. The test polls because this need not
    // happen within setFocus().
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 30000);
    QVERIFY(popup->height() > compact->height());
    QCOMPARE(popup->width(), compact->width());
    // What is typed in the popup is the compact editor's text.
    QTest::keyClick(popupEdit, Qt::Key_End, Qt::ControlModifier);
    // The key before moved the cursor to the end of the document, so the "f" lands behind the last
    // "e" and not in the first line.
    QTest::keyClicks(popupEdit, QStringLiteral("f"));
    QCOMPARE(compact->toPlainText(), QStringLiteral("a;\nb;\nc;\nd;\nef"));
    // The popup is a window of its own, so it is closed before the test ends.
    popup->hide();
}

// Completion strings and match case set on the outer editor must reach both inner editors, and
// signals of the inner ones must come out of the outer.
void PatternEditTest::expandingEditorCompletersAndSignals()
{
    const WildcardConfig wildcards = testWildcards(m_log.data());
    Window window;
    ExpandingStringPatternEdit* editor =
        window.add(new ExpandingStringPatternEdit(wildcards, QStringLiteral("Sys"), Constants::This, &window));
    StringPatternTextEdit* compact = editor->getPatternTextEdit();
    const QList<StringPatternTextEdit*> edits = editor->findChildren<StringPatternTextEdit*>();
    StringPatternTextEdit* popupEdit = edits.at(0) == compact ? edits.at(1) : edits.at(0);
    editor->setCompletionStrings({QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")});
    QCOMPARE(completerStrings(compact->getCompleter()), (QStringList{"a", "b", "C"}));
    QCOMPARE(completerStrings(popupEdit->getCompleter()), (QStringList{"a", "b", "C"}));

    // Kept only to compare addresses; the completer behind it may be gone after the next call.
    const QCompleter* before = compact->getCompleter();
    editor->setMatchCase(true);
    const QCompleter* rebuilt = compact->getCompleter();
    QVERIFY(rebuilt != before);
    QCOMPARE(rebuilt->caseSensitivity(), Qt::CaseSensitive);
    // Case-sensitive sorting goes by character code, so the capital "C" moves from the end to the
    // front.
    QCOMPARE(completerStrings(compact->getCompleter()), (QStringList{"C", "a", "b"}));
    // Setting the same match case again must keep the completer instead of building another.
    editor->setMatchCase(true);
    QCOMPARE(compact->getCompleter(), rebuilt);

    QVERIFY(window.showActive());
    compact->setFocus();
    QSignalSpy changed(editor, &WFilter::filterChanged);
    QSignalSpy texts(editor, &WFilter::filterTextChanged);
    QTest::keyClicks(compact, QStringLiteral("x1"));
    // One change per typed character; the text signal follows once the focus moves to the line
    // edit.
    QCOMPARE(changed.count(), 2);
    window.m_after->setFocus();
    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.at(0), (QVariantList{"Sys", "x1"}));

    QSharedPointer<ValueFilter> numbers(new ValueFilterNumbers(wildcards, QStringLiteral("Sys"), Constants::This, false));
    QString error;
    // A filter of another type and a null filter are both refused, and the typed text remains.
    QVERIFY(!editor->setFilter(numbers, false, error));
    QVERIFY(!editor->setFilter(QSharedPointer<ValueFilter>(), false, error));
    QCOMPARE(compact->toPlainText(), QStringLiteral("x1"));
}

QTEST_MAIN(PatternEditTest)
#include "tst_patternedit.moc"
