#ifndef QUICKFILTEREDITOR_H
#define QUICKFILTEREDITOR_H

#include "MsgLoggingProducer.h"
#include "QuickCellFilter.h"
#include "WildcardConfig.h"

#include <QColor>
#include <QLineEdit>

class QuickFilterOptions;

// The quick filter field above the alarm table. It checks the pattern while the
// operator types and colours itself: red while the pattern is invalid, pale
// yellow while it differs from the filter the table applies, normal otherwise.
// A valid pattern is reported when editing finishes (Return, focus loss or the
// clear button). A gear action opens the options popup.
class QuickFilterEditor : public QLineEdit, public MsgLoggingProducer
{
    Q_OBJECT

public:
    explicit QuickFilterEditor(QWidget* parent);
    ~QuickFilterEditor() override;

    void setWildcardConfig(const WildcardConfig& config);
    // The table applies the filter now: it becomes the edited one as well. Emits nothing.
    void setAppliedFilter(const QuickCellFilter& filter);
    // Empties the field and takes the empty filter as applied. Emits nothing.
    void clear();

    // Takes the text into the edited filter; false, shown in red, when it is no valid pattern.
    bool validateString(const QString& text);
    // Colours the field after comparing the edited filter with the applied one.
    void compareFilters();

signals:
    void filterModified(const QuickCellFilter& filter);

public slots:
    void newText(const QString& text);
    void openSetup();
    void matchCaseChanged(int checkState);
    void matchFullColumnChanged(int checkState);
    void modeChanged(int mode);
    void textEditingFinished();

private:
    void setBackground(const QColor& color);
    // Takes the tip about an invalid pattern off the screen once the pattern is valid.
    void hideInvalidPatternTip();

    QuickCellFilter m_currentFilter;
    QuickCellFilter m_appliedFilter;
    QuickFilterOptions* m_options;
    QColor m_invalidColor;
    // A tool tip is being shown.
    bool m_showingTip = false;
    // The tip shown about the last invalid pattern; empty once it is taken away.
    QString m_invalidPatternTip;
};

#endif // QUICKFILTEREDITOR_H
