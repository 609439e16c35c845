#ifndef CONNECTIONMAPWIDGET_H
#define CONNECTIONMAPWIDGET_H

#include "MsgLoggingProducer.h"
#include "SystemInfo.h"

#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class AlarmsProxyModel;
class QPainter;

// A compact strip with one square per known system, in up to four rows in name
// order: green when the system is connected and the view uses it, yellow when it is
// connected and not used, red when it is not connected. Hovering a square shows the
// system's name; a left click or the keypad Enter key emits activated.
class ConnectionMapWidget : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // One system of the strip.
    struct SystemConnectionInfo
    {
        QRect rect;
        bool connected = false;
        bool used = false;

        // Fills the square with the colour of its state, framed black when the strip
        // has the focus and gray otherwise.
        void draw(QPainter& painter, bool focused) const;
    };

    explicit ConnectionMapWidget(QWidget* parent);
    ~ConnectionMapWidget() override;

    // The proxy model whose connected systems the strip shows; null for none. The
    // first proxy model also connects the strip to the system monitor for good.
    void setProxyModel(AlarmsProxyModel* model);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int findNumberOfRows(const QSize& size) const;
    // Lays the squares out for the size; true when the size hint changed.
    bool buildSystemGeometry(const QSize& size);
    // Takes the monitor's state of the system and the proxy model's use of it; true
    // when anything changed.
    bool checkSystemConnections(SystemConnectionInfo& info, const SystemInfo* system);
    void updateSystemConnections();
    void updateModelConnections();

signals:
    void activated(const QString& systemName);

public slots:
    void connectedSystemsChanged();
    void systemListChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMap<QString, ConnectionMapWidget::SystemConnectionInfo> m_systems;
    QSize m_sizeHint;
    QPointer<AlarmsProxyModel> m_proxyModel;
    bool m_monitorConnected;
};

#endif // CONNECTIONMAPWIDGET_H
