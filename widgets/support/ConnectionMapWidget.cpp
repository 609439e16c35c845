/*
 * Shows one small square per system, coloured by its connection state, and reports the square the
 * user picks. The connection monitor supplies the systems and whether each is connected; the proxy
 * model tells whether it uses them. Signals of both update the stored table, which asks for a
 * repaint when a flag changed or a system was added. Square positions are computed apart from
 * painting, when systems are added or the widget is resized; painting, tooltips and mouse hits all
 * read those stored rectangles.
 */
#include "ConnectionMapWidget.h"

#include "AlarmsProxyModel.h"
#include "MsgLoggingMessage.h"
#include "SysConnectMonitor.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

#include <cmath>

namespace {
const QSize MinimalHint(16, 16);

// The colours of the squares, made once per process.
struct SquareColors
{
    QColor green{0, 255, 0};
    QColor yellow{255, 255, 0};
    QColor red{255, 0, 0};
    QColor gray{128, 128, 128};
    QColor black{0, 0, 0};
};

const SquareColors& colors()
{
    static const SquareColors palette;
    return palette;
}
}

// The connection decides first: a disconnected system is red even when the model uses it. Use only
// separates green from yellow among connected systems.
void ConnectionMapWidget::SystemConnectionInfo::draw(QPainter& painter, bool focused) const
{
    const SquareColors& palette = colors();
    const QColor& fill = !connected ? palette.red : (used ? palette.green : palette.yellow);
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    painter.setPen(focused ? palette.black : palette.gray);
    painter.drawRect(rect);
}

ConnectionMapWidget::ConnectionMapWidget(QWidget* parent)
    : QWidget(parent), MsgLoggingProducer(), m_sizeHint(MinimalHint), m_monitorConnected(false)
{
    // Key presses and the black outline both depend on the widget being able to take the focus.
    setFocusPolicy(Qt::StrongFocus);
}

ConnectionMapWidget::~ConnectionMapWidget()
{
    // The monitor lives on; it must not keep this producer.
    SysConnectMonitor::removeConsumer(this);
}

void ConnectionMapWidget::setProxyModel(AlarmsProxyModel* model)
{
    if (model == m_proxyModel.data())
        return;
    // Without this the previous model would go on triggering updates that are answered from the
    // new one.
    if (m_proxyModel)
        disconnect(m_proxyModel.data(), SIGNAL(connectedSystemsChanged()), this, SLOT(connectedSystemsChanged()));
    if (!model) {
        m_proxyModel.clear();
        updateSystemConnections();
        return;
    }
    m_proxyModel = model;
    connect(model, SIGNAL(connectedSystemsChanged()), this, SLOT(connectedSystemsChanged()));
    // The monitor connection outlasts a change of model, so it is made once; a second connect
    // would run the slot twice per signal.
    if (!m_monitorConnected) {
        connect(SysConnectMonitor::getInstance(model), SIGNAL(systemListChanged()), this, SLOT(systemListChanged()));
        m_monitorConnected = true;
    }
    updateSystemConnections();
}

QSize ConnectionMapWidget::sizeHint() const
{
    return m_sizeHint;
}

QSize ConnectionMapWidget::minimumSizeHint() const
{
    return m_sizeHint;
}

// The limits give at most 5 squares in one row, 10 per row in two and 15 per row in three; beyond
// 45 systems the four rows just grow longer. The result is at least 1 even without systems, so it
// can be divided by.
int ConnectionMapWidget::findNumberOfRows(const QSize&) const
{
    const int count = m_systems.size();
    if (count <= 5)
        return 1;
    if (count <= 20)
        return 2;
    if (count <= 45)
        return 3;
    return 4;
}

// Lays the squares out row by row and derives the size hint from them; true when the hint changed.
// For 12 systems at height 33 there are 2 rows of 6 with cells of (33 - 1) / 2 = 16, and the pixel
// left over holds the bottom outline.
bool ConnectionMapWidget::buildSystemGeometry(const QSize& size)
{
    const QSize oldHint = m_sizeHint;
    const int count = m_systems.size();
    const int rows = findNumberOfRows(size);
    // A height of a pixel or less leaves squares without area; a negative side would
    // make a rectangle that still contains points.
    const int cell = qMax(0, (size.height() - 1) / rows);
    const int perRow = static_cast<int>(std::ceil(static_cast<double>(count) / rows));

    m_sizeHint = MinimalHint;
    int column = 0;
    int row = 0;
    for (SystemConnectionInfo& info : m_systems) {
        info.rect = QRect(column * cell, row * cell, cell, cell);
        if (++column >= perRow) {
            ++row;
            column = 0;
        }
        const int right = info.rect.x() + cell - 1;
        const int bottom = info.rect.y() + cell - 1;
        // The outline is painted one pixel beyond the rectangle. With cells of 16 the sixth column
        // ends at 95, its outline lies at 96, so the width must be 97.
        if (right >= m_sizeHint.width())
            m_sizeHint.setWidth(right + 2);
        if (bottom > m_sizeHint.height())
            m_sizeHint.setHeight(bottom);
    }
    if (size.height() > m_sizeHint.height())
        m_sizeHint.setHeight(size.height());

    MSG_LOG(this, MsgLoggerEnums::Debug) << "systems " << count << ", limit " << m_sizeHint.width() << " X "
                                         << m_sizeHint.height() << ", size " << size.width() << " x "
                                         << size.height();
    return m_sizeHint != oldHint;
}

