#ifndef SIMALERTQUERY_H
#define SIMALERTQUERY_H

#include "ExtTimeVar.h"
#include "Variable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class DynVar;

// An alert query as the simulated event manager reads it:
//   SELECT ALERT '<attribute>', ... FROM '<element pattern>' [REMOTE '<system>' | REMOTE ALL] [WHERE <condition>]
// REMOTE and WHERE may come in either order. A condition combines comparisons with
// AND, OR, NOT and parentheses; a comparison reads a data point's name (_DP), its
// system's name (_SYS) or an alert attribute ('_alert_hdl.._prior') and compares it
// with a number or a text in double quotes (=, ==, !=, <>, <, <=, >, >=), with a
// pattern (LIKE "pump*") or with a list (IN ("a", "b")).
class SimAlertQuery
{
public:
    enum Scope
    {
        OwnSystem,
        NamedSystem,
        AllSystems
    };

    // What a query reads of one alert.
    struct Subject
    {
        QString systemName;
        QString dpName;
        // The element path without data point name; empty for the root element.
        QString elementPath;
        QVariantMap attributes;
    };

    // One row of a result table.
    struct Row
    {
        // The alert handling config of the element: "Sys:dp.el:_alert_hdl..".
        QString configName;
        ExtTimeVar time;
        QVariantMap attributes;
    };

    // Reads a query text; false with an error text when it cannot be read.
    bool parse(const QString& text, QString& error);

    const QString& text() const { return m_text; }
    // The attributes as the query names them, in their order.
    const QStringList& attributes() const { return m_attributes; }
    Scope scope() const { return m_scope; }
    // The REMOTE system of a NamedSystem query.
    const QString& remoteSystem() const { return m_remoteSystem; }

    // Whether an alert passes the FROM pattern and the WHERE condition.
    bool matches(const Subject& subject) const;

    // The result table: row 0 the header, then per row the config name, the alert
    // time with its identity and one value per attribute of the query. The caller
    // owns the table.
    DynVar* buildTable(const QList<Row>& rows) const;

    // The attribute name without config part: "_alert_hdl.._abbr" gives "_abbr".
    static QString attributeName(const QString& queryAttribute);
    // An attribute's value of an alert: the value set, else the default of the
    // attribute's type; invalid for any-type attributes without value.
    static QVariant attributeValue(const QString& name, const QVariantMap& values);

    // A node of a read condition.
    struct Node;

private:
    // A new platform value of the attribute for the alert's values; the caller owns it.
    static Variable* attributeVariable(const QString& name, const QVariantMap& values);

    QString m_text;
    QStringList m_attributes;
    QString m_fromPattern;
    Scope m_scope = OwnSystem;
    QString m_remoteSystem;
    std::shared_ptr<const Node> m_where;
};

#endif // SIMALERTQUERY_H
