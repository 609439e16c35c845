#ifndef TESTEXTENSIONFACTORY_H
#define TESTEXTENSIONFACTORY_H

#include "AlarmProp.h"
#include "AlarmSourceExtensionFactory.h"

#include <QObject>
#include <QVector>

// The root object of the test plug-ins: makes a TestPropertySource with the
// plug-in's tag and properties; builds no criteria.
class TestExtensionFactory : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    TestExtensionFactory(const QString& tag, const QVector<AlarmProp>& props, bool answersLater);

    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* parent) override;

    const QString& getTag() const { return m_tag; }

private:
    QString m_tag;
    QVector<AlarmProp> m_props;
    bool m_answersLater;
};

#endif // TESTEXTENSIONFACTORY_H
