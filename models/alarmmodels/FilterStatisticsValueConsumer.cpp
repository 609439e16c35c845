/*
 * Follows a data point that holds a filter's name and JSON, counts alarms with that filter through
 * a FilterStatistics it owns, and keeps one processor per placeholder in use. setFilterDpName()
 * connects; the hot link then hands each name and JSON pair to setDpData(), which parses it and
 * lets setFilter() replace the statistics. Model, single-row flag and mirror are stored here so
 * that every replacement receives them. A new template or colour source rebuilds the processors,
 * which forgets the values they remembered.
 */
#include "FilterStatisticsValueConsumer.h"

#include "AlarmsModel.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsValueColor.h"
#include "FilterStatisticsValueCount.h"
#include "FilterStatisticsValueName.h"
#include "FilterStatisticsValueTime.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "WildcardConfig.h"
#include "converter.h"

// These texts are both searched for in the templates and used as keys of m_statProcessors. The
// closing brace keeps them apart: a search for "%{came}" does not hit "%{cameBg}".
const QString FilterStatisticsValueConsumer::FilterName = QStringLiteral("%{name}");
const QString FilterStatisticsValueConsumer::TotalCount = QStringLiteral("%{total}");
const QString FilterStatisticsValueConsumer::TotalBackColor = QStringLiteral("%{totalBg}");
const QString FilterStatisticsValueConsumer::TotalForeColor = QStringLiteral("%{totalFg}");
const QString FilterStatisticsValueConsumer::TotalLastTime = QStringLiteral("%{totalTime}");
const QString FilterStatisticsValueConsumer::CameCount = QStringLiteral("%{came}");
const QString FilterStatisticsValueConsumer::CameBackColor = QStringLiteral("%{cameBg}");
const QString FilterStatisticsValueConsumer::CameForeColor = QStringLiteral("%{cameFg}");
const QString FilterStatisticsValueConsumer::CameLastTime = QStringLiteral("%{cameTime}");
const QString FilterStatisticsValueConsumer::WentCount = QStringLiteral("%{went}");
const QString FilterStatisticsValueConsumer::WentBackColor = QStringLiteral("%{wentBg}");
const QString FilterStatisticsValueConsumer::WentForeColor = QStringLiteral("%{wentFg}");
const QString FilterStatisticsValueConsumer::WentLastTime = QStringLiteral("%{wentTime}");
const QString FilterStatisticsValueConsumer::NotAckCount = QStringLiteral("%{notAck}");
const QString FilterStatisticsValueConsumer::NotAckBackColor = QStringLiteral("%{notAckBg}");
const QString FilterStatisticsValueConsumer::NotAckForeColor = QStringLiteral("%{notAckFg}");
const QString FilterStatisticsValueConsumer::NotAckLastTime = QStringLiteral("%{notAckTime}");
const QString FilterStatisticsValueConsumer::NewCount = QStringLiteral("%{new}");
const QString FilterStatisticsValueConsumer::NewBackColor = QStringLiteral("%{newBg}");
const QString FilterStatisticsValueConsumer::NewForeColor = QStringLiteral("%{newFg}");
const QString FilterStatisticsValueConsumer::NewLastTime = QStringLiteral("%{newTime}");
const QString FilterStatisticsValueConsumer::ForceFilteredCount = QStringLiteral("%{forceFiltered}");

namespace {
int flag(bool value)
{
    return value ? 1 : 0;
}

// Used for log output only, where a pointer is shown as a number.
quintptr number(const void* address)
{
    return reinterpret_cast<quintptr>(address);
}

// The keys of one statistics type with the colour sources of its colour keys.
struct TypeKeys
{
    FilterStatistics::StatisticsType type;
    // The strings are references to the static keys above, which outlive the table that
    // buildStatProcessors() sets up on its stack.
    const QString& count;
    const QString& backColor;
    FilterViewItemConfiguration::StatsColorSource backSource;
    const QString& foreColor;
    FilterViewItemConfiguration::StatsColorSource foreSource;
    const QString& lastTime;
};
}

