/*
 * Looks for the clear action among the line edit's child actions and routes it to textCleared,
 * with a flag that keeps repeated calls from connecting it twice.
 */
#include "WTextFilter.h"

#include "MsgLoggingMessage.h"

#include <QAction>

WTextFilter::WTextFilter(QWidget* parent, const MsgLoggingProducer* producer)
    : QLineEdit(parent), MsgLoggingProducer(producer), m_clearConnected(false)
{
}

WTextFilter::~WTextFilter() = default;

void WTextFilter::enableClearButtonSignal()
{
    if (m_clearConnected)
        return;
    // Qt creates the clear action as a child of the line edit when the button is enabled, so this
    // must come before the search below.
    if (!isClearButtonEnabled())
        setClearButtonEnabled(true);
    const QObjectList children = this->children();
    for (QObject* child : children) {
        QAction* action = qobject_cast<QAction*>(child);
        if (!action)
            continue;
        // Queued, so that a receiver sees the line edit already emptied.
        connect(action, &QAction::triggered, this, &WTextFilter::textCleared, Qt::QueuedConnection);
        m_clearConnected = true;
    }
    if (!m_clearConnected) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Could not connect action 'clear'"
                                               << "to signal 'filterCleared' for instance of 'WTextFilter'";
    }
}
