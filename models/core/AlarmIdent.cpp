#include "AlarmIdent.h"

#include "AlarmProp.h"
#include "converter.h"
#include "localZone.h"

#include <CharString.h>
#include <DpIdentification.h>
#include <ExtTimeVar.h>
#include <LangTextVar.h>
#include <Manager.h>

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QTimeZone>

#include <tuple>

namespace
{
bool isDisplayOrEdit(Qt::ItemDataRole role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole;
}

// Only the system, data point and element parts of an identifier.
DpIdentifier elementOnly(const DpIdentifier& dpId)
{
    return DpIdentifier(dpId.getSystem(), dpId.getDp(), dpId.getElement());
}

// The text an identification call delivered; empty unless the call answered 0.
QString answeredText(int answer, const CharString& text)
{
    return answer == 0 ? text.toQString() : QString();
}

QString aliasOf(const DpIdentifier& dpId)
{
    CharString text;
    return answeredText(Manager::dpIdentificationPtr()->getDpAlias(dpId, text), text);
}

// The parts that identify an alert-handling config. The data point type number is
// left out: it follows from the data point, and getDpTypeName may fill it into an
// identity later, which must not move that identity in any order or map.
std::tuple<SystemNumType, unsigned int, unsigned int, unsigned short, unsigned short, unsigned int>
identifyingParts(const DpIdentifier& dpId)
{
    return std::make_tuple(dpId.getSystem(), dpId.getDp(), dpId.getElement(), dpId.getConfig(), dpId.getDetail(),
                           dpId.getAttribute());
}

// System names are few: the identities of one system share one text of its name.
QString sharedSystemName(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> names;
    QMutexLocker lock(&mutex);
    const auto known = names.constFind(name);
    if (known != names.constEnd())
        return *known;
    names.insert(name);
    return name;
}

// Position of a separator, taken as absent when missing or at the first position.
int separatorAt(const QString& text, QChar separator, int from = 0)
{
    const int pos = text.indexOf(separator, from);
    return pos > 0 ? pos : -1;
}

}

AlarmIdent::AlarmIdent() : m_msecs(0), m_detail(0), m_index(0), m_typeIdFetched(false)
{
}

AlarmIdent::AlarmIdent(const QDateTime& time, int index, int detail)
    : m_time(time), m_msecs(time.isValid() ? time.toMSecsSinceEpoch() : 0), m_detail(detail), m_index(index),
      m_typeIdFetched(false)
{
}

AlarmIdent::AlarmIdent(const DpIdentifier& dpId, const QDateTime& time, int index)
    : m_dpId(dpId), m_time(time), m_msecs(time.isValid() ? time.toMSecsSinceEpoch() : 0), m_detail(0),
      m_index(index), m_typeIdFetched(false)
{
    m_fullName = getFullName(Qt::DisplayRole).toString();
}

AlarmIdent AlarmIdent::create(const ExtTimeVar& alertTime)
{
    // A time whose milliseconds do not fit stays invalid, and so does the identity.
    qint64 msecs = 0;
    QDateTime time;
    if (converter::platformTimeToMSecs(alertTime.getSeconds(), alertTime.getNanoSeconds(), msecs))
        time = localZone::atInstant(msecs);
    return AlarmIdent(alertTime.getDpIdentifier(), time, int(alertTime.getCount()));
}

AlarmIdent AlarmIdent::create(const AlarmIdent& other, const QDateTime& time, int index)
{
    // The partner of an alert is an alert of the same element: the element's full
    // name is taken over rather than asked from the platform again.
    AlarmIdent result(time, index, 0);
    result.m_dpId = other.m_dpId;
    result.m_fullName = other.m_fullName;
    return result;
}

void AlarmIdent::setNames(const QString& dpeName, const QString& dpTypeName)
{
    m_dpeName = dpeName;
    m_dpTypeName = dpTypeName;
    forgetTexts();
}

void AlarmIdent::reset()
{
    m_dpId = DpIdentifier();
    m_time = QDateTime();
    m_msecs = 0;
    m_dpeName.clear();
    m_dpTypeName.clear();
    m_detail = 0;
    m_index = 0;
    forgetTexts();
}

