#ifndef METHODCATALOGUE_H
#define METHODCATALOGUE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The method catalogue of the alarm screen's host object: every method it dispatches,
// and a table of calls with the results and error texts expected for valid arguments,
// wrong counts and wrong types, in groups that several test programs share out.
class MethodCatalogue
{
public:
    // One call of the table: its group, the screen's basic configuration (empty: none;
    // the configuration without a proxy model: no table), the method and its arguments,
    // the result and the error text expected. A result that is a regular expression is
    // matched against the result's text; with a row count of 0 or more the result is a
    // list of that many mappings (alarm rows or properties whose values depend on the
    // clock).
    struct Call
    {
        const char* tag;
        QString group;
        QString config;
        QString method;
        QVariantList arguments;
        QVariant result;
        QString error;
        int rows;
    };

    // Two systems with one pending alert each; the configuration connects both. A
    // second configuration names a column that no alarm property has, so the screen
    // gets no table.
    static const char* project();
    // The basic configuration of rows that need alarms on the screen, and their number.
    static QString config();
    static const int configRows = 2;
    static QString noModel();

    // Every method the host object dispatches: the 53 of its method list and the five
    // that the list does not declare.
    static const QStringList& methods();
    // Methods that have no failure of their own: no arguments, arguments that are
    // converted as they come, or arguments that all have defaults.
    static const QStringList& withoutFailures();
    // The calls, in their groups: dispatch, connections, archive, table,
    // acknowledgement, filters, export, actions, footer, panel, tests.
    static QList<Call> table();
};

#endif // METHODCATALOGUE_H
