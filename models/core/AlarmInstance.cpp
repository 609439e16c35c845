/*
 * Holds one alarm as a set of stored properties plus two identities, its own and its partner's,
 * and answers property requests from whichever of these owns the value. Identity properties go
 * through a small table of getters; the rest come from the base set, or, for the partner, from the
 * partner alarm looked up through the model. Values that are read often are cached in mutable
 * members, and each read of such a cache first runs keepDerivedCurrent(), which empties the caches
 * once the properties or the own identity's texts have changed. The model and the decoder fill in
 * row, model, partner identity and live value after construction, and postProcess() adds display
 * properties computed from values that must already be stored.
 */
#include "AlarmInstance.h"

#include "AlarmsModel.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"

#include <QPair>
#include <QStringList>
#include <QVector>

// Leaves both identities default-constructed. The own one can be completed later through setDpId()
// or setNames(), which refuse to touch an identity that is already valid. The row stays -1 until
// setRow() is called.
AlarmInstance::AlarmInstance(const MsgLoggingProducer* producer, Constants::SourceMode mode)
    : PropertiesSet(producer, mode),
      m_pendingValues(nullptr),
      m_row(-1),
      m_keepPartnerData(false),
      m_partnerFetched(false),
      m_acceptedByFilters(false)
{
}

AlarmInstance::AlarmInstance(const MsgLoggingProducer* producer, const AlarmIdent& ident,
                             Constants::SourceMode mode)
    : PropertiesSet(producer, mode),
      m_ident(ident),
      m_pendingValues(nullptr),
      m_row(-1),
      m_keepPartnerData(false),
      m_partnerFetched(false),
      m_acceptedByFilters(false)
{
}

// The copy takes over the cached values together with the text generation they belong to, so they
// remain usable as long as the copied identity keeps its texts. The pending values are not shared:
// the map is owned through a raw pointer, and two owners would delete it twice. The keep mode for
// partner data starts switched off, so the copied partner pointer is not consulted until a new
// lookup has replaced it.
AlarmInstance::AlarmInstance(const AlarmInstance& other)
    : PropertiesSet(other),
      m_ident(other.m_ident),
      m_partnerIdent(other.m_partnerIdent),
      m_timeText(other.m_timeText),
      m_model(other.m_model),
      m_pendingValues(nullptr),
      m_partner(other.m_partner),
      m_row(other.m_row),
      m_keepPartnerData(false),
      m_partnerFetched(false),
      m_acceptedByFilters(false),
      m_hotValues(other.m_hotValues),
      m_derivedTextsGeneration(other.m_derivedTextsGeneration),
      m_sortValues(other.m_sortValues),
      m_derivedValue(other.m_derivedValue)
{
}

AlarmInstance::DerivedValue::~DerivedValue() = default;

AlarmInstance::~AlarmInstance()
{
    delete m_pendingValues;
}

const QMap<QString, AlarmInstance::PropertyGetter>& AlarmInstance::allPropertyGetters()
{
    static const QMap<QString, PropertyGetter> getters = {
        {PropertyId::NonExistent, &AlarmInstance::getNonExistent},
        {PropertyId::SystemName, &AlarmInstance::getSystemName},
        {PropertyId::DataPointName, &AlarmInstance::getDataPointName},
        {PropertyId::ElementName, &AlarmInstance::getElementName},
        {PropertyId::FullAlarmDpe, &AlarmInstance::getFullAlarmDpe},
        {PropertyId::DpElement, &AlarmInstance::getDpElement},
        {PropertyId::AlarmTime, &AlarmInstance::getAlarmTime},
        {PropertyId::Index, &AlarmInstance::getIndex},
    };
    return getters;
}