DpIdentifier AlarmIdent::getDpIdentifier() const
{
    return m_dpId;
}

bool AlarmIdent::isValid() const
{
    return m_time.isValid() && (!m_dpId.isNull() || isNamed());
}

bool AlarmIdent::operator<(const AlarmIdent& other) const
{
    if (isNamed() != other.isNamed()) {
        return isNamed();
    }
    // An invalid time orders before every valid one; valid times by their instant.
    const bool valid = m_time.isValid();
    if (valid != other.m_time.isValid()) {
        return !valid;
    }
    if (valid && m_msecs != other.m_msecs) {
        return m_msecs < other.m_msecs;
    }
    if (isNamed()) {
        const int byName = m_dpeName.compare(other.m_dpeName);
        if (byName != 0) {
            return byName < 0;
        }
    } else {
        const auto mine = identifyingParts(m_dpId);
        const auto theirs = identifyingParts(other.m_dpId);
        if (mine != theirs) {
            return mine < theirs;
        }
    }
    return m_index < other.m_index;
}

bool AlarmIdent::operator==(const AlarmIdent& other) const
{
    if (isNamed() != other.isNamed()) {
        return false;
    }
    if (m_time.isValid() != other.m_time.isValid() || m_msecs != other.m_msecs || m_index != other.m_index) {
        return false;
    }
    if (isNamed()) {
        return m_dpeName == other.m_dpeName && m_detail == other.m_detail;
    }
    return identifyingParts(m_dpId) == identifyingParts(other.m_dpId);
}

uint qHash(const AlarmIdent& ident, uint seed)
{
    // The parts the order looks at, and nothing else: the detail number of a named
    // identity takes no part in it.
    const bool valid = ident.m_time.isValid();
    seed = ::qHash(valid ? ident.m_msecs : -1, seed);
    seed = ::qHash(ident.m_index, seed);
    if (ident.isNamed())
        return ::qHash(ident.m_dpeName, seed);
    const DpIdentifier& id = ident.m_dpId;
    seed = ::qHash(quint64(id.getSystem()) << 32 | id.getDp(), seed);
    seed = ::qHash(quint64(id.getElement()) << 32 | id.getAttribute(), seed);
    return ::qHash(quint32(id.getConfig()) << 16 | id.getDetail(), seed);
}

bool AlarmIdent::dpExists() const
{
    if (m_dpId.isNull()) {
        return true;
    }
    return Manager::dpIdentificationPtr()->dpeExists(m_dpId) == 0;
}

bool AlarmIdent::showsSameTimeAs(const AlarmIdent& other) const
{
    if (m_time.isValid() != other.m_time.isValid() || m_msecs != other.m_msecs)
        return false;
    if (!m_time.isValid())
        return true;
    const Qt::TimeSpec spec = m_time.timeSpec();
    if (spec != other.m_time.timeSpec())
        return false;
    switch (spec) {
    case Qt::LocalTime:
    case Qt::UTC:
        return true;
    case Qt::OffsetFromUTC:
        return m_time.offsetFromUtc() == other.m_time.offsetFromUtc();
    case Qt::TimeZone:
        return m_time.timeZone() == other.m_time.timeZone();
    }
    return false;
}

QVariant AlarmIdent::getTime(Qt::ItemDataRole role) const
{
    if (role == Qt::DisplayRole) {
        // Filters read the time text of every row again when they change: it is kept.
        return keptText(Names::TimeText, false);
    }
    if (role == Qt::EditRole) {
        return m_time;
    }
    return QVariant();
}

QVariant AlarmIdent::getIndex(Qt::ItemDataRole role) const
{
    return isDisplayOrEdit(role) ? QVariant(m_index) : QVariant();
}

QVariant AlarmIdent::isDeleted(Qt::ItemDataRole role) const
{
    const bool deleted = m_time.isValid() && isNamed();
    if (role == Qt::DisplayRole) {
        return deleted ? QVariant(QStringLiteral("x")) : QVariant();
    }
    if (role == Qt::EditRole) {
        return deleted;
    }
    return QVariant();
}

