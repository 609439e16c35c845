#ifndef QUERYCRITERIADATA_H
#define QUERYCRITERIADATA_H

#include "MsgLoggingProducer.h"
#include "QueryValueFilterChain.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class AlarmSourceConfiguration;
class ValueFilterSingleValue;

// The base of every object that turns the filter of an archive query into
// query conditions. It collects condition texts that must hold (positive parts)
// and that must not hold (negative parts), combines them into one condition
// text, and can take over what a child produced. Criteria objects form a tree:
// a root built on the source configuration, and children that look up what
// they do not know in their parent.
//
// The extension plug-ins derive from these classes: the fields, the order of
// the virtual operations and the result codes must stay as they are.
class QueryCriteriaData : public MsgLoggingProducer
{
public:
    // The answer of translating one value filter.
    enum ConversionResult
    {
        // Not translated by this element; the next element of the chain is asked.
        NotHandled = 0,
        // Handled without a condition: the filter is not expressed in the query.
        NoCondition = 1,
        // A condition expressing the filter was added to the positive parts.
        Converted = 2,
        // No condition; the filter can only be applied once the extended
        // properties of the alarms have arrived.
        DelayedPostFilter = 3,
        // A condition selecting a superset was added; the filter is also applied
        // once the extended properties of the alarms have arrived.
        ConvertedDelayedPostFilter = 4
    };

    explicit QueryCriteriaData(const AlarmSourceConfiguration& configuration);
    explicit QueryCriteriaData(const QueryCriteriaData* parent);
    ~QueryCriteriaData() override;

    virtual const QString getQueryCriteria() const;
    virtual void clearData();

    // Whether the screen shows the property as a text of its own (the times
    // formatted, "Yes" and "No", "CAME" and "WENT") where the archives hold a
    // value: a text pattern matches the shown text in memory and the stored
    // value in a query, so no query may put the pattern on the stored value.
    static bool showsOwnText(const QString& propertyId);

    const QStringList& getPositiveParts() const { return m_positiveParts; }
    const QStringList& getNegativeParts() const { return m_negativeParts; }
    const QMap<QString, QVariant>& getBindParameters() const { return m_bindParameters; }

protected:
    virtual void borrowResultFrom(const QueryCriteriaData* child);
    virtual void borrowResultFrom(const QueryCriteriaData* child, bool positive);
    virtual void borrowBasicData(const QueryCriteriaData* child) = 0;

    // Answers that bring a condition, with or without delayed filtering.
    static bool isConverted(ConversionResult result);
    // Answers after which nobody else in a chain is asked and nothing is taken over.
    static bool endsWithoutCondition(ConversionResult result);

    // The walk of the chain protocol over the elements behind this object in
    // chain (none when it is not in the chain or there is no chain), in chain
    // order: each element is emptied with clearData() and asked with
    // ask(element). The first answer that ends without a condition is the
    // answer; a converted one is the answer once this object took over the
    // element's result. NotHandled when no element answers so or a null element
    // is reached.
    template <class Element, class Ask>
    ConversionResult askElementsBehind(const QueryValueFilterChain<Element>* chain, Ask ask);

    // The translations of single values that both archives write alike, for
    // the translators' steps of the same name. A value equal to the shown text
    // "Yes" gives "(<field> != 0)", one equal to "No" gives "(<field> = 0)";
    // other values are logged and not handled. Equal means equal as the filter
    // compares in memory, where the shown text is compared with the value: the
    // truth value true is not "Yes" there.
    ConversionResult processValueFilterSingleValueAckState(const ValueFilterSingleValue& filter,
                                                           const QString& field, QStringList& warnings);
    // The filter's value; for the direction, a value equal (as above) to the
    // shown text "CAME" or "WENT" becomes came or went, other values are logged
    // and give an invalid value.
    QVariant getSingleValue(const ValueFilterSingleValue& filter, const QVariant& came, const QVariant& went) const;

    // Null for a root; not owned.
    const QueryCriteriaData* m_parent;
    // The source configuration of the query; not owned.
    const AlarmSourceConfiguration* m_configuration;
    // Alarm property identifier to the field text standing for it in a condition.
    QMap<QString, QString> m_filterFields;
    QStringList m_positiveParts;
    QStringList m_negativeParts;
    // Bind parameter name to value, for conditions that name bind parameters.
    QMap<QString, QVariant> m_bindParameters;
};

template <class Element, class Ask>
QueryCriteriaData::ConversionResult QueryCriteriaData::askElementsBehind(const QueryValueFilterChain<Element>* chain,
                                                                         Ask ask)
{
    if (chain == nullptr)
        return NotHandled;
    // The position behind an element, looked up by pointer each time.
    const auto behind = [chain](const QueryCriteriaData* element) {
        for (int index = 0; index < chain->size(); ++index) {
            if (chain->at(index).data() == element)
                return index + 1;
        }
        return int(chain->size());
    };
    for (int index = behind(this); index < chain->size();) {
        Element* element = chain->at(index).data();
        if (element == nullptr)
            return NotHandled;
        element->clearData();
        const ConversionResult answer = ask(*element);
        if (endsWithoutCondition(answer))
            return answer;
        if (isConverted(answer)) {
            borrowResultFrom(element);
            return answer;
        }
        index = behind(element);
    }
    return NotHandled;
}

#endif // QUERYCRITERIADATA_H
