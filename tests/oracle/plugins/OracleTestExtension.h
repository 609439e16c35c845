#ifndef ORACLETESTEXTENSION_H
#define ORACLETESTEXTENSION_H

#include "TestExtensionFactory.h"

// The root object of the relational-archive test plug-ins: a test plug-in with
// the property "<tag>Note" whose Oracle translator is an OracleTestTranslator.
class OracleTestExtension : public TestExtensionFactory
{
    Q_OBJECT

public:
    // pluginName is the plug-in's configured name, under which the translator
    // finds its options.
    OracleTestExtension(const QString& pluginName, const QString& tag);

    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* parent) override;

private:
    QString m_pluginName;
};

#endif // ORACLETESTEXTENSION_H