// ---- hot link ---------------------------------------------------------------------------------

FilterStatisticsValueConsumer::FilterConfigHotLink::FilterConfigHotLink(FilterStatisticsValueConsumer* owner)
    : m_consumer(owner), m_consumerGone(owner == nullptr)
{
}

FilterStatisticsValueConsumer::FilterConfigHotLink::~FilterConfigHotLink() = default;

// Handles the answer to the connect request, which carries the initial values. After
// m_consumerGone is set, m_consumer may point to a deleted object, so the flag is tested before
// any use of it, logging included.
void FilterStatisticsValueConsumer::FilterConfigHotLink::hotLinkCallBack(DpMsgAnswer& answer)
{
    if (m_consumerGone)
        return;
    MSG_LOG(m_consumer, MsgLoggerEnums::Info) << "[FilterStatisticsValueConsumer::FilterConfigHotLink] Receiving DpMsgAnswer";
    // The flag is tested again before every further group, because handling one group can lead to
    // a disconnect or to the end of the consumer.
    for (AnswerGroup* group = answer.getFirstGroup(); group && !m_consumerGone; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getError()) {
            MSG_LOG(m_consumer, MsgLoggerEnums::Critical)
                << "[FilterStatisticsValueConsumer::FilterConfigHotLink] Receiving DpMsgAnswer error: "
                << error->toString().toQString();
            // One faulty group ends the whole answer; groups handled before it stay applied.
            return;
        }
        QList<Variable*> values;
        for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem())
            values.append(item->getValue());
        parseVarList(values);
    }
}

// Handles value changes after the connect. An error is only logged here, so the filter set before
// stays in use and the displayed text is left alone.
void FilterStatisticsValueConsumer::FilterConfigHotLink::hotLinkCallBack(DpHLGroup& group)
{
    if (m_consumerGone)
        return;
    MSG_LOG(m_consumer, MsgLoggerEnums::Info) << "[FilterConfigHotLink] Receiving  DpHLGroup";
    if (const ErrClass* error = group.getError()) {
        MSG_LOG(m_consumer, MsgLoggerEnums::Critical) << "[FilterConfigHotLink] error arrived: "
                                                      << error->getErrorText().toQString();
        return;
    }
    QList<Variable*> values;
    for (AnswerItem* item = group.getFirstItem(); item; item = group.getNextItem())
        values.append(item->getValue());
    parseVarList(values);
}

void FilterStatisticsValueConsumer::FilterConfigHotLink::parseVarList(const QList<Variable*>& values)
{
    if (m_consumerGone)
        return;
    // Name and JSON are accepted only as a pair. A group with one value or three is dropped as a
    // whole, and the present filter stays.
    if (values.size() != 2) {
        MSG_LOG(m_consumer, MsgLoggerEnums::Critical)
            << "[FilterStatisticsValueConsumer::FilterConfigHotLink]: list of variables contains " << values.size()
            << ", while 2 items are expected";
        return;
    }
    // The positions follow the element list in setFilterDpName(): FilterName first, FilterJSON
    // second. Reordering that list would swap the two values here.
    const QString name = converter::anyVariableToVariant(m_consumer, values.at(0)).toString();
    const QString json = converter::anyVariableToVariant(m_consumer, values.at(1)).toString();
    m_consumer->setDpData(name, json);
}

// ---- consumer -----------------------------------------------------------------------------------

FilterStatisticsValueConsumer::FilterStatisticsValueConsumer(const WildcardConfig& wildcards)
    : MsgLoggingProducer(&wildcards)
    , m_statistics(nullptr)
    , m_backColorSource(FilterViewItemConfiguration::None)
    , m_backColorSourceProcessor(nullptr)
    , m_foreColorSource(FilterViewItemConfiguration::None)
    , m_foreColorSourceProcessor(nullptr)
    , m_currentFilter(this, QString())
    , m_textHasColorKey(false)
    , m_singleRowPerPair(false)
    , m_matchCurrentFilter(false)
    , m_hotLink(nullptr)
    , m_connected(false)
{
    setErrorState(QStringLiteral("Filter statistics consumer is not configured"));
    // Both templates are still empty and both colour sources are None, so this first build makes
    // only the name processor.
    FilterStatisticsValueConsumer::buildStatProcessors();
}

