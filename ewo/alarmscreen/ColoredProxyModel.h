#ifndef COLOREDPROXYMODEL_H
#define COLOREDPROXYMODEL_H

#include "AlarmsProxyModel.h"

#include <QColor>
#include <QSharedPointer>
#include <QString>

class ColorEngine;

// The proxy model of the alarm table: an AlarmsProxyModel whose styling values (a
// font description and colour names) become fonts, brushes and colours of the
// process-wide colour engine. It passes the engine's blink steps on, so the view can
// repaint the cells whose colour changed; data reads the colour's current step.
class ColoredProxyModel : public AlarmsProxyModel
{
    Q_OBJECT

public:
    ColoredProxyModel(const ProxyModelConfiguration& config, QObject* parent);
    ~ColoredProxyModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* sourceModel) override;

    // Makes the engine the final target of the colour counts of the bound alarm model.
    void setColorEngine();

signals:
    // A named colour in use switched to its next blink colour.
    void colorChanged(const QString& name, const QColor& newColor);

private:
    QSharedPointer<ColorEngine> m_colorEngine;
};

#endif // COLOREDPROXYMODEL_H
