#ifndef WTEXTFILTER_H
#define WTEXTFILTER_H

#include "MsgLoggingProducer.h"

#include <QLineEdit>

// A line edit for text filters that reports the use of its clear button.
class WTextFilter : public QLineEdit, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // Logs into the log buffer of producer (nothing when it is null).
    explicit WTextFilter(QWidget* parent = nullptr, const MsgLoggingProducer* producer = nullptr);
    ~WTextFilter() override;

    // Shows the clear button and routes its use to textCleared(); harmless when repeated.
    void enableClearButtonSignal();

signals:
    // The user used the clear button; delivered after the text was emptied.
    void textCleared();

private:
    bool m_clearConnected;
};

#endif // WTEXTFILTER_H