bool ConnectionMapWidget::checkSystemConnections(SystemConnectionInfo& info, const SystemInfo* system)
{
    if (!system)
        return false;
    bool changed = false;
    if (info.connected != system->connected) {
        info.connected = system->connected;
        changed = true;
    }
    // Without a model the used flag keeps its value.
    if (m_proxyModel) {
        const bool used = m_proxyModel->isSystemConnected(system->name);
        if (used != info.used) {
            info.used = used;
            changed = true;
        }
    }
    return changed;
}

// Merges the monitor's list into the table by system name. Systems are only added here, so one
// that leaves the list keeps its square and last state.
void ConnectionMapWidget::updateSystemConnections()
{
    const QMap<unsigned int, SystemInfo> systems = SysConnectMonitor::getInstance(this)->m_systems;
    if (systems.isEmpty())
        return;
    bool added = false;
    bool changed = false;
    for (const SystemInfo& system : systems) {
        auto entry = m_systems.find(system.name);
        if (entry != m_systems.end()) {
            // The check stands before the || because it also stores the new state; the other way
            // round, systems after the first change would be skipped.
            changed = checkSystemConnections(entry.value(), &system) || changed;
            continue;
        }
        SystemConnectionInfo info;
        checkSystemConnections(info, &system);
        m_systems.insert(system.name, info);
        added = true;
    }
    if (added) {
        // A new system has no place yet, and its arrival can alter the row count, so all squares
        // are laid out again.
        if (buildSystemGeometry(size())) {
            MSG_LOG(this, MsgLoggerEnums::Debug)
                << "adjust size to " << m_sizeHint.width() << " x " << m_sizeHint.height();
            updateGeometry();
        }
        update();
    } else if (changed) {
        update();
    }
}

void ConnectionMapWidget::updateModelConnections()
{
    // Without a model the list is empty, which marks every system as unused.
    const QStringList connected = m_proxyModel ? m_proxyModel->getConnectedSystems() : QStringList();
    bool changed = false;
    for (auto entry = m_systems.begin(); entry != m_systems.end(); ++entry) {
        const bool used = connected.contains(entry.key());
        if (used != entry->used) {
            entry->used = used;
            changed = true;
        }
    }
    if (changed)
        update();
}

void ConnectionMapWidget::connectedSystemsChanged()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "connectedSystemsChanged";
    // The model's flags can only be set on systems already in the table, so an empty table is
    // filled first.
    if (m_systems.isEmpty())
        updateSystemConnections();
    updateModelConnections();
}

void ConnectionMapWidget::systemListChanged()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "systemListChanged";
    updateSystemConnections();
}

bool ConnectionMapWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (auto entry = m_systems.cbegin(); entry != m_systems.cend(); ++entry) {
        // The border does not count for tooltips.
        if (entry->rect.contains(help->pos(), true)) {
            QToolTip::showText(help->globalPos(), entry.key(), this, entry->rect);
            return true;
        }
    }
    // An empty text hides a tooltip still showing from a square left before.
    QToolTip::showText(help->globalPos(), QString());
    event->ignore();
    return true;
}

// A click beside the squares emits an empty name. Neighbouring rectangles do not overlap: with
// cells of 16, x = 15 hits the first square and x = 16 the second.
void ConnectionMapWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->localPos().toPoint();
    QString name;
    for (auto entry = m_systems.cbegin(); entry != m_systems.cend(); ++entry) {
        if (entry->rect.contains(position)) {
            name = entry.key();
            break;
        }
    }
    event->accept();
    emit activated(name);
}

void ConnectionMapWidget::keyPressEvent(QKeyEvent* event)
{
    if (!hasFocus() || event->key() != Qt::Key_Enter)
        return;
    event->accept();
    // No square is singled out by the keyboard, so the name is empty, as for a click beside the
    // squares.
    emit activated(QString());
}

void ConnectionMapWidget::paintEvent(QPaintEvent*)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "paint for size " << rect().width() << " x " << rect().height();
    QPainter painter(this);
    const bool focused = hasFocus();
    for (const SystemConnectionInfo& info : qAsConst(m_systems))
        info.draw(painter, focused);
}

void ConnectionMapWidget::resizeEvent(QResizeEvent* event)
{
    // Announcing only a changed hint keeps layout and resize from triggering each other endlessly.
    if (buildSystemGeometry(event->size()))
        updateGeometry();
    update();
}
