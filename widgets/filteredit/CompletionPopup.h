#ifndef COMPLETIONPOPUP_H
#define COMPLETIONPOPUP_H

#include <QRect>
#include <QString>

class QCompleter;

// Opens the completion popup of a pattern editor.
class CompletionPopup
{
public:
    // Makes prefix the completer's prefix (selecting the first match when the prefix
    // changed) and opens the popup at the cursor, as wide as its entries.
    static void open(QCompleter* completer, const QString& prefix, const QRect& cursorRect);
};

#endif // COMPLETIONPOPUP_H
