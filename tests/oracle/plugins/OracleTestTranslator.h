#ifndef ORACLETESTTRANSLATOR_H
#define ORACLETESTTRANSLATOR_H

#include "OracleValueFilter.h"

// The Oracle translator of a test plug-in with the tag T (alias t, T in lower
// case), which keeps notes on alarms in its own table:
// - every query joins "t_notes" as t to the alert history, restricted to the
//   notes of the plug-in's option "source" (a bind parameter), and selects
//   t.note as the property "TNote"; without the option the query fails;
// - a single value on "TNote" becomes a comparison without regard to case;
// - a numbers filter on "TNote" keeps the rows with a note and is decided in
//   memory as well; a date filter on it is decided in memory alone;
// - other kinds on "TNote" and filters on other properties are left to the
//   translators behind it.
class OracleTestTranslator : public OracleValueFilter
{
public:
    OracleTestTranslator(const OracleCriteriaData* parent, const QString& pluginName, const QString& tag);

    bool buildQueryItems(QString& errorText) override;
    using OracleValueFilter::processValueFilter;
    ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool include,
                                        QStringList& warnings) override;

private:
    QString m_pluginName;
    QString m_alias;
    QString m_property;
};

#endif // ORACLETESTTRANSLATOR_H
