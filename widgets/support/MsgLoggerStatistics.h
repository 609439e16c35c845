#ifndef MSGLOGGERSTATISTICS_H
#define MSGLOGGERSTATISTICS_H

#include "MsgLoggerEnums.h"
#include "MsgLoggerModel.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QSharedPointer>

class DialogLogHistory;

// The footer label that counts the messages of a log buffer, on the colour of the
// worst severity among them. A click opens the history dialog. While the popup
// severity is Critical, each new critical message is reported once.
class MsgLoggerStatistics : public QLabel
{
    Q_OBJECT

public:
    explicit MsgLoggerStatistics(QWidget* parent);
    ~MsgLoggerStatistics() override;

    void setPopupSeverity(MsgLoggerEnums::LogSeverity severity);
    // Follows the buffer from its next change on; null follows none.
    void setModel(const QSharedPointer<MsgLoggerModel>& model);
    // An invalid colour leaves the background unfilled.
    void setColor(const QColor& color);

signals:
    void criticalMessage(const QString& message);

public slots:
    void contentChanged(int count, MsgLoggerEnums::LogSeverity maxSeverity);
    void dialogDestroyed(QObject* obj);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSharedPointer<MsgLoggerModel> m_model;
    DialogLogHistory* m_dialog;
    QDateTime m_lastCritical;
    MsgLoggerEnums::LogSeverity m_popupSeverity;
};

#endif // MSGLOGGERSTATISTICS_H
