#ifndef SINGLELINETEXTEDIT_H
#define SINGLELINETEXTEDIT_H

#include "MsgLoggingProducer.h"
#include "WildcardConfig.h"

#include <QTextCursor>
#include <QTextEdit>

class QCompleter;

// A one-line editor of a pattern list, sized like a line edit, that completes the
// part under the cursor (the text between two separators) from a list of known
// values and highlights the separators. Return and Enter move the focus on.
class SingleLineTextEdit : public QTextEdit, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SingleLineTextEdit(const WildcardConfig& wildcards, QWidget* parent);
    ~SingleLineTextEdit() override;

    // Replaces the text without opening the completion popup.
    void setText(const QString& text);
    // The values offered for completion; an empty list removes the completer.
    void setCompletionStrings(const QStringList& strings);
    // The case sensitivity of the completion.
    void setMatchCase(bool matchCase);
    bool isMatchCase() const { return m_matchCase; }
    void hidePopup();

    // A cursor that selects the part of the text around the cursor between two separators.
    QTextCursor getPartSelection() const;
    QString getTextUnderCursor() const;
    // Whether the completion popup handles the key (Enter, Return, Escape, Tab,
    // Backtab while it is shown); the event is then ignored.
    bool isKeyFromCompleter(QKeyEvent* event) const;
    // Opens the completion popup for the part under the cursor.
    void displayCompleter();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The focus went elsewhere than to the completion popup.
    void lostFocus();

protected:
    QSize viewportSizeHint() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private slots:
    void insertCompletion(const QString& completion);
    void cursorMoved();

private:
    QString m_separator;
    // A child of this editor while completion strings are set.
    QCompleter* m_completer;
    bool m_matchCase;
    // Raised while setText replaces the text.
    bool m_settingText;
};

#endif // SINGLELINETEXTEDIT_H
