/*
 * Builds a list of fixed filters from a JSON array and answers for the list as a whole. parse()
 * runs a factory over the elements and sends each result through addFilter(), the gate that keeps
 * value id and source the same across the list. That rule is what lets getValueId() and
 * getSource() answer from the first member. Comparisons with another group go through
 * everyMemberFound(), which ignores the order of members.
 */
#include "ValueFilterFixedMulti.h"

#include "MsgLoggingMessage.h"
#include "ValueFilterFactory.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

// The base gets an empty value id and This as source, since both come from the members.
ValueFilterFixedMulti::ValueFilterFixedMulti(const WildcardConfig& config, bool matchCase)
    : ValueFilter(config, QString(), Constants::This, matchCase)
{
}

ValueFilterFixedMulti::ValueFilterFixedMulti(const ValueFilterFixedMulti& other)
    : ValueFilter(other)
{
    // Members are copied so that switching one on or off in the copy leaves
    // the original as it was; their inner filters stay shared.
    for (const QSharedPointer<ValueFilterFixed>& member : other.m_filters) {
        m_filters.append(QSharedPointer<ValueFilterFixed>(new ValueFilterFixed(*member)));
    }
}

QString ValueFilterFixedMulti::jsonTypeName()
{
    static const QString name = QStringLiteral("fixedMulti");
    return name;
}

QString ValueFilterFixedMulti::getJsonTypeName() const
{
    return jsonTypeName();
}

void ValueFilterFixedMulti::reset()
{
    ValueFilter::reset();
    m_filters.clear();
}

// Accepts a fixed filter that agrees with the first member on value id and source. Comparing with
// the first is enough, because later members had to pass the same test. The argument must not be
// null, as its type name is read at once.
bool ValueFilterFixedMulti::addFilter(const QSharedPointer<ValueFilter>& filter)
{
    const int position = m_filters.size();
    const QSharedPointer<ValueFilterFixed> fixed = filter.dynamicCast<ValueFilterFixed>();
    // Both tests have to pass: the type name must be exactly that of a fixed filter, and the cast
    // must give a pointer that fits the list.
    if (filter->getJsonTypeName() != ValueFilterFixed::jsonTypeName() || fixed.isNull()) {
        m_errorText = QStringLiteral("unexpected filter type %1 of filter #%2 to add, expecting %3")
                          .arg(filter->getJsonTypeName(), QString::number(position), ValueFilterFixed::jsonTypeName());
        return false;
    }
    // The first member is taken without a comparison and sets the value id and source for those
    // that follow. The check is made on adding, so a member's inner filter should not be replaced
    // later by one for another value id.
    if (!m_filters.isEmpty()) {
        const QSharedPointer<ValueFilterFixed>& first = m_filters.first();
        if (fixed->getValueId() != first->getValueId()) {
            m_errorText = QStringLiteral("can't add filter #%1 for valueID %2: already have filter for %3")
                              .arg(QString::number(position), first->getValueId(), fixed->getValueId());
            return false;
        }
        if (fixed->getSource() != first->getSource()) {
            m_errorText = QStringLiteral("can't add filter #%1 for source %2: already have filter for %3")
                              .arg(QString::number(position), QString::number(static_cast<int>(first->getSource())),
                                   QString::number(static_cast<int>(fixed->getSource())));
            return false;
        }
    }
    m_filters.append(fixed);
    return true;
}

bool ValueFilterFixedMulti::parse(const QStringList& path, const QJsonValue& value)
{
    // The result is kept in the valid flag, as every configured object does.
    m_valid = false;
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    // One factory serves the whole array. The loop stops at the first null result, so the error
    // text it holds then belongs to the current element.
    ValueFilterFactory factory(m_wildcardConfig, m_matchCase);
    for (const QJsonValue& element : qAsConst(array)) {
        // The number of members already held, used to name the failing element: after two
        // successful additions the message speaks of filter #2.
        const int position = m_filters.size();
        const QSharedPointer<ValueFilter> filter = factory.parse(path, element);
        if (filter.isNull()) {
            if (factory.isError()) {
                m_errorText = QStringLiteral("invalid filter #%1: %2").arg(QString::number(position), factory.getErrorText());
                m_error = true;
            } else {
                m_errorText = QStringLiteral("error parsing filter #%1 at %2: %3")
                                  .arg(QString::number(position), jsonHierarchyToString(path), factory.getErrorText());
            }
            return false;
        }
        // The factory also returns plain typed filters and nested groups; addFilter() is what
        // turns them away here.
        if (!addFilter(filter)) {
            // The message from addFilter() lacks the place, so it is wrapped with the path; the
            // old text is read before the new one is assigned.
            m_errorText = QStringLiteral("error at %1: %2").arg(jsonHierarchyToString(path), m_errorText);
            return false;
        }
    }
    // Set after the last element. An empty array gets here too and gives a valid group without
    // members.
    m_valid = true;
    return true;
}

bool ValueFilterFixedMulti::isValueMatch(const QVariant& value) const
{
    // A group without members restricts nothing. Without this test the loop would fall through to
    // false and reject all values.
    if (m_filters.isEmpty()) {
        return true;
    }
    for (const QSharedPointer<ValueFilterFixed>& member : m_filters) {
        // A member without an inner filter passes any value, so a single one of these opens the
        // whole group.
        if (member->isValueMatch(value)) {
            return true;
        }
    }
    return false;
}

