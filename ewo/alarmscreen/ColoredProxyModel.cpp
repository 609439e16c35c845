/*
 * Turns the font and colour names that the base proxy model returns into the Qt objects a view
 * paints with. The engine that resolves the names is obtained at construction and also handed to
 * the alarms model. Other roles pass through unchanged.
 */
#include "ColoredProxyModel.h"

#include "AlarmsModel.h"
#include "ColorEngine.h"

#include <QBrush>
#include <QFont>

ColoredProxyModel::ColoredProxyModel(const ProxyModelConfiguration& config, QObject* parent)
    : AlarmsProxyModel(config, parent), m_colorEngine(ColorEngine::getInstance(&config))
{
    connect(m_colorEngine.data(), &ColorEngine::colorChanged, this, &ColoredProxyModel::colorChanged);
    setColorEngine();
}

ColoredProxyModel::~ColoredProxyModel()
{
    // Drops this model's reference before the base class destructor runs.
    m_colorEngine.reset();
}

void ColoredProxyModel::setColorEngine()
{
    // Without an alarms model or an engine this does nothing.
    if (getAlarmsModel() && m_colorEngine)
        getAlarmsModel()->setColorEngine(m_colorEngine.staticCast<ColorUsageCounter>());
}

void ColoredProxyModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

QVariant ColoredProxyModel::data(const QModelIndex& index, int role) const
{
    const QVariant value = AlarmsProxyModel::data(index, role);
    // An invalid value stays invalid, so the view uses its own defaults.
    if (!value.isValid() || !m_colorEngine)
        return value;
    switch (role) {
    case Qt::FontRole: {
        const QString text = value.toString();
        QFont font;
        // Both words are searched separately: "Bold Italic" sets both, and text with neither
        // yields the default font.
        if (text.contains(QLatin1String("bold"), Qt::CaseInsensitive))
            font.setWeight(QFont::Bold);
        if (text.contains(QLatin1String("italic"), Qt::CaseInsensitive))
            font.setItalic(true);
        return font;
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const QSharedPointer<Color> color = m_colorEngine->getColor(value.toString());
        // An invalid variant means no colour for the cell.
        if (!color || color->getName().isEmpty() || color->getEntries().isEmpty())
            return QVariant();
        // A name that no colour stands for leaves the view's palette, so that the row
        // stays readable, rather than painting the engine's black stand-in.
        const QColor current = color->getResolvedColor();
        if (!current.isValid())
            return QVariant();
        if (role == Qt::BackgroundRole)
            return QBrush(current);
        return current;
    }
    default:
        return value;
    }
}
