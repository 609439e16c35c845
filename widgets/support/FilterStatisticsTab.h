#ifndef FILTERSTATISTICSTAB_H
#define FILTERSTATISTICSTAB_H

#include "DpIdentList.h"
#include "FilterViewConfiguration.h"
#include "FilterStatisticsWidget.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QFrame>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class AlarmsModel;
class FilterConfigHotLink;
class FilterGridViewConfiguration;
class FilterStatistics;
class FilterViewItemConfiguration;
class QGridLayout;
class WildcardConfig;

// One filter statistics set: a frame whose statistics cells are laid out in a grid
// as the set's layout JSON says. The set name, the basic configuration data point
// name and the layout come either from the three elements ".SetName", ".ConfigDp"
// and ".SetJSON" of a watched set data point or directly through newDpData. The tab
// hands the alarm model, the pair mode and the applied filter on to its cells,
// forwards their signals and reports a changed set name. GUI thread only.
class FilterStatisticsTab : public QFrame, public SystemConnectionsControl
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ getOrientation WRITE setOrientation)

public:
    // The wildcard configuration serves only as logging producer.
    FilterStatisticsTab(const WildcardConfig& wildcards, QWidget* parent, int tabIndex);
    ~FilterStatisticsTab() override;

    // Watches the set data point; false, with the reason in error, when it cannot.
    bool connectToDp(const QString& dpName, const QSharedPointer<AlarmsModel>& model, QString& error);
    void setConfigDp(const QString& dpName, QString& error);
    void disconnectFromDp();
    // Rebuilds the cells from the three texts; the layout's error text when it cannot
    // be read, else empty.
    QString newDpData(const QString& setName, const QString& configDp, const QString& setJson);

    void setModel(const QSharedPointer<AlarmsModel>& model, bool singleRowPerPair);
    void setSingleRowPerPair(bool singleRowPerPair);
    // The cells count by the mirrored record's system wishes (only stored; see
    // connectedSystemsChanged).
    void setMirror(SystemConnectionsControl* mirror) override;
    // The wishes of the mirrored record changed: the cells count anew.
    void connectedSystemsChanged();
    void compareWithCurrentFilter(const SourceAndFilter& filter);
    // The filter configuration data points of the cells.
    QSet<QString> getAllIds() const;
    Qt::Orientation getOrientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    const QString& getSetName() const { return m_setName; }

    QString instanceTypeName() const override;

    void clearView();
    void buildView();
    void buildViewGrid();
    void buildViewTree();
    QGridLayout* getLayoutAfterStyling();
    FilterStatisticsWidget* createWidgetForGrid(const FilterGridViewConfiguration& grid,
                                                const FilterViewItemConfiguration& item);

signals:
    void statsChanged(const FilterStatistics* stats);
    void statsContentChanged(const QString& filterId, const QMap<QString, QVariant>& content);
    void filterMousePressed(FilterStatisticsWidget* source, int buttonNumber, int x, int y);
    void filterMouseClicked(FilterStatisticsWidget* source, int buttonNumber);
    void setNameChanged(int tabIdx, QString setName);

public:
    FilterViewConfiguration m_viewConfig;
    QString m_setName;
    int m_tabIndex;
    QSharedPointer<AlarmsModel> m_model;
    QString m_configDp;
    DpIdentList m_dpIdList;
    SourceAndFilter m_currentFilter;
    // Owned by the platform from dpConnect on; null while not connected.
    FilterConfigHotLink* m_hotLink;
    bool m_singleRowPerPair;
    Qt::Orientation m_orientation;
    bool m_connected;

private:
    // The cells: statistics widgets that are direct children of the tab.
    QList<FilterStatisticsWidget*> cells() const;
    // Takes the spacers of the previous build out of the layout and drops its stretches.
    void removeFillers(QGridLayout* layout);
};

#endif // FILTERSTATISTICSTAB_H
