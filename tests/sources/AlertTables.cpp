/*
 * Nests variables into an in-memory query answer: row() builds one line of wrapped cells, and
 * table() puts a header line before the lines it is given.
 */
#include "AlertTables.h"

#include "AnyTypeVar.h"
#include "DynVar.h"
#include "ExtTimeVar.h"
#include "TextVar.h"

namespace AlertTables
{
DynVar* row(const DpIdentifier& element, qint64 seconds, int index, const QList<Variable*>& values)
{
    // Config 23 with detail and attribute 0 is set here, so a config already present on the
    // element does not carry over.
    const DpIdentifier config(element.getSystem(), element.getDp(), element.getElement(), 23, 0, 0,
                              element.getDpType());
    DynVar* line = new DynVar(ANYTYPE_VAR);
    line->append(new AnyTypeVar(new TextVar("config")));
    line->append(new AnyTypeVar(new ExtTimeVar(seconds, 0, config, static_cast<unsigned short>(index))));
    for (Variable* value : values)
        line->append(new AnyTypeVar(value));
    return line;
}

DynVar* table(const QList<DynVar*>& rows)
{
    // With no rows the result still holds the header line.
    DynVar* result = new DynVar(DYNANYTYPE_VAR);
    DynVar* header = new DynVar(ANYTYPE_VAR);
    header->append(new AnyTypeVar(new TextVar("header")));
    result->append(header);
    for (DynVar* line : rows)
        result->append(line);
    return result;
}
}