// Returns null for an id that is not an identity property, and callers use that null to fall back
// to the stored properties. A property added to allPropertyGetters() is picked up here without
// further change, because the list is built from that map on first use.
AlarmInstance::PropertyGetter AlarmInstance::findGetter(const QString& id)
{
    // Asked on every property access: the few identifiers are compared for equality,
    // which their lengths mostly decide, instead of being ordered in the map.
    static const QVector<QPair<QString, PropertyGetter>> getters = []() {
        QVector<QPair<QString, PropertyGetter>> list;
        const QMap<QString, PropertyGetter>& all = allPropertyGetters();
        for (auto it = all.constBegin(); it != all.constEnd(); ++it)
            list.append(qMakePair(it.key(), it.value()));
        return list;
    }();
    for (const QPair<QString, PropertyGetter>& getter : getters) {
        // The length test comes first because it is cheapest; two strings sharing the same data
        // are then known to be equal without comparing characters.
        if (getter.first.size() == id.size() && (getter.first.isSharedWith(id) || getter.first == id))
            return getter.second;
    }
    return nullptr;
}

QVariant AlarmInstance::getNonExistent(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.isDeleted(role);
}

QVariant AlarmInstance::getSystemName(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.getSystemName(role);
}

QVariant AlarmInstance::getDataPointName(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.getDataPointName(role);
}

QVariant AlarmInstance::getElementName(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.getElementName(role);
}

QVariant AlarmInstance::getFullAlarmDpe(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.getFullAlarmDpeName(role);
}

QVariant AlarmInstance::getDpElement(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.getFullName(role);
}

// The cached text serves the display role of the own identity alone. The identity is recognised by
// its address, so a call with the partner identity goes straight to that identity and cannot
// overwrite the own text.
QVariant AlarmInstance::getAlarmTime(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    if (role != Qt::DisplayRole || &ident != &m_ident)
        return ident.getTime(role);
    if (m_timeText.isNull())
        m_timeText = ident.getTime(role).toString();
    return m_timeText;
}

// A text this alarm has already made is left as it is, and a missing text on the other side
// changes nothing. The comparison of the two times is what keeps a foreign text from being shown.
void AlarmInstance::takeTimeTextOf(const AlarmInstance& replaced)
{
    if (m_timeText.isNull() && !replaced.m_timeText.isNull() && m_ident.showsSameTimeAs(replaced.m_ident))
        m_timeText = replaced.m_timeText;
}

QVariant AlarmInstance::getIndex(const AlarmIdent& ident, Qt::ItemDataRole role, bool) const
{
    return ident.getIndex(role);
}

// Identity getters take precedence: a stored property under one of their ids is not seen through
// this method, but it is through getPropertyOfAlert(), which skips the getters.
QVariant AlarmInstance::getProperty(const QString& id, Qt::ItemDataRole role, bool isOld) const
{
    const PropertyGetter getter = findGetter(id);
    if (getter) {
        return (this->*getter)(m_ident, role, isOld);
    }
    return PropertiesSet::getProperty(id, role, isOld);
}

QVariant AlarmInstance::getProperty(const AlarmProp& prop, Qt::ItemDataRole role) const
{
    return getProperty(prop.m_id, role, prop.m_isOld);
}

QVariant AlarmInstance::getPropertyOfAlert(const QString& id, Qt::ItemDataRole role, bool isOld) const
{
    return PropertiesSet::getProperty(id, role, isOld);
}

// Came and Went are resolved through the direction, where true means this alarm is the came half.
// For a went alarm, a request for Came therefore reads the partner and a request for Went reads
// this alarm. Identity properties of the partner come from the partner identity held here and need
// no model, while its stored properties require a lookup. An unknown source is logged and gives an
// invalid value.
QVariant AlarmInstance::getProperty(int source, const QString& id, Qt::ItemDataRole role, bool isOld) const
{
    const PropertyGetter getter = findGetter(id);
    const bool isIdentity = getter != nullptr;
    bool fromThis = true;
    switch (source) {
    case Constants::This:
        fromThis = true;
        break;
    case Constants::Partner:
        fromThis = false;
        break;
    case Constants::Came:
        fromThis = getDirection();
        break;
    case Constants::Went:
        fromThis = !getDirection();
        break;
    default:
        MSG_LOG(this, MsgLoggerEnums::Warning) << "request for alarm property of unknown source " << source;
        return QVariant();
    }
    if (isIdentity) {
        return (this->*getter)(fromThis ? m_ident : m_partnerIdent, role, isOld);
    }
    return fromThis ? PropertiesSet::getProperty(id, role, isOld) : getPartnerProperty(id, role, isOld);
}

