#ifndef FILTERCOMPLETIONS_H
#define FILTERCOMPLETIONS_H

#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class MappingVar;
class Variable;

// The completion values of one alarm property within a completion source: a fixed
// list from the configuration, or what the configured master and slave CTRL
// functions returned (for all systems, per system, or depending on the texts of
// other filters). It remembers which systems were asked and whether a call runs.
//
// The structured filter parts read m_property, m_type, m_list and m_dependsOn
// directly and call getCompletionsForSystems; only the completion source changes
// the object.
class FilterCompletions : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // The kinds of completions (m_type); 0 to 3 are also the values of the key
    // "type" that the master function returns.
    enum Kind
    {
        NoCompletions = 0,  // none for this property
        AllSystems = 1,     // m_list for all systems
        DependsOnFilters = 2, // m_list from the slave function; m_dependsOn names the filters
        PerSystem = 3,      // m_systemLists
        NotYetKnown = 100   // the first result has not been applied
    };

    // Kind NotYetKnown; each given system counts as asked (an empty entry in m_systemLists).
    FilterCompletions(const MsgLoggingProducer* producer, const QString& property, const QStringList& systems);
    ~FilterCompletions() override;

    // A configured list: kind AllSystems, or NoCompletions for an empty list.
    void setFixedList(const QStringList& list);
    // Whether the values depend on the text of the filter (exact name).
    bool dependsOnFilter(const QString& filterName) const;
    // The given systems, in their order, that were not asked yet.
    QStringList findMissingSystems(const QStringList& systems) const;
    // For kinds NotYetKnown and PerSystem: remembers the systems not yet asked to be asked later.
    void addPendingSystems(const QStringList& systems);
    // For kind PerSystem the pending systems that have still not been asked; else none.
    QStringList getPendingSystems() const;
    // The union of the lists of the given systems, each value once, in order.
    QStringList getCompletionsForSystems(const QStringList& systems) const;

    // A call of a CTRL function for these completions started; a call runs until its result is applied.
    void requestStarted();
    void requestCompletedOrLost();
    // The first master call could not be made: no completions, announced to every user.
    void masterCallFailed(void* requester);
    // Applies the return value of a CTRL call started for requester.
    void applyCtrlCallReturnValue(void* requester, const Variable* result);

    bool parseCtrlCallResult(const Variable* result);
    bool parseType(const MappingVar& mapping);
    bool parseList(const MappingVar& mapping, QStringList& out);
    bool parseSysMap(const MappingVar& mapping);
    // Logs a mapping error of the result; always false.
    bool printMapError(const QString& error);

    // The CTRL function whose result is being applied; named in the result messages.
    QString m_ctrlFunc;
    // The alarm property; the key of these completions in their source.
    QString m_property;
    qint32 m_type;
    // The values for all systems (kind DependsOnFilters: the latest slave result).
    QStringList m_list;
    // Kind PerSystem: the values per system name; also the systems already asked.
    QMap<QString, QStringList> m_systemLists;
    // Kind DependsOnFilters: the filters whose texts the values depend on.
    QStringList m_dependsOn;
    // Systems to ask once the running call has returned.
    QStringList m_pendingSystems;
    // The start of the running call; invalid while none runs.
    QDateTime m_requestStart;

signals:
    // A result was applied: a null requester means every user, otherwise the
    // requester of the slave call whose result it was.
    void requestCompleted(void* requester, const FilterCompletions* completions);
};

#endif // FILTERCOMPLETIONS_H
