#ifndef FILTERSTATISTICSVALUECONSUMER_H
#define FILTERSTATISTICSVALUECONSUMER_H

#include "DpIdentList.h"
#include "FilterStatistics.h"
#include "FilterViewItemConfiguration.h"
#include "HotLinkWaitForAnswer.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class AlarmsModel;
class FilterStatisticsValue;
class Variable;
class WildcardConfig;

// What one statistics display shows for one saved filter: it follows the filter's
// name and JSON text in a filter configuration data point, keeps statistics of that
// filter on an alarm model, tells whether the filter equals the screen's current one
// and keeps the value processors that fill the display's text and tooltip templates
// and its colours. A display class derives from it and renders; this class draws
// nothing. GUI thread only.
class FilterStatisticsValueConsumer : public MsgLoggingProducer
{
public:
    // The answer object of one connection to the filter data point. It reaches its
    // consumer only while that consumer lives and keeps the connection.
    class FilterConfigHotLink : public HotLinkWaitForAnswer
    {
    public:
        explicit FilterConfigHotLink(FilterStatisticsValueConsumer* owner);
        ~FilterConfigHotLink() override;

        void hotLinkCallBack(DpMsgAnswer& answer) override;
        void hotLinkCallBack(DpHLGroup& group) override;
        // Hands the filter name and JSON text of the two values to the consumer.
        void parseVarList(const QList<Variable*>& values);

        FilterStatisticsValueConsumer* m_consumer;
        bool m_consumerGone;
    };

    // The keys a template may contain.
    static const QString FilterName;
    static const QString TotalCount;
    static const QString TotalBackColor;
    static const QString TotalForeColor;
    static const QString TotalLastTime;
    static const QString CameCount;
    static const QString CameBackColor;
    static const QString CameForeColor;
    static const QString CameLastTime;
    static const QString WentCount;
    static const QString WentBackColor;
    static const QString WentForeColor;
    static const QString WentLastTime;
    static const QString NotAckCount;
    static const QString NotAckBackColor;
    static const QString NotAckForeColor;
    static const QString NotAckLastTime;
    static const QString NewCount;
    static const QString NewBackColor;
    static const QString NewForeColor;
    static const QString NewLastTime;
    static const QString ForceFilteredCount;

    // The wildcard configuration serves as the logging parent only.
    explicit FilterStatisticsValueConsumer(const WildcardConfig& wildcards);
    ~FilterStatisticsValueConsumer() override;

    FilterStatisticsValueConsumer(const FilterStatisticsValueConsumer&) = delete;
    FilterStatisticsValueConsumer& operator=(const FilterStatisticsValueConsumer&) = delete;

    // Reads and follows the filter of another configuration data point; an empty
    // name leaves the data point followed so far.
    virtual void setFilterDpName(const QString& dpName);
    // Parses a filter and makes it current; false when the text is no valid filter.
    virtual bool setDpData(const QString& filterName, const QString& filterJson);
    // Replaces the statistics by statistics of this filter.
    virtual void setFilter(const QString& name, const SourceAndFilter& filter);
    virtual void setModel(const QSharedPointer<AlarmsModel>& model);
    virtual void setBackColorSource(FilterViewItemConfiguration::StatsColorSource source);
    virtual void setForeColorSource(FilterViewItemConfiguration::StatsColorSource source);
    virtual void setTextTemplate(const QString& text);
    virtual void setTooTipTemplate(const QString& text);
    // Called whenever the match with the screen's current filter changes.
    virtual void matchCurrentFilterChanged();
    virtual void clearStatProcessors();
    virtual void buildStatProcessors();

    // A copy of the statistics' filter; an empty filter without statistics.
    SourceAndFilter getFilter() const;
    void setSingleRowPerPair(bool single);
    // The record of system wishes by which the statistics count live alarms (the proxy
    // model of the view beside the display), as the view's own statistics do; null
    // counts every system. Only stored: connectedSystemsChanged counts anew.
    void setMirror(SystemConnectionsControl* mirror);
    // The wishes of the mirrored record changed: the statistics count anew.
    void connectedSystemsChanged();
    // Stores the screen's filter; true when the match state changed.
    bool compareWithCurrentFilter(const SourceAndFilter& current);
    bool addStatProcessorCount(const QString& key, FilterStatistics::StatisticsType type);
    bool addStatProcessorColor(const QString& key, FilterStatistics::StatisticsType type,
                               FilterViewItemConfiguration::StatsColorSource source);
    bool addStatProcessorTime(const QString& key, FilterStatistics::StatisticsType type);
    // Whether a colour processor shows the colour now.
    bool isColorUsed(const QString& color) const;
    // The display shows "???" with the text as its tooltip.
    void setErrorState(const QString& text);
    // Ends the connection to the filter data point.
    void disconnect();

    QMap<QString, FilterStatisticsValue*> m_statProcessors;
    QString m_filterDpName;
    FilterStatistics* m_statistics;
    QSharedPointer<AlarmsModel> m_model;
    QString m_textTemplate;
    QString m_text;
    QString m_toolTipTemplate;
    QString m_toolTip;
    FilterViewItemConfiguration::StatsColorSource m_backColorSource;
    FilterStatisticsValue* m_backColorSourceProcessor;
    FilterViewItemConfiguration::StatsColorSource m_foreColorSource;
    FilterStatisticsValue* m_foreColorSourceProcessor;
    SourceAndFilter m_currentFilter;
    bool m_textHasColorKey;
    bool m_singleRowPerPair;
    bool m_matchCurrentFilter;
    DpIdentList m_dpIdentList;
    // The answer object of the connection held now; the platform owns it. Null while
    // not connected: an object whose connection ended is detached and forgotten.
    FilterConfigHotLink* m_hotLink;
    bool m_connected;

private:
    void setMatchCurrentFilter(bool match);
    bool templatesContain(const QString& key) const;

    // Handed to every statistics object; not owned.
    SystemConnectionsControl* m_mirror = nullptr;
};

#endif // FILTERSTATISTICSVALUECONSUMER_H
