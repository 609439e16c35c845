/*
 * Shows a completer's popup at the cursor and resets prefix and selection only when the prefix
 * differs, so a repeated call keeps the selected row.
 */
#include "CompletionPopup.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QScrollBar>

void CompletionPopup::open(QCompleter* completer, const QString& prefix, const QRect& cursorRect)
{
    QAbstractItemView* popup = completer->popup();
    if (prefix != completer->completionPrefix()) {
        completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect;
    // Adds the scroll bar's width so that it does not cover the entries.
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    completer->complete(rect);
}