QVariant AlarmIdent::getSystemName(Qt::ItemDataRole role) const
{
    if (!isDisplayOrEdit(role)) {
        return QVariant();
    }
    // A system keeps its name whatever becomes of the element: only a change of the
    // identifier or the names forgets it.
    if (!m_systemNameKnown) {
        m_systemName = sharedSystemName(makeText(Names::SystemName));
        m_systemNameKnown = true;
    }
    return m_systemName;
}

QVariant AlarmIdent::getDataPointName(Qt::ItemDataRole role) const
{
    if (!isDisplayOrEdit(role)) {
        return QVariant();
    }
    return keptText(Names::DataPointName, true);
}

QVariant AlarmIdent::getElementName(Qt::ItemDataRole role) const
{
    if (!isDisplayOrEdit(role)) {
        return QVariant();
    }
    return keptText(Names::ElementName, true);
}

QVariant AlarmIdent::getFullAlarmDpeName(Qt::ItemDataRole role) const
{
    if (!isDisplayOrEdit(role)) {
        return QVariant();
    }
    return keptText(Names::FullAlarmDpeName, true);
}

QVariant AlarmIdent::getFullName(Qt::ItemDataRole role) const
{
    if (!isDisplayOrEdit(role)) {
        return QVariant();
    }
    if (m_dpId.isNull()) {
        return m_dpeName;
    }
    // keptText checks that the element still exists; for one that was deleted since,
    // the name it had when the identity was made answers.
    if (!dpExists()) {
        if (m_names)
            forgetTextsOfElement();
        return m_fullName;
    }
    return keptText(Names::FullName, false);
}

void AlarmIdent::checkElementTexts() const
{
    // Nothing kept, nothing to forget: the texts of a gone element are asked anew each
    // time, and the generation stays, so values derived from them keep holding.
    if (m_names && !m_dpId.isNull() && !dpExists())
        forgetTextsOfElement();
}

QString AlarmIdent::keptText(Names::Text text, bool fromElement) const
{
    if (fromElement && !m_dpId.isNull() && !dpExists()) {
        // The element is gone: nothing kept of it holds any longer.
        if (m_names)
            forgetTextsOfElement();
        return makeText(text);
    }
    if (m_names && m_names->known[text].loadAcquire()) {
        return m_names->texts[text];
    }
    const QString made = makeText(text);
    if (!m_names) {
        m_names = new Names;
    }
    // Another copy may have filled the text in meanwhile: the first text stays, so that
    // all copies answer alike.
    static QMutex fillMutex;
    QMutexLocker lock(&fillMutex);
    Names* names = m_names.data();
    if (names->known[text].loadAcquire()) {
        return names->texts[text];
    }
    names->texts[text] = made;
    names->known[text].storeRelease(1);
    return made;
}

QString AlarmIdent::makeText(Names::Text text) const
{
    const bool withId = !m_dpId.isNull();
    switch (text) {
    case Names::TimeText:
        return m_time.toString(AlarmProp::getDateTimeFormat());
    case Names::SystemName:
        if (withId) {
            CharString name;
            return answeredText(Manager::dpIdentificationPtr()->getSystemName(m_dpId.getSystem(), name), name);
        }
        if (isNamed()) {
            const int colon = separatorAt(m_dpeName, QLatin1Char(':'));
            if (colon > 0) {
                return m_dpeName.left(colon);
            }
        }
        return QString();
    case Names::DataPointName:
        if (withId) {
            CharString name;
            return answeredText(
                Manager::dpIdentificationPtr()->getDpName(m_dpId.getDp(), name, m_dpId.getSystem()), name);
        }
        if (isNamed()) {
            const int colon = separatorAt(m_dpeName, QLatin1Char(':'));
            const int dot = separatorAt(m_dpeName, QLatin1Char('.'));
            if (colon > 0) {
                return (dot < 0 || dot < colon) ? m_dpeName.mid(colon + 1) : m_dpeName.mid(colon + 1, dot - colon - 1);
            }
            return dot < 0 ? m_dpeName : m_dpeName.left(dot);
        }
        return QString();
    case Names::ElementName:
        if (withId) {
            return extractDpeName(platformFullText(m_dpId));
        }
        return isNamed() ? nameOfElementPart() : QString();
    case Names::FullAlarmDpeName:
        if (withId) {
            return platformFullText(m_dpId);
        }
        if (isNamed()) {
            if (m_detail <= 0) {
                return QStringLiteral("%1:_alert_hdl..").arg(m_dpeName);
            }
            return QStringLiteral("%1:_alert_hdl.%2.").arg(m_dpeName, QString::number(m_detail));
        }
        return QString();
    case Names::FullName:
        return platformFullText(elementOnly(m_dpId));
    case Names::TextCount:
        break;
    }
    return QString();
}

