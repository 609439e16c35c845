#ifndef FILTERSTATISTICSVIEW_H
#define FILTERSTATISTICSVIEW_H

#include "FilterStatisticsViewItem.h"
#include "FilterStatisticsWidget.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

class AlarmsModel;
class FilterStatistics;
class FilterStatisticsTab;
class Spoiler;
class WildcardConfig;

// The filter statistics area of the alarm screen: a tab widget with one statistics
// tab per filter statistics set data point, inside a collapsible area when asked for
// and laid horizontally. It is registered as consumer of the alarm model its cells
// count, hands the model, the pair mode, the orientation and the applied filter on to
// its tabs, forwards the signals of all cells and keeps each tab's title equal to its
// set name. GUI thread only.
class FilterStatisticsView : public QWidget, public SystemConnectionsControl
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ getOrientation WRITE setOrientation)
    Q_PROPERTY(bool useSpoiler READ getUseSpoiler WRITE setUseSpoiler)
    Q_PROPERTY(bool inGedi MEMBER m_inGedi DESIGNABLE false SCRIPTABLE false)

public:
    // The wildcard configuration serves only as logging producer.
    FilterStatisticsView(const WildcardConfig& wildcards, QWidget* parent = nullptr,
                         Qt::WindowFlags f = Qt::WindowFlags());
    ~FilterStatisticsView() override;

    QString instanceTypeName() const override;

    // Replaces all tabs by one per set data point and registers the view with the
    // model; false, with the reason in error, at the first set that cannot be watched.
    bool addConnections(const QStringList& dpNames, const QSharedPointer<AlarmsModel>& model, QString& error);
    void clearTabs();
    void setModel(const QSharedPointer<AlarmsModel>& model);
    void setSingleRowPerPair(bool singleRowPerPair);
    // The cells count live alarms of the systems this record (the proxy model of the
    // screen's table) wants, or, while it takes a data point list, every alarm of the
    // model, as the table shows them; null counts every system. Again with the same
    // record, the cells count anew once its wishes changed.
    void setMirror(SystemConnectionsControl* mirror) override;
    Qt::Orientation getOrientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    bool getUseSpoiler() const { return m_useSpoiler; }
    void setUseSpoiler(bool useSpoiler);
    void setTabBarPosition(QTabWidget::TabPosition position);
    void buildView();
    void clearView();
    void compareWithCurrentFilter(const SourceAndFilter& filter);
    // The filter configuration data points of all cells, each once.
    QStringList getAllIds() const;
    // The statistics of the first cell of that filter configuration data point, or
    // the single key "error".
    QMap<QString, QVariant> getFilterStatistics(const QString& filterId) const;

    Qt::Orientation m_orientation;
    QSharedPointer<AlarmsModel> m_model;
    SourceAndFilter m_currentFilter;
    QTabWidget* m_tabWidget;
    Spoiler* m_spoiler;
    bool m_singleRowPerPair;
    bool m_useSpoiler;
    bool m_inGedi;

signals:
    void statsChanged(const FilterStatistics* stats);
    void statsContentChanged(const QString& filterId, const QMap<QString, QVariant>& content);
    void filterMousePressed(FilterStatisticsWidget* source, int buttonNumber, int x, int y);
    void filterMouseClicked(FilterStatisticsWidget* source, int buttonNumber);

private slots:
    void processTabChange(int tabIdx);
    void updateTabText(int tabIdx, QString setName);

private:
    // The pages that are statistics tabs, in page order.
    QList<FilterStatisticsTab*> tabs() const;
    // Moves the consumer registration to the model.
    void registerWithModel(const QSharedPointer<AlarmsModel>& model);
    // Every tab, also those removed and not yet deleted, whose cells still count.
    QList<FilterStatisticsTab*> allTabs() const;
    // The cells count anew when the record's wishes differ from those they count by.
    void countByMirror();

    // What the cells count by: whether a record decides, the systems it shows and
    // whether it takes a data point list.
    bool m_countedByMirror = false;
    QStringList m_countedSystems;
    bool m_countedList = false;
    QStringList m_countedDpNames;
    // The record counted by went: the next record, or none, counts again.
    bool m_countedStale = false;
    // Forgets the record when it goes.
    QMetaObject::Connection m_mirrorGone;
};

#endif // FILTERSTATISTICSVIEW_H