FilterStatisticsValueConsumer::~FilterStatisticsValueConsumer()
{
    // The hot link can outlive the consumer. disconnect() marks it only while m_connected is true,
    // so it is marked here whatever the connection state.
    if (m_hotLink)
        m_hotLink->m_consumerGone = true;
    disconnect();
    FilterStatisticsValueConsumer::clearStatProcessors();
    delete m_statistics;
}

// Switches to another data point. With a non-empty name the old statistics stay until the new
// point delivers a usable filter, also when connecting fails; an empty name replaces them at once.
void FilterStatisticsValueConsumer::setFilterDpName(const QString& dpName)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): set new DP " << dpName;
    setMatchCurrentFilter(false);
    if (dpName.isEmpty()) {
        // The data point followed so far must not reach the consumer any more.
        disconnect();
        m_filterDpName = dpName;
        setFilter(QString(), SourceAndFilter(this, QString()));
        // Set after disconnect(), which may have put its own message into the tooltip.
        setErrorState(QStringLiteral("Empty filter config DP name"));
        return;
    }
    // Must run while m_dpIdentList still holds the identifiers of the old connection, because
    // dpDisconnect() is called with them and getDpIds() is given the same list next. The name
    // changes afterwards, so the log lines of disconnect() still show the old data point.
    disconnect();
    m_filterDpName = dpName;
    const QStringList elements{dpName + QStringLiteral(".FilterName"), dpName + QStringLiteral(".FilterJSON")};
    QString error;
    // When this fails, m_hotLink is null and m_connected false from disconnect() above, so a later
    // disconnect() asks nothing of the platform.
    if (!converter::getDpIds(this, elements, m_dpIdentList, error)) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): getDpIds() failed: " << error;
        setErrorState(error);
        return;
    }
    m_hotLink = new FilterConfigHotLink(this);
    // The platform owns the answer object from here on (it is deleted at once when refused).
    m_connected = Manager::dpConnect(m_dpIdentList, Manager::eventId, m_hotLink, true);
    if (m_connected) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): dpConnect() succeded";
    } else {
        // The refused object is already deleted, so the pointer is only dropped; deleting it here
        // would be a second delete.
        m_hotLink = nullptr;
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): dpConnect() failed";
        setErrorState(QStringLiteral("Connection to DP %1 failed").arg(dpName));
    }
}

// Can be called in any state. Without a connection it makes no platform call and keeps the present
// error text, but still empties the identifier list and withdraws the filter match.
void FilterStatisticsValueConsumer::disconnect()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): disconnect called, m_connected: "
                                         << flag(m_connected);
    if (m_connected) {
        // Whatever the platform answers, nothing of this connection reaches the
        // consumer any more; the platform deletes the object with its connection.
        if (m_hotLink)
            m_hotLink->m_consumerGone = true;
        // A refusal is only logged. The members below are cleared either way, so the consumer
        // counts as disconnected and can connect again.
        if (!Manager::dpDisconnect(m_dpIdentList, Manager::eventId, m_hotLink)) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to disconnect in FilterStatisticsValueConsumer destructor";
        }
        setErrorState(QStringLiteral("Disconnected from config DP"));
    }
    m_hotLink = nullptr;
    m_connected = false;
    m_dpIdentList.clear();
    // Only the match flag is withdrawn: m_statistics keeps its filter and getFilter() still
    // returns it.
    setMatchCurrentFilter(false);
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): disconnect finish";
}

