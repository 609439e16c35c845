#ifndef VALARCHCRITERIADATA_H
#define VALARCHCRITERIADATA_H

#include "AlarmProp.h"
#include "QueryCriteriaData.h"

#include <QList>
#include <QString>

// The criteria data of a value-archive alert query: knows which field text
// stands for an alarm property in a condition of the alert query language.
// Base of the value filter translators, the built-in one and those of the
// extension plug-ins.
class ValarchCriteriaData : public QueryCriteriaData
{
public:
    // A root over the configuration, referring to the properties the query selects.
    ValarchCriteriaData(const AlarmSourceConfiguration& configuration, const QList<AlarmProp>& props);
    // A child: looks up what it does not know in its parent.
    explicit ValarchCriteriaData(const ValarchCriteriaData* parent);
    ~ValarchCriteriaData() override;

protected:
    // The field to use in a condition for the property; empty (and logged) when there is none.
    virtual const QString findFilterField(const QString& property);
    // The field already known for the property, without recording anything.
    virtual const QString findExistingFilterField(const QString& property) const;
    // A field that needs no property descriptor; empty when there is none.
    virtual const QString addNewFilterField(const QString& property);

    // The value-archive classes keep nothing besides the condition texts.
    void borrowBasicData(const QueryCriteriaData* child) override;

    // The fields the alert query language understands directly.
    static const QString _SYS;
    static const QString _DP;
    static const QString _COMMENT;
    static const QString _ALIAS;

    // The properties the query can refer to; set for a root, empty for a child.
    QList<AlarmProp> m_alarmProps;
};

#endif // VALARCHCRITERIADATA_H