// The result refers either to scratch or to an entry inside m_sortValues. A later call on the same
// alarm may add, remove or clear entries, so the reference must not be held across such a call.
// Entries are keyed by the source as requested, so the same value asked for as This and as Came
// occupies two entries.
const SortValue& AlarmInstance::getSortValue(int source, const QString& id, Qt::ItemDataRole role, bool isOld,
                                             SortValue& scratch) const
{
    bool fromThis = true;
    switch (source) {
    case Constants::This:
        break;
    case Constants::Partner:
        fromThis = false;
        break;
    case Constants::Came:
        fromThis = getDirection();
        break;
    case Constants::Went:
        fromThis = !getDirection();
        break;
    default:
        // The general getter does the logging for an unknown source and returns an invalid value,
        // which is sorted like any other but not kept.
        scratch = SortValue(getProperty(source, id, role, isOld));
        return scratch;
    }
    // A kept value is looked for first: sorting asks for the same few values again and
    // again. Only values of this alarm and identity values are ever kept.
    keepDerivedCurrent();
    const AlarmIdent& ident = fromThis ? m_ident : m_partnerIdent;
    const SortEntry* const entries = m_sortValues.constData();
    const SortEntry* const end = entries + m_sortValues.size();
    for (const SortEntry* entry = entries; entry != end; ++entry) {
        if (entry->source != source || entry->role != role || entry->isOld != isOld ||
            !(entry->id.isSharedWith(id) || entry->id == id))
            continue;
        if (!entry->ofIdentity || sortEntryHolds(*entry, ident))
            return entry->value;
        // The identity asked its texts anew: the value is taken again, and with the own
        // identity's texts every other derived value goes as well.
        m_sortValues.remove(int(entry - entries));
        keepDerivedCurrent();
        break;
    }
    const PropertyGetter getter = findGetter(id);
    // A stored value of the partner is the partner alarm's, which may change without
    // this one.
    if (!getter && !fromThis) {
        scratch = SortValue(getPartnerProperty(id, role, isOld));
        return scratch;
    }
    const QVariant value = getter ? (this->*getter)(ident, role, isOld) : PropertiesSet::getProperty(id, role, isOld);
    // Asking the identity may have made it forget its texts: what was derived before
    // goes now, so that the value kept here lasts until the next change.
    keepDerivedCurrent();
    // A few entries at most: a view sorts by a few columns, and other sortings
    // seldom share the alarm.
    if (m_sortValues.size() >= 8)
        m_sortValues.clear();
    // The generation is read after the getter has run, so it describes the texts as the getter
    // left them. Read earlier, it could already be outdated and the entry would be rejected at its
    // next use.
    m_sortValues.append(SortEntry{id, source, role, ident.getTextsGeneration(), isOld, getter != nullptr,
                                  isTextOfElement(getter), SortValue(value)});
    return m_sortValues.last().value;
}

// The order matters: the element check may make the identity forget its texts and so change the
// generation, which is compared only afterwards.
bool AlarmInstance::sortEntryHolds(const SortEntry& entry, const AlarmIdent& ident) const
{
    // A cell asks the identity whether the element still exists before it shows a text
    // of the element: the kept value does the same, so that it never outlives the text.
    if (entry.ofElement)
        ident.checkElementTexts();
    return entry.textsGeneration == ident.getTextsGeneration();
}

