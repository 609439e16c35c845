/*
 * Builds the CTRL values handed to the tests as function results, turning Qt strings and variants
 * into heap-allocated Variable objects.
 */
#include "CtrlTestValues.h"

#include "DynVar.h"
#include "IntegerVar.h"
#include "MappingVar.h"
#include "TextVar.h"

Variable* CtrlTestValues::texts(const QStringList& values)
{
    DynVar* list = new DynVar(TEXT_VAR);
    for (const QString& value : values)
        list->append(new TextVar(CharString(value.toUtf8().constData())));
    return list;
}

MappingVar* CtrlTestValues::mapping(const QList<QPair<QVariant, Variable*> >& pairs)
{
    MappingVar* result = new MappingVar;
    for (const auto& pair : pairs) {
        // Strings such as "7" also convert to int, so the type is compared too: 7 becomes an
        // IntegerVar, "7" a TextVar.
        Variable* key = pair.first.canConvert<int>() && pair.first.type() == QVariant::Int
                            ? static_cast<Variable*>(new IntegerVar(pair.first.toInt()))
                            : new TextVar(CharString(pair.first.toString().toUtf8().constData()));
        result->setAt(key, pair.second);
    }
    return result;
}
