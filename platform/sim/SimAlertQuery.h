#ifndef SIMALERTQUERY_H
#define SIMALERTQUERY_H

#include "ExtTimeVar.h"
#include "Variable.h"

#include <QDateTime>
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
//   [TIMERANGE("<start>", "<end>", <mode>, <bonus>)] [ORDER BY <key>, ...] [FIRST <count>]
// The parts after FROM may come in any order, each once. A condition combines
// comparisons with AND, OR, NOT and parentheses; a comparison reads a data point's
// name (_DP, which also matches the element's name "dp.element"), its system's name
// (_SYS), the element's comment (_COMMENT) or alias (_ALIAS) or an alert attribute
// ('_alert_hdl.._prior') and compares it with a number, TRUE or FALSE, a plain word or a
// text in quotes (=, ==, !=, <>, <, <=, >, >=), with a pattern (LIKE "pump*") or with a
// list (IN ("a", "b")); a comparison with a boolean attribute takes TRUE, FALSE, 1 and 0.
// A number standing alone is a constant: 0 holds for no alert, any other for every one.
// TIMERANGE keeps the alerts from start to end (both included, local times written
// "yyyy.MM.dd HH:mm:ss.zzz"); it belongs to archive queries only. ORDER BY sorts the
// rows by the keys in turn: 0 the alert time, n the nth selected attribute, or an
// attribute in single quotes, each optionally followed by ASC or DESC; rows that the
// keys do not tell apart keep the order of time, element and index. FIRST keeps the
// first count rows.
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
        QString dpTypeName;
        // The element path without data point name; empty for the root element.
        QString elementPath;
        // The alert time, the element's comment and alias.
        QDateTime time;
        QString comment;
        QString alias;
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
    bool hasTimeRange() const { return m_timeStart.isValid(); }

    // Whether an alert passes the FROM pattern, the WHERE condition and the TIMERANGE.
    bool matches(const Subject& subject) const;
    // The rows in the order of ORDER BY, at most FIRST of them; rows come in in the
    // order of time, element and index.
    QList<Row> arrange(const QList<Row>& rows) const;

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
    // One key of ORDER BY: the attribute's name without config, empty for the time.
    struct OrderKey
    {
        QString attribute;
        bool descending = false;
    };

private:
    // A new platform value of the attribute for the alert's values; the caller owns it.
    static Variable* attributeVariable(const QString& name, const QVariantMap& values);

    QString m_text;
    QStringList m_attributes;
    QString m_fromPattern;
    Scope m_scope = OwnSystem;
    QString m_remoteSystem;
    std::shared_ptr<const Node> m_where;
    QDateTime m_timeStart;
    QDateTime m_timeEnd;
    QList<OrderKey> m_order;
    // -1 without FIRST.
    int m_first = -1;
};

#endif // SIMALERTQUERY_H