// A null getter, as found for a stored property, gives false, so getSortValue() can pass its
// lookup result without checking it.
bool AlarmInstance::isTextOfElement(PropertyGetter getter)
{
    return getter == &AlarmInstance::getDataPointName || getter == &AlarmInstance::getElementName ||
           getter == &AlarmInstance::getFullAlarmDpe || getter == &AlarmInstance::getDpElement;
}

// Reads the partner through getPropertyOfAlert(), so identity ids are not resolved here. A missing
// model is logged as critical, whereas an invalid partner identity or a partner the model does not
// find simply gives an invalid value.
QVariant AlarmInstance::getPartnerProperty(const QString& id, Qt::ItemDataRole role, bool isOld) const
{
    AlarmsModel* model = m_model.data();
    if (!model) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "request for partner's property '" << id << "' without model";
        return QVariant();
    }
    if (!m_partnerIdent.isValid()) {
        return QVariant();
    }
    if (m_keepPartnerData) {
        // The flag is separate from the pointer so that a failed lookup is remembered too. Testing
        // the pointer alone would search the model again for each property of an absent partner.
        if (!m_partnerFetched) {
            m_partner = model->getAlarmByIdent(m_partnerIdent);
            m_partnerFetched = true;
        }
        return m_partner ? m_partner->getPropertyOfAlert(id, role, isOld) : QVariant();
    }
    const QSharedPointer<AlarmInstance> partner = model->getAlarmByIdent(m_partnerIdent);
    return partner ? partner->getPropertyOfAlert(id, role, isOld) : QVariant();
}

// While switched on, the partner is looked up once and reused for a run of reads. Any call, even
// one that repeats the current mode, discards the partner found so far, so the next run starts
// with a new lookup and no reference to the partner lingers. The previous mode is returned so that
// a caller can restore it afterwards.
bool AlarmInstance::setKeepPartnerData(bool keep) const
{
    const bool previous = m_keepPartnerData;
    m_keepPartnerData = keep;
    m_partnerFetched = false;
    m_partner.reset();
    return previous;
}

// Run this after the alarm's own properties are stored, since the steps compute from them. The
// acknowledgement summary is made in online mode alone; the comment count and the details sign are
// handled in each mode.
void AlarmInstance::postProcess(Constants::SourceMode mode)
{
    if (mode == Constants::Online) {
        addAckStateSummary();
    }
    addCommentsCount();
    addAlarmDetailsSign();
}

// The first matching case wins, so a set acknowledgement state hides the ackable flags. For
// example, state 0 with ackable true and oldestAck false skips the first three cases and gives
// code 4, the text with a single exclamation mark, and dark red on the normal face colour. When no
// case matches, code 0 and an empty text are still written, which replaces an earlier summary.
void AlarmInstance::addAckStateSummary()
{
    const int ackState = PropertiesSet::getProperty(PropertyId::AckState, Qt::EditRole, false).toInt();
    const bool ackable = PropertiesSet::getProperty(PropertyId::Ackable, Qt::DisplayRole, false).toBool();
    const bool oldestAck = PropertiesSet::getProperty(PropertyId::OldestAck, Qt::DisplayRole, false).toBool();
    const bool ackOblig = PropertiesSet::getProperty(PropertyId::AckOblig, Qt::DisplayRole, false).toBool();

    static const QString face = QStringLiteral("_3DFace");
    static const QString text3d = QStringLiteral("_3DText");
    static const QString darkRed = QStringLiteral("[80,0,0]");

    int code = 0;
    QString text;
    QString background = face;
    QString foreground = text3d;
    if (ackState == 2) {
        code = 1;
        text = QStringLiteral("  x  ");
    } else if (ackState == 1) {
        code = 2;
        text = QStringLiteral(" xxx ");
    } else if (ackable && oldestAck) {
        code = 3;
        text = QStringLiteral(" !!! ");
        background = QStringLiteral("_Window");
        foreground = darkRed;
    } else if (ackable) {
        code = 4;
        text = QStringLiteral("  !  ");
        foreground = darkRed;
    } else if (ackOblig) {
        code = 5;
        text = QStringLiteral(" --- ");
    }
    // The numeric code goes into the edit role and the text into the display role, so code reading
    // the edit role gets a number that does not depend on the wording.
    setProperty(PropertyId::AckStateSummary, code, Qt::EditRole, false);
    setProperty(PropertyId::AckStateSummary, text, Qt::DisplayRole, false);
    setProperty(PropertyId::AckStateSummary, background, Qt::BackgroundRole, false);
    setProperty(PropertyId::AckStateSummary, foreground, Qt::ForegroundRole, false);
}

