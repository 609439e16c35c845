#include "SentCounts.h"

#include "AlarmsProxyModel.h"
#include "FilterStatistics.h"

SentCounts::SentCounts(AlarmsProxyModel* view) : QObject(view)
{
    connect(view, &AlarmsProxyModel::footerDataChanged, this, [this](const QVariantMap& footer) {
        // An inner proxy of a chain sends empty footers, which the view relays.
        if (!footer.isEmpty())
            m_footer = footer;
    });
    connect(view, &AlarmsProxyModel::statsChanged, this, [this, view](const FilterStatistics* statistics) {
        const QVariantMap all = statistics->getAsMap();
        m_statistics.clear();
        for (const char* key : {"%{total}", "%{notAck}", "%{new}"})
            m_statistics.insert(QLatin1String(key), all.value(QLatin1String(key)));
        ++m_statisticsSent;
        // The screen asks for its footer again whenever the statistics change.
        view->viewFooterUpdated(footerNames());
    });
    view->viewFooterUpdated(footerNames());
}

const QStringList& SentCounts::footerNames()
{
    static const QStringList names{QStringLiteral("total_alarms_count"), QStringLiteral("filtered_alarms_count"),
                                   QStringLiteral("unack_total_count")};
    return names;
}
