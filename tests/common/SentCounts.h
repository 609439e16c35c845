#ifndef SENTCOUNTS_H
#define SENTCOUNTS_H

#include <QObject>
#include <QStringList>
#include <QVariantMap>

class AlarmsProxyModel;

// The last counts a view sent, as a screen hands them on: the footer of the three
// counts (footerDataChanged) and the statistics (statsChanged), read when they were
// sent. Like a screen it asks the view for the footer at once and whenever the
// statistics change.
class SentCounts : public QObject
{
    Q_OBJECT

public:
    explicit SentCounts(AlarmsProxyModel* view);

    static const QStringList& footerNames();

    QVariantMap m_footer;
    // "%{total}", "%{notAck}" and "%{new}" of the statistics last sent.
    QVariantMap m_statistics;
    int m_statisticsSent = 0;
};

#endif // SENTCOUNTS_H