// Both separators, "<>" and the section sign, are brought to one form before splitting, and empty
// parts do not count. A comment "a<>b§§c" becomes "a§b§§c" and yields 3. A comment that is empty
// or consists of separators alone writes no count.
void AlarmInstance::addCommentsCount()
{
    QString comment = PropertiesSet::getProperty(PropertyId::Comment, Qt::DisplayRole, false).toString();
    if (comment.isEmpty()) {
        return;
    }
    static const QString separator = QString(QChar(0x00A7));
    comment.replace(QStringLiteral("<>"), separator, Qt::CaseSensitive);
    const int count = comment.split(separator, Qt::SkipEmptyParts).size();
    if (count > 0) {
        setProperty(PropertyId::CommentsCount, count, Qt::EditRole, false);
        setProperty(PropertyId::CommentsCount, count, Qt::DisplayRole, false);
    }
}

void AlarmInstance::addAlarmDetailsSign()
{
    setProperty(PropertyId::AlarmDetails, QStringLiteral("..."), Qt::DisplayRole, false);
}

// The generation is noted last, as the mark the next keepDerivedCurrent() compares with. Without
// it, a changed generation would look new on each read and the caches would be emptied every time.
void AlarmInstance::dropDerivedValues() const
{
    m_hotValues = HotValues();
    m_sortValues.clear();
    m_derivedValue.reset();
    markDerived();
    m_derivedTextsGeneration = m_ident.getTextsGeneration();
}

QSharedPointer<const AlarmInstance::DerivedValue> AlarmInstance::getDerivedValue() const
{
    keepDerivedCurrent();
    return m_derivedValue;
}

// Outdated values are dropped before the new one is stored. Otherwise the next read would still
// find the old mark and throw away the value just set.
void AlarmInstance::setDerivedValue(const QSharedPointer<const DerivedValue>& value) const
{
    keepDerivedCurrent();
    m_derivedValue = value;
}

// Each value has its own bit in known, and a field may be read only once its bit is set. Asking
// for the acknowledgement state (2) and then for ackable (4) leaves known at 6, and further
// requests for either return at once. The returned reference shows the live cache, so callers
// should pick the field they asked for and not hold on to the rest.
const AlarmInstance::HotValues& AlarmInstance::hotValue(HotValues::Value value) const
{
    keepDerivedCurrent();
    HotValues& hot = m_hotValues;
    if (hot.known & value)
        return hot;
    switch (value) {
    case HotValues::DirectionValue:
        hot.direction = PropertiesSet::getProperty(PropertyId::Direction, Qt::EditRole, false).toBool();
        break;
    case HotValues::AckStateValue:
        hot.ackState = PropertiesSet::getProperty(PropertyId::AckState, Qt::EditRole, false).toInt();
        break;
    case HotValues::AckableValue:
        hot.ackable = PropertiesSet::getProperty(PropertyId::Ackable, Qt::DisplayRole, false).toBool();
        break;
    case HotValues::AckTypeValue:
        hot.ackType = PropertiesSet::getProperty(PropertyId::AckType, Qt::DisplayRole, false).toInt();
        break;
    case HotValues::ObsoleteValue:
        hot.obsolete = PropertiesSet::getProperty(PropertyId::Obsolete, Qt::DisplayRole, false).toBool();
        break;
    case HotValues::DestinationValue:
        hot.destination = PropertiesSet::getProperty(PropertyId::Destination, Qt::DisplayRole, false).toInt();
        break;
    }
    hot.known |= value;
    return hot;
}

