#ifndef EXPANDINGSTRINGPATTERNEDIT_H
#define EXPANDINGSTRINGPATTERNEDIT_H

#include "WFilter.h"

class QVBoxLayout;
class StringPatternTextEdit;

// Editor of a string-pattern filter: a compact multi-line editor that, when its text
// no longer fits, opens a larger popup editor on the same document directly over
// itself. Both complete the word under the cursor.
class ExpandingStringPatternEdit : public WFilter
{
    Q_OBJECT

public:
    ExpandingStringPatternEdit(const WildcardConfig& wildcards, const QString& valueId, Constants::ValueSource source,
                               QWidget* parent);
    ~ExpandingStringPatternEdit() override;

    // The compact editor.
    StringPatternTextEdit* getPatternTextEdit();
    // The largest size of the popup.
    void setMaximumExpandedSize(const QSize& size);

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& errorText) override;
    void setMatchCase(bool matchCase) override;
    void setCompletionStrings(const QStringList& strings) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void showPopupIfNotVisible();
    void filterDocChanged();

private:
    StringPatternTextEdit* m_patternEdit;
    QVBoxLayout* m_layout;
    QWidget* m_popup;
    StringPatternTextEdit* m_popupEdit;
    QVBoxLayout* m_popupLayout;
    // The case setting last given to the completers.
    bool m_matchCase;
    // Raised while setFilter loads a text, so that loading does not open the popup.
    bool m_ignoreNextChange;
};

#endif // EXPANDINGSTRINGPATTERNEDIT_H
