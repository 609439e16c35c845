#ifndef QUERYBUILDER_H
#define QUERYBUILDER_H

#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "Constants.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>

class QSqlQuery;
class SourceAndFilter;

// The name of a query filter template of the source configuration to the
// arguments that replace its place markers %1, %2, ... in order.
typedef QMap<QString, QStringList> QueryFilterParams;

// The base of the query builders: a copy of the source configuration taken at
// creation, the holder of the query filter parameters and of the prepared
// query, and the meeting point of the GUI thread and the relational-archive
// query runnable (run flags, row counter, query number and a queue of alarm
// batches guarded by a mutex).
class QueryBuilder : public AlarmSourceConfiguration
{
public:
    QueryBuilder(const AlarmSourceConfiguration& configuration, const QueryFilterParams& params,
                 Constants::SourceMode mode);
    ~QueryBuilder() override;

    // A new builder of the same kind with the same query filter parameters, owned by the caller.
    virtual QueryBuilder* clone() = 0;
    virtual void setQueryFilterParams(const QString& key, const QStringList& params);
    virtual QStringList getQueryFilterParams(const QString& key) const;
    // The base body resets the prepared query, the run flags and the queue.
    virtual bool prepareQuery(const SourceAndFilter& filter, const QString& system, QStringList& warnings) = 0;
    virtual QString getQueryText() const = 0;
    virtual QMap<QString, QVariant> getBindParams() const;
    virtual QList<AlarmProp> getQueryProps() const = 0;
    virtual QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& row) = 0;
    virtual bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) = 0;
    virtual int getQueueSize();
    // Drops the batch, and everything queued, after an abort.
    virtual void addToQueue(const QList<QSharedPointer<AlarmInstance>>& batch);
    // The oldest batch; empty when there is none.
    virtual QList<QSharedPointer<AlarmInstance>> takeFromQueue();

    // Data point names grouped by the name of their system, without system part.
    QMap<QString, QStringList> findSystemsForDps(const QStringList& dpNames) const;

    // How a query text or query filter template is written: in the alert query
    // language of the live and value-archive queries, or in the SQL of the
    // relational archive.
    enum TemplateLanguage
    {
        AlertQueryTemplate,
        SqlTemplate
    };

    // The checks that keep outside text (filter values, data point names) from
    // becoming query syntax. Builders and condition translators, the ones of the
    // extension plug-ins included, put values into a query text only through them.
    //
    // Whether the text can stand between two quote characters: it holds neither
    // that quote character, nor a backslash, nor a control character.
    static bool isQuotableText(const QString& text, QChar quote);
    // Whether the text can stand unquoted as the value of a condition: a number,
    // or a plain name (a letter, then letters, digits and '_', in parts joined by
    // '.' or, in the alert query language, ':') none of whose parts is a word of
    // the language. Words are compared as the languages compare them, without
    // regard to case (folded, so that the Kelvin sign of "LI\u212AE" is a K); in
    // SQL the reserved words and pseudo-columns of Oracle count as words, and
    // every part starts with a letter.
    static bool isBareValue(const QString& text, TemplateLanguage language = AlertQueryTemplate);
    // Whether a whole query text is well formed: every literal is closed, no
    // literal holds a control character, no double-quoted literal a backslash,
    // and the parentheses outside literals balance. Sets error otherwise.
    static bool checkQueryText(const QString& text, QString& error);

    // Fills the place markers %1, %2, ... of the query filter template text, named
    // name, as QString::arg does (the first argument takes the lowest marker number,
    // and so on; markers without argument stay), but in one pass, so an argument is
    // never read as a marker itself; unfilled, when given, counts the marker numbers
    // left. Where a marker stands decides what its argument may be:
    // - inside a literal, the argument is escaped for it: in an SQL literal every
    //   quote is doubled (a q-quoted literal takes no argument holding its closing
    //   character); an SQL quoted name and the literals of the alert query language
    //   have no escape, so there the argument must not hold the quote character
    //   (in the alert query language it must be quotable, isQuotableText);
    // - anywhere else (comments included), only a number or a plain name of the
    //   template's language (isBareValue), or nothing;
    // - nothing stands in code only where the whole filled template then holds no
    //   condition (nothing but blanks and comments), so that it gives none; in SQL
    //   a quoted name must not be left empty, and the template must hold none
    //   that is empty of its own.
    // The filled text must then read as the template does (QueryTextLexer): every
    // literal and comment keeps its kind and its boundaries, every other token of
    // the template stays as it was, and an argument outside a literal is nothing or
    // tokens of its own that join no neighbour (no "A" and "S" read as "AS", no
    // "<" and ">" joined by nothing, no bind variable out of ":" and "1"); a signed
    // number in SQL stands only where its sign cannot be read as a subtraction.
    // Sets error, naming the template and the argument, and answers false when an
    // argument cannot stand where its marker is; filled is then left as it was.
    static bool fillQueryTemplate(const QString& name, const QString& text, const QStringList& arguments,
                                  TemplateLanguage language, QString& filled, QString& error,
                                  int* unfilled = nullptr);

    Constants::SourceMode m_sourceMode;
    QueryFilterParams m_queryFilterParams;
    QString m_queryText;
    QMap<QString, QVariant> m_bindParams;
    // Alarms passing the source's filtering in memory after which the source needs
    // no more; 0 when the query text itself limits the number of results.
    int m_clientLimit;
    // Value filters that the prepared query expresses.
    int m_queryFilterCount;
    // Some filter must be applied in memory after the extended properties have arrived.
    bool m_delayedPostFiltering;
    std::atomic<int> m_rowsRead;
    // The rows the database returned, those that gave no alarm included: a
    // statement that carries a row limit is full at that many.
    std::atomic<int> m_rowsFetched;
    std::atomic<bool> m_running;
    std::atomic<bool> m_abort;
    std::atomic<bool> m_finished;
    std::atomic<bool> m_failed;
    // The number of the current value-archive query; answers of another number are dropped.
    std::atomic<int> m_queryId;

