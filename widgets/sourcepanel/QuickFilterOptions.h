#ifndef QUICKFILTEROPTIONS_H
#define QUICKFILTEROPTIONS_H

#include "MsgLoggingProducer.h"
#include "QuickCellFilter.h"

#include <QFrame>

class Ui_QuickFilterOptions;

// The small popup of the quick filter field: the pattern kind (wildcard, regular
// expression, plain text) and the two match flags. It reports each change; the
// field decides what to do with it.
class QuickFilterOptions : public QFrame, public MsgLoggingProducer
{
    Q_OBJECT

public:
    QuickFilterOptions(const MsgLoggingProducer* producer, QWidget* parent);
    ~QuickFilterOptions() override;

    // Shows the options of the filter. Changing a check box here signals as a click would.
    void setFilterOptions(const QuickCellFilter& filter);

signals:
    void matchCaseChanged(int checkState);
    void matchFullColumnChanged(int checkState);
    void modeChanged(int mode);

public slots:
    void modeToggled(bool buttonChecked);

private:
    Ui_QuickFilterOptions* m_ui;
    // The mode last reported.
    int m_mode = QuickCellFilter::WildCard;
};

#endif // QUICKFILTEROPTIONS_H