// Any acknowledgement state above 0 counts as settled. With state 0 the ackable flag decides, so
// an alarm that cannot be acknowledged also reports that none is needed.
bool AlarmInstance::isAckNotNeeded() const
{
    if (hotValue(HotValues::AckStateValue).ackState > 0) {
        return true;
    }
    return !hotValue(HotValues::AckableValue).ackable;
}

// Type 1 rules the alarm out even if it is flagged ackable. The acknowledgement state is not
// looked at here, unlike in isAckNotNeeded().
bool AlarmInstance::isSuitableForAcknowledgement() const
{
    if (hotValue(HotValues::AckTypeValue).ackType == 1) {
        return false;
    }
    return hotValue(HotValues::AckableValue).ackable;
}

// Of a complete pair, the came half is the hidden one. A came alarm whose partner identity is not
// valid stays visible, as does a went alarm.
bool AlarmInstance::isHiddenPartOfPair() const
{
    return getDirection() && m_partnerIdent.isValid();
}

// A went alarm takes the time from its partner's identity, so the partner alarm itself need not be
// loaded. Without a valid partner identity the result is an invalid date.
QDateTime AlarmInstance::getCameTime() const
{
    if (getDirection()) {
        return m_ident.getTime(Qt::EditRole).toDateTime();
    }
    if (m_partnerIdent.isValid()) {
        return m_partnerIdent.getTime(Qt::EditRole).toDateTime();
    }
    return QDateTime();
}

bool AlarmInstance::getDirection() const
{
    return hotValue(HotValues::DirectionValue).direction;
}

int AlarmInstance::getDestination() const
{
    return hotValue(HotValues::DestinationValue).destination;
}

bool AlarmInstance::getObsolete() const
{
    return hotValue(HotValues::ObsoleteValue).obsolete;
}

// The time is stored even when the value is unchanged, because needRefreshLiveValue() judges by
// the time of the last read and not of the last change. The result tells whether the properties
// were written, so a caller can skip updating the cell on false.
bool AlarmInstance::setLiveDpeValue(const QVariant& value, const QString& text, const QDateTime& time)
{
    m_liveValueTime = time;
    if (value == PropertiesSet::getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false)) {
        return false;
    }
    setProperty(PropertyId::LiveDpeValue, value, Qt::EditRole, false);
    setProperty(PropertyId::LiveDpeValue, text, Qt::DisplayRole, false);
    return true;
}

// An alarm without a live value time needs a read. Otherwise the limit is exclusive: with a limit
// of 12:00:00, a value read at 11:59:59 is refreshed and one read at exactly 12:00:00 is not.
bool AlarmInstance::needRefreshLiveValue(bool onlyAccepted, const QDateTime& limit) const
{
    if (onlyAccepted && !m_acceptedByFilters) {
        return false;
    }
    return !m_liveValueTime.isValid() || m_liveValueTime < limit;
}

void AlarmInstance::takeLiveValueOf(const AlarmInstance& replaced)
{
    // Either a time or a stored value counts as having its own live value, so a newer reading is
    // not overwritten by that of the replaced alarm.
    if (m_liveValueTime.isValid() || PropertiesSet::getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false).isValid())
        return;
    const QVariant value = replaced.PropertiesSet::getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false);
    if (value.isValid()) {
        setProperty(PropertyId::LiveDpeValue, value, Qt::EditRole, false);
        setProperty(PropertyId::LiveDpeValue,
                    replaced.PropertiesSet::getProperty(PropertyId::LiveDpeValue, Qt::DisplayRole, false),
                    Qt::DisplayRole, false);
    }
    m_liveValueTime = replaced.m_liveValueTime;
}

// The map is created with the first value, so getPendingValues() returns null for an alarm that
// has none. A second value for the same column replaces the first.
void AlarmInstance::addPendingValue(int column, const QVariant& value)
{
    if (!m_pendingValues) {
        m_pendingValues = new QMap<int, QVariant>();
    }
    m_pendingValues->insert(column, value);
}