// Returns false when the JSON gives no filter; the previous statistics then keep counting, and
// only text and tooltip show the failure.
bool FilterStatisticsValueConsumer::setDpData(const QString& filterName, const QString& filterJson)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): set new filterName " << filterName
                                         << ", JSON: " << filterJson;
    // Saved filters are always read with the default wildcard characters.
    const WildcardConfig wildcards(this);
    QString error;
    const SourceAndFilter filter = FilterRuleContainer::createFromJson(wildcards, filterJson, filterName, error);
    // A null filter is the only sign of failure that is tested; the error string serves just for
    // the messages below.
    if (!filter.isNull()) {
        setFilter(filterName, filter);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): set new filterName " << filterName
                                             << " done";
        return true;
    }
    MSG_LOG(this, MsgLoggerEnums::Critical) << "error parsing filter definition for filter " << filterName << ": "
                                            << error;
    setErrorState(QStringLiteral("Error parsing filter config: %1").arg(error));
    return false;
}

// Replaces the statistics object instead of changing its filter, so counts, colours and times
// start anew for the given filter.
void FilterStatisticsValueConsumer::setFilter(const QString& name, const SourceAndFilter& filter)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): setting filter, name " << name
                                         << ", filter " << filter.toString();
    if (m_statistics) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): deleting existing statistics";
        // Unbinds the old statistics from the model before it is deleted.
        m_statistics->setModel(QSharedPointer<AlarmsModel>());
        delete m_statistics;
    }
    // The last argument asks for more than the alarm count, since the colour and time placeholders
    // read the worst alarm and the last time.
    m_statistics = new FilterStatistics(this, name, filter, false);
    m_statistics->setSingleRowPerPair(m_singleRowPerPair);
    m_statistics->setMirror(m_mirror);
    // Comes after the single-row flag and the mirror because setModel() counts the rows: they are
    // then counted with the final settings.
    m_statistics->setModel(m_model);
    // Compares with the filter last given to compareWithCurrentFilter(), so the match follows a
    // newly loaded filter without another call by the owner.
    setMatchCurrentFilter(filter.isFilterEqual(m_currentFilter));
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): finish setting filter, name " << name;
}

void FilterStatisticsValueConsumer::setModel(const QSharedPointer<AlarmsModel>& model)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): setting model " << number(model.data())
                                         << ", statistics is " << number(m_statistics);
    // Stored even when there are no statistics yet; setFilter() binds them to it later. The
    // single-row flag and the mirror are kept in the same way.
    m_model = model;
    if (m_statistics)
        m_statistics->setModel(model);
}

void FilterStatisticsValueConsumer::setSingleRowPerPair(bool single)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): setting single row " << flag(single)
                                         << ", statistics is " << number(m_statistics);
    m_singleRowPerPair = single;
    if (m_statistics)
        m_statistics->setSingleRowPerPair(single);
}

void FilterStatisticsValueConsumer::setMirror(SystemConnectionsControl* mirror)
{
    m_mirror = mirror;
    if (m_statistics)
        m_statistics->setMirror(mirror);
}

void FilterStatisticsValueConsumer::connectedSystemsChanged()
{
    if (m_statistics)
        m_statistics->connectedSystemsChanged();
}

// Returns a copy, so the result stays usable after setFilter() has deleted the statistics.
SourceAndFilter FilterStatisticsValueConsumer::getFilter() const
{
    return m_statistics ? m_statistics->getFilter() : SourceAndFilter(this, QString());
}

// Tells whether the match changed, not whether the filters match: passing the same matching filter
// twice to a consumer without a match returns true, then false.
bool FilterStatisticsValueConsumer::compareWithCurrentFilter(const SourceAndFilter& current)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): comparing filter";
    // Stored before the early return, since setFilter() and later filter loads compare with it
    // even if the match is the same now.
    m_currentFilter = current;
    const bool match = getFilter().isFilterEqual(current);
    if (match == m_matchCurrentFilter) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): comparing filter = FALSE";
        return false;
    }
    // Set before the notification, so that matchCurrentFilterChanged() finds the new value.
    m_matchCurrentFilter = match;
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): comparing filter = TRUE";
    matchCurrentFilterChanged();
    return true;
}