bool ValueFilterFixedMulti::comparesInstants() const
{
    // Members of other kinds read the text: the times only when every member takes them.
    if (m_filters.isEmpty())
        return false;
    for (const QSharedPointer<ValueFilterFixed>& member : m_filters) {
        if (!member->comparesInstants())
            return false;
    }
    return true;
}

// One filled member is enough to make the group count as filled; a group without members is empty.
bool ValueFilterFixedMulti::isEmpty() const
{
    for (const QSharedPointer<ValueFilterFixed>& member : m_filters) {
        if (!member->isEmpty()) {
            return false;
        }
    }
    return true;
}

// The first member speaks for the group, as addFilter() has made sure that the others have the
// same value id.
QString ValueFilterFixedMulti::getValueId() const
{
    return m_filters.isEmpty() ? QString() : m_filters.first()->getValueId();
}

Constants::ValueSource ValueFilterFixedMulti::getSource() const
{
    return m_filters.isEmpty() ? Constants::This : m_filters.first()->getSource();
}

// The flag is stored as well as passed on, because parse() hands it to the factory for members
// created later.
void ValueFilterFixedMulti::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    // qAsConst keeps the loop from detaching the implicitly shared list, which this non-const
    // method would otherwise risk.
    for (const QSharedPointer<ValueFilterFixed>& member : qAsConst(m_filters)) {
        member->setMatchCase(matchCase);
    }
}

// Compares kinds alone; include flags and inner filters may differ. Order and repeats do not
// matter: with equal sizes, kinds a, a, b are compatible with a, b, b, since each kind on the left
// occurs on the right.
bool ValueFilterFixedMulti::isCompatible(const ValueFilterFixedMulti& other) const
{
    if (m_filters.size() != other.m_filters.size()) {
        return false;
    }
    return everyMemberFound(other, [](const ValueFilterFixed& member, const ValueFilterFixed& otherMember) {
        return member.getKind() == otherMember.getKind();
    });
}

// Also true for a group without members, so callers that need at least one have to ask for that
// separately.
bool ValueFilterFixedMulti::isAllIncluded() const
{
    for (const QSharedPointer<ValueFilterFixed>& member : m_filters) {
        if (!member->isInclude()) {
            return false;
        }
    }
    return true;
}

bool ValueFilterFixedMulti::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterFixedMulti* otherVFM = dynamic_cast<const ValueFilterFixedMulti*>(other);
    if (otherVFM == nullptr) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "ValueFilterFixedMulti::isEqual(): otherVFM is null";
        return false;
    }
    // everyMemberFound() looks in one direction, so without this test a larger group that contains
    // these members would count as equal.
    if (m_filters.size() != otherVFM->m_filters.size()) {
        return false;
    }
    return everyMemberFound(*otherVFM, [](const ValueFilterFixed& member, const ValueFilterFixed& otherMember) {
        return otherMember.isEqual(&member);
    });
}

// Searches the other list afresh for each member, which takes up to the product of both sizes in
// calls. isSame gets this group's member first and the other's second. Without members here the
// result is true, so callers compare the sizes beforehand.
bool ValueFilterFixedMulti::everyMemberFound(
    const ValueFilterFixedMulti& other,
    const std::function<bool(const ValueFilterFixed&, const ValueFilterFixed&)>& isSame) const
{
    // Members are not paired one to one: one member of other may serve
    // several members of this filter.
    for (const QSharedPointer<ValueFilterFixed>& member : m_filters) {
        const bool found = std::any_of(other.m_filters.cbegin(), other.m_filters.cend(),
                                       [&](const QSharedPointer<ValueFilterFixed>& otherMember) {
                                           return isSame(*member, *otherMember);
                                       });
        if (!found) {
            return false;
        }
    }
    return true;
}

QString ValueFilterFixedMulti::toString() const
{
    QString text = QStringLiteral("Multi fixed filter, %1 filters: ").arg(m_filters.size());
    for (const QSharedPointer<ValueFilterFixed>& member : m_filters) {
        text += QStringLiteral("\n    ") + member->toString();
    }
    return text;
}

QJsonValue ValueFilterFixedMulti::toJson(const QStringList& path)
{
    // The members stand in the array under the element key, and their errors name that place.
    const QStringList elementPath = QStringList(path) << getFixedMultiFilterKey();
    QJsonArray array;
    // One member that cannot be written fails the whole group, so a shortened array is never
    // returned.
    for (const QSharedPointer<ValueFilterFixed>& member : qAsConst(m_filters)) {
        const QJsonValue memberValue = member->toJson(elementPath);
        if (!memberValue.isObject()) {
            // The array holds the members written so far, so its size is the index of the failing
            // one: with two written, the message names filter #2.
            m_errorText = QStringLiteral("error writing filter #%1 for %2: %3")
                              .arg(QString::number(array.size()), jsonHierarchyToString(elementPath),
                                   member->getErrorText());
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "ValueFilterFixedMulti::toJson(): toJson() of filter returned not JsonObject: "
                << member->getErrorText();
            return QJsonValue();
        }
        array.append(memberValue);
    }
    QJsonObject element;
    element.insert(getFixedMultiFilterKey(), array);
    return element;
}

// toJson() writes the members itself and does not use this hook, so it has just a null value to
// give.
QJsonValue ValueFilterFixedMulti::filterToJson(const QStringList& path)
{
    Q_UNUSED(path)
    return QJsonValue();
}