void AlarmInstance::clearPendingValues()
{
    delete m_pendingValues;
    // The pointer is reset because the destructor deletes it again and addPendingValue() takes
    // null as the sign to create a new map.
    m_pendingValues = nullptr;
}

// Fills in the element of an identity that is still incomplete. A valid identity is refused, since
// alarms are filed in maps by identity and a changed key would no longer match its place.
bool AlarmInstance::setDpId(const DpIdentifier& dpId)
{
    if (m_ident.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Attempt to set dpId " << dpId.toString().toQString()
                                                << " for already valid AlarmId " << m_ident.toString();
        return false;
    }
    if (dpId.isNull()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Attempt to set NULL dpId " << dpId.toString().toQString();
        return false;
    }
    m_ident.m_dpId = dpId;
    // The texts may have been made from the previous identifier. Forgetting them has them made
    // anew from the one just set.
    m_ident.forgetTexts();
    return true;
}

bool AlarmInstance::setNames(const QString& dpeName, const QString& dpTypeName)
{
    if (m_ident.isValid()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Attempt to set names " << dpeName << " & " << dpTypeName
                                                << " for already valid AlarmId " << m_ident.toString();
        return false;
    }
    if (dpeName.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Attempt to set empty DPE name";
        return false;
    }
    if (dpTypeName.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Attempt to set empty DPT name for " << dpeName;
        return false;
    }
    m_ident.setNames(dpeName, dpTypeName);
    return true;
}

// Compares the own identity and the stored properties; partner identity, row, filter state and
// pending values play no part.
bool AlarmInstance::operator==(const AlarmInstance& other) const
{
    if (!(m_ident == other.m_ident)) {
        return false;
    }
    const QMap<PropertyKey, QVariant>& mine = *this;
    const QMap<PropertyKey, QVariant>& theirs = other;
    if (mine.size() != theirs.size()) {
        return false;
    }
    // Both maps are sorted by key, so walking them side by side pairs equal keys. The size check
    // above is what allows testing just one iterator for the end. Keys are compared through their
    // ordering: two keys are equal when neither is less than the other.
    for (auto a = mine.constBegin(), b = theirs.constBegin(); a != mine.constEnd(); ++a, ++b) {
        if (a.key() < b.key() || b.key() < a.key() || a.value() != b.value()) {
            return false;
        }
    }
    return true;
}

// Reads the stored properties directly, so writing an alarm to the log neither fills nor drops the
// cached values. All texts are passed to one arg() call, which keeps a percent sign inside an
// identity text from being taken for a placeholder.
QString AlarmInstance::toString() const
{
    auto flag = [this](const QString& id, Qt::ItemDataRole role) {
        return QString::number(PropertiesSet::getProperty(id, role, false).toBool() ? 1 : 0);
    };
    auto number = [this](const QString& id, Qt::ItemDataRole role) {
        return QString::number(PropertiesSet::getProperty(id, role, false).toInt());
    };
    return QStringLiteral("%1 partner %2: sum %3 dir %4 obsolete %5 ackable %6 ack_state %7 ack_type %8 dest %9")
        .arg(m_ident.toString(), m_partnerIdent.toString(), flag(PropertyId::Sum, Qt::DisplayRole),
             flag(PropertyId::Direction, Qt::EditRole), flag(PropertyId::Obsolete, Qt::DisplayRole),
             flag(PropertyId::Ackable, Qt::DisplayRole), number(PropertyId::AckState, Qt::EditRole),
             number(PropertyId::AckType, Qt::DisplayRole), number(PropertyId::Destination, Qt::DisplayRole));
}

// Null before setModel() has been called and again after the model is destroyed, so callers have
// to check the result.
AlarmsModel* AlarmInstance::getModel() const
{
    return m_model.data();
}

void AlarmInstance::setModel(AlarmsModel* model)
{
    m_model = model;
}