// Does nothing here. It is called after m_matchCurrentFilter has taken a different value, never
// for an unchanged one.
void FilterStatisticsValueConsumer::matchCurrentFilterChanged()
{
}

// Changes the flag but leaves m_currentFilter alone, so a filter loaded later can match it again.
void FilterStatisticsValueConsumer::setMatchCurrentFilter(bool match)
{
    if (match == m_matchCurrentFilter)
        return;
    m_matchCurrentFilter = match;
    matchCurrentFilterChanged();
}

// Overwrites the displayed text and tooltip only. The templates, the processors and the statistics
// remain as they are.
void FilterStatisticsValueConsumer::setErrorState(const QString& text)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): setting error state: " << text;
    m_text = QStringLiteral("???");
    m_toolTip = text;
}

// ---- templates and processors ---------------------------------------------------------------------

void FilterStatisticsValueConsumer::setBackColorSource(FilterViewItemConfiguration::StatsColorSource source)
{
    // Stored before the rebuild, because addStatProcessorColor() compares every colour key's
    // source with it.
    m_backColorSource = source;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::setForeColorSource(FilterViewItemConfiguration::StatsColorSource source)
{
    m_foreColorSource = source;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::setTextTemplate(const QString& text)
{
    // The text template decides which processors exist and, unlike the tooltip template, also sets
    // m_textHasColorKey when it holds a colour key.
    m_textTemplate = text;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::setTooTipTemplate(const QString& text)
{
    m_toolTipTemplate = text;
    buildStatProcessors();
}

void FilterStatisticsValueConsumer::clearStatProcessors()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): clearing stats processors "
                                         << m_statProcessors.size();
    // qDeleteAll() frees the processors but leaves their pointers in the container, so clear() has
    // to follow.
    qDeleteAll(m_statProcessors);
    m_statProcessors.clear();
    // Both pointers refer to processors owned by m_statProcessors and would dangle after the
    // deletion above.
    m_backColorSourceProcessor = nullptr;
    m_foreColorSourceProcessor = nullptr;
    m_textHasColorKey = false;
}

// Builds the set from scratch, so keys that have left the templates disappear. With the text
// "%{came}/%{total}", an empty tooltip and no colour sources, three processors result: name, total
// count and came count.
void FilterStatisticsValueConsumer::buildStatProcessors()
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): building stats processors, initial "
                                         << m_statProcessors.size();
    clearStatProcessors();
    // Made without looking at the templates, unlike the processors below.
    m_statProcessors.insert(FilterName, new FilterStatisticsValueName());
    typedef FilterViewItemConfiguration Config;
    const TypeKeys types[] = {
        {FilterStatistics::Total, TotalCount, TotalBackColor, Config::TotalBg, TotalForeColor, Config::TotalFg,
         TotalLastTime},
        {FilterStatistics::Came, CameCount, CameBackColor, Config::CameBg, CameForeColor, Config::CameFg,
         CameLastTime},
        {FilterStatistics::Went, WentCount, WentBackColor, Config::WentBg, WentForeColor, Config::WentFg,
         WentLastTime},
        {FilterStatistics::NotAck, NotAckCount, NotAckBackColor, Config::NotAckedBg, NotAckForeColor,
         Config::NotAckedFg, NotAckLastTime},
        {FilterStatistics::New, NewCount, NewBackColor, Config::NewBg, NewForeColor, Config::NewFg, NewLastTime},
    };
    for (const TypeKeys& keys : types) {
        addStatProcessorCount(keys.count, keys.type);
        addStatProcessorColor(keys.backColor, keys.type, keys.backSource);
        addStatProcessorColor(keys.foreColor, keys.type, keys.foreSource);
        addStatProcessorTime(keys.lastTime, keys.type);
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): building stats processors, final "
                                         << m_statProcessors.size();
}

// A plain, case-sensitive substring search, so "%{camebg}" in a template is not taken for
// "%{cameBg}".
bool FilterStatisticsValueConsumer::templatesContain(const QString& key) const
{
    return m_textTemplate.contains(key) || m_toolTipTemplate.contains(key);
}