protected:
    // Whether the word is one that Oracle SQL reserves or reads as a pseudo-column,
    // compared as isBareValue compares words: no unquoted name of a statement may
    // be one. Keywords that Oracle does not reserve (MODEL, OFFSET, ...) are names.
    static bool isOracleReservedName(const QString& word);
    // The configuration's template under the key, filled with the arguments
    // stored under that key (fillQueryTemplate); empty when there is no template
    // or when an argument is refused, which checkQueryFilterTemplates tells first.
    QString fillQueryFilterTemplate(const QString& key) const;
    // Whether every template under the keys takes its arguments; otherwise the
    // reason becomes the error text, so nothing is prepared.
    bool checkQueryFilterTemplates(const QStringList& keys);
    // The language of the template under the key: SQL for the relational archive's.
    static TemplateLanguage templateLanguage(const QString& key);
    // The filled "onlineFrom" template, or the default FROM part without one.
    QString makeFromClause() const;
    // "SELECT ALERT" with the alert attributes of the properties, then the FROM part.
    static QString makeSelectText(const QList<AlarmProp>& props, const QString& fromClause);
    // The condition on the data point names, each name between double quotes;
    // the names must have passed checkDpNames.
    static QString makeDpCondition(const QStringList& dpNames);
    // Refuses, with the error text set, a data point name that cannot stand
    // between double quotes; no platform data point name holds such characters.
    bool checkDpNames(const QStringList& dpNames);
    // Every prepared text is stored through here: a text that checkQueryText
    // refuses is not stored (the prepared text is then empty, so nothing is
    // sent) and its reason becomes the error text. Answers whether it was stored.
    bool setQueryText(const QString& text);

    QList<QList<QSharedPointer<AlarmInstance>>> m_batchQueue;
    QMutex m_queueMutex;
};

#endif // QUERYBUILDER_H
