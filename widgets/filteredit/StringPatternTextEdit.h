#ifndef STRINGPATTERNTEXTEDIT_H
#define STRINGPATTERNTEXTEDIT_H

#include "StringPatternHighlighter.h"
#include "ValueFilterStringPattern.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTextEdit>

class QCompleter;

// A multi-line editor of a pattern list that is at the same time the string-pattern
// filter of its own text. It completes the word under the cursor from a list of
// known values and highlights the separators.
class StringPatternTextEdit : public QTextEdit, private ValueFilterStringPattern
{
    Q_OBJECT

public:
    StringPatternTextEdit(const WildcardConfig& wildcards, const QString& valueId, Constants::ValueSource source,
                          QWidget* parent);
    ~StringPatternTextEdit() override;

    // Shows a string-pattern filter's text; false for a null filter or another kind.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& errorText);
    // A new filter of the current text; null when the text makes no rule.
    QSharedPointer<ValueFilter> getFilter(bool matchCase);

    // The values offered for completion; each list gets a completer of its own.
    void setCompletionStrings(const QStringList& strings);
    // Replaces the completer (the old one is deleted later); null removes it.
    void setCompleter(QCompleter* completer);
    QCompleter* getCompleter();
    // The case sensitivity of the completion; rebuilds the completer.
    void setCompleterMatchCase(bool matchCase);
    QString textUnderCursor() const;

signals:
    void gotFocus();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void insertCompletion(const QString& completion);
    void keepDocumentNonEmpty();

private:
    QStringList m_completionStrings;
    QCompleter* m_completer;
    // Lives with the document it was created on, which another editor may replace.
    QPointer<StringPatternHighlighter> m_highlighter;
};

#endif // STRINGPATTERNTEXTEDIT_H
