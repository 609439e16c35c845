#ifndef CTRLTESTVALUES_H
#define CTRLTESTVALUES_H

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

class MappingVar;
class Variable;

// Return values of CTRL functions played by the tests.
namespace CtrlTestValues
{
// A dyn_string of the texts.
Variable* texts(const QStringList& values);
// A mapping of the pairs in order; keys given as texts, or as values of their own.
MappingVar* mapping(const QList<QPair<QVariant, Variable*> >& pairs);
} // namespace CtrlTestValues

#endif // CTRLTESTVALUES_H