bool FilterStatisticsValueConsumer::addStatProcessorCount(const QString& key, FilterStatistics::StatisticsType type)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor count " << key << ", type "
                                         << static_cast<int>(type);
    const bool built = templatesContain(key);
    if (built) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): addin new processor count " << key;
        // value() gives null for an absent key, and deleting null does nothing. An existing
        // processor has to be freed here, because insert() would only overwrite its pointer.
        delete m_statProcessors.value(key);
        m_statProcessors.insert(key, new FilterStatisticsValueCount(type));
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor count " << key
                                         << ": result " << flag(built);
    return built;
}

bool FilterStatisticsValueConsumer::addStatProcessorTime(const QString& key, FilterStatistics::StatisticsType type)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor time " << key << ", type "
                                         << static_cast<int>(type);
    const bool built = templatesContain(key);
    if (built) {
        delete m_statProcessors.value(key);
        m_statProcessors.insert(key, new FilterStatisticsValueTime(type));
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor time " << key << ", type "
                                         << static_cast<int>(type) << ", result is " << flag(built);
    return built;
}

bool FilterStatisticsValueConsumer::addStatProcessorColor(const QString& key, FilterStatistics::StatisticsType type,
                                                          FilterViewItemConfiguration::StatsColorSource source)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor color " << key << ", type "
                                         << static_cast<int>(type) << ", colorSource " << static_cast<int>(source);
    // None is also the unset value of m_backColorSource and m_foreColorSource. Without this test
    // it would equal an unset source below and be taken for the display's own colour.
    if (source == FilterViewItemConfiguration::None) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "unexpected call of addStatProcessorColor() with empty colorSource";
        return false;
    }
    bool built = false;
    const bool inText = m_textTemplate.contains(key);
    if (inText) {
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor color " << key
                                             << ": text template contain key";
        m_textHasColorKey = true;
    }
    if (source == m_backColorSource || source == m_foreColorSource || inText) {
        // The display's own colours come from this processor whatever the templates hold.
        built = true;
    } else {
        // A colour key found only in the tooltip still gets a processor but leaves
        // m_textHasColorKey unchanged.
        built = m_toolTipTemplate.contains(key);
        MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor color " << key
                                             << ": tooltip template contain key: " << flag(built);
    }
    if (built) {
        FilterStatisticsValue* processor = new FilterStatisticsValueColor(type, source);
        delete m_statProcessors.value(key);
        m_statProcessors.insert(key, processor);
        // These pointers only borrow the processor, which the container owns. When back and fore
        // colour are set to the same source, both point to the one processor.
        if (source == m_backColorSource)
            m_backColorSourceProcessor = processor;
        if (source == m_foreColorSource)
            m_foreColorSourceProcessor = processor;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): add processor color " << key
                                         << " finish, result " << flag(built) << ", backColorSourceProcessor "
                                         << number(m_backColorSourceProcessor) << ", foreColorSourceProcessor "
                                         << number(m_foreColorSourceProcessor);
    return built;
}

// Searches the colours remembered by the last change tests, not the present statistics. After a
// rebuild a colour processor cannot match until its change test has run. Names are compared as
// strings, so "red" and "#ff0000" are different colours.
bool FilterStatisticsValueConsumer::isColorUsed(const QString& color) const
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): check if color used " << color;
    // A colour processor starts with an empty m_lastText, so an empty colour would otherwise count
    // as used.
    if (color.isEmpty())
        return false;
    for (const FilterStatisticsValue* processor : m_statProcessors) {
        // The source test limits the search to colour processors, so text remembered by another
        // kind of value, such as a filter called "red", does not count as a colour.
        if (processor->getColorSource() != FilterViewItemConfiguration::None && processor->m_lastText == color) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): check if color used " << color
                                                 << ": YES";
            return true;
        }
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "DP(" << m_filterDpName << "): check if color used " << color << ": NO";
    return false;
}
