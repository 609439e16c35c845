#include "MsgLoggerStatistics.h"

#include "DialogLogHistory.h"
#include "MsgLoggerColoredModel.h"

#include <QPalette>

MsgLoggerStatistics::MsgLoggerStatistics(QWidget* parent)
    : QLabel(parent), m_dialog(nullptr), m_popupSeverity(MsgLoggerEnums::Critical)
{
    contentChanged(0, MsgLoggerEnums::Debug);
}

MsgLoggerStatistics::~MsgLoggerStatistics()
{
    // The open dialog is a child and goes with the label, after this part of it.
    if (m_dialog)
        disconnect(m_dialog, nullptr, this, nullptr);
}

void MsgLoggerStatistics::setPopupSeverity(MsgLoggerEnums::LogSeverity severity)
{
    m_popupSeverity = severity;
}

void MsgLoggerStatistics::setModel(const QSharedPointer<MsgLoggerModel>& model)
{
    if (m_model)
        disconnect(m_model.data(), SIGNAL(contentChanged(int, MsgLoggerEnums::LogSeverity)), this,
                   SLOT(contentChanged(int, MsgLoggerEnums::LogSeverity)));
    m_model = model;
    if (m_model)
        connect(m_model.data(), SIGNAL(contentChanged(int, MsgLoggerEnums::LogSeverity)), this,
                SLOT(contentChanged(int, MsgLoggerEnums::LogSeverity)));
}

void MsgLoggerStatistics::setColor(const QColor& color)
{
    if (!color.isValid()) {
        setAutoFillBackground(false);
        return;
    }
    // The label is told of every message: a colour it already shows is left as it is,
    // as setting a palette reaches every child and lays the label out again.
    const QBrush brush(color);
    if (autoFillBackground() && this->palette().brush(backgroundRole()) == brush)
        return;
    QPalette palette = this->palette();
    palette.setBrush(backgroundRole(), brush);
    setPalette(palette);
    setAutoFillBackground(true);
}

void MsgLoggerStatistics::contentChanged(int count, MsgLoggerEnums::LogSeverity maxSeverity)
{
    setText(tr("Messages: %1").arg(count));
    setColor(count == 0 ? QColor() : MsgLoggerColoredModel::colorOfSeverity(maxSeverity));
    if (maxSeverity != MsgLoggerEnums::Critical || !m_model)
        return;
    // Only the newest critical message since the last one seen is reported; one that
    // arrives while another popup severity is chosen counts as seen.
    QString text;
    const QDateTime time = m_model->getLastOfSeverity(MsgLoggerEnums::Critical, m_lastCritical, text);
    if (!time.isValid())
        return;
    m_lastCritical = time;
    if (m_popupSeverity == MsgLoggerEnums::Critical)
        emit criticalMessage(text);
}

void MsgLoggerStatistics::dialogDestroyed(QObject*)
{
    m_dialog = nullptr;
}

void MsgLoggerStatistics::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!m_dialog) {
        m_dialog = new DialogLogHistory(m_model, this);
        connect(m_dialog, SIGNAL(destroyed(QObject*)), this, SLOT(dialogDestroyed(QObject*)));
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