QString AlarmIdent::getDpTypeName() const
{
    DpIdentification* identification = Manager::dpIdentificationPtr();
    const bool onlyType = m_dpId.getSystem() == 0 && m_dpId.getDp() == 0 && m_dpId.getElement() == 0
        && m_dpId.getConfig() == 0 && m_dpId.getDetail() == 0 && m_dpId.getAttribute() == 0;
    if (onlyType) {
        if (m_dpId.getDpType() == 0) {
            return m_dpTypeName;
        }
    } else if (m_dpId.getDpType() == 0) {
        if (m_typeIdFetched) {
            return QString();
        }
        m_typeIdFetched = true;
        if (identification->fillInTypeId(m_dpId) != 0 || m_dpId.getDpType() == 0) {
            return QString();
        }
    }
    CharString text;
    return answeredText(identification->getTypeName(m_dpId.getDpType(), text, identification->defaultSystem()),
                        text);
}

QString AlarmIdent::getAlias() const
{
    return m_dpId.isNull() ? QString() : aliasOf(elementOnly(m_dpId));
}

QString AlarmIdent::getDpAlias() const
{
    // The alias of the data point is the alias of its root element.
    return m_dpId.isNull() ? QString() : aliasOf(DpIdentifier(m_dpId.getSystem(), m_dpId.getDp(), 1));
}

QString AlarmIdent::getComment() const
{
    if (m_dpId.isNull()) {
        return QString();
    }
    LangTextVar comment;
    if (Manager::dpGetComment(m_dpId, comment, -2) != 0) {
        return QString();
    }
    return comment.getValue().getText().toQString();
}

QString AlarmIdent::extractDpeName(const QString& name) const
{
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return QString();
    }
    const int dot = name.indexOf(QLatin1Char('.'), colon);
    if (dot < 0) {
        return QString();
    }
    const int configColon = name.indexOf(QLatin1Char(':'), dot + 1);
    if (configColon < 0) {
        return QString();
    }
    return name.mid(dot, configColon - dot);
}

QString AlarmIdent::toString() const
{
    return QStringLiteral("%1 (%2): %3 [%4]")
        .arg(m_time.toString(AlarmProp::getDateTimeFormat()), QString::number(m_index),
             getFullAlarmDpeName(Qt::DisplayRole).toString(),
             m_dpId.isNull() ? QStringLiteral("DPE") : QStringLiteral("ID"));
}

QString AlarmIdent::platformFullText(const DpIdentifier& dpId) const
{
    CharString text;
    if (!dpId.convertToString(text)) {
        return QString();
    }
    return text.toQString();
}

QString AlarmIdent::nameOfElementPart() const
{
    // A stored element name carries no config part: the element part runs from the
    // first dot after the system name up to a config part, if any, or the end.
    const int colon = separatorAt(m_dpeName, QLatin1Char(':'));
    const int dot = m_dpeName.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon + 1);
    if (dot < 0) {
        return QString();
    }
    const int configColon = m_dpeName.indexOf(QLatin1Char(':'), dot + 1);
    return configColon < 0 ? m_dpeName.mid(dot) : m_dpeName.mid(dot, configColon - dot);
}
