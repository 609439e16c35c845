/*
 * Supplies filter editors with completion lists, either fixed ones from the configuration or lists
 * fetched through CTRL functions, and shares one source among widgets whose configurations agree.
 * Each property has one entry in m_completions, whose type decides whether a request is answered
 * at once, queued behind a running call or sent to the master function. The slave function is
 * asked again when a filter that an entry depends on changes. Calls are started with a callback
 * object; their outcome comes back through completionsUpdated(), which sends queued systems on and
 * emits completionsReady.
 */
#include "CompletionSource.h"

#include "CompletionSourceDoneCb.h"
#include "Controller.h"
#include "MsgLoggingMessage.h"
#include "RecVar.h"
#include "converter.h"

#include <memory>

// Holds strong references, so a source stays alive here even after the widgets that asked for it
// have dropped theirs.
QList<QSharedPointer<CompletionSource> > CompletionSource::m_instances;

namespace {
const QString scriptIdentity = QStringLiteral("CompletionSource");
}

// Returns the first source in order of creation that fits the configuration, and adds the owner to
// its log producers; only when none fits is a new one made.
QSharedPointer<CompletionSource> CompletionSource::getInstance(const MsgLoggingProducer* owner,
                                                               const FilterWidgetConfiguration& config)
{
    for (const QSharedPointer<CompletionSource>& source : qAsConst(m_instances)) {
        if (source->canBeUsedForConfig(config)) {
            source->addLogProducer(owner);
            return source;
        }
    }
    QSharedPointer<CompletionSource> source(new CompletionSource(owner, config));
    m_instances.append(source);
    return source;
}

// The script id of -1 means "not checked in yet"; the library is loaded by the first query, so a
// source with fixed lists alone needs no script. Fixed entries are not connected to
// completionsUpdated(), as their lists are known here.
CompletionSource::CompletionSource(const MsgLoggingProducer* owner, const FilterWidgetConfiguration& config)
    : QObject(nullptr), MsgLoggingMultiProducer(owner), m_completerLib(config.getCompleterLib()),
      m_masterFunc(config.getMasterCompleterFunc()), m_slaveFunc(config.getSlaveCompleterFunc()), m_scriptId(-1),
      m_scriptData(scriptIdentity, scriptIdentity)
{
    const QMap<QString, QStringList>& fixed = config.getCompletions();
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        QSharedPointer<FilterCompletions> completions(new FilterCompletions(owner, it.key(), QStringList()));
        completions->setFixedList(it.value());
        m_completions.insert(it.key(), completions);
    }
}

CompletionSource::~CompletionSource() = default;

// The comparison is one-sided: each fixed list of the configuration must be in this source, but
// the source may hold more. A source with a = [x] and b = [y] fits a configuration with only a =
// [x], but not one with a = [x, z]. The order within a list counts too.
bool CompletionSource::canBeUsedForConfig(const FilterWidgetConfiguration& config) const
{
    if (config.getCompleterLib() != m_completerLib || config.getMasterCompleterFunc() != m_masterFunc ||
        config.getSlaveCompleterFunc() != m_slaveFunc)
        return false;
    const QMap<QString, QStringList>& fixed = config.getCompletions();
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        const QSharedPointer<FilterCompletions> completions = m_completions.value(it.key());
        if (!completions ||
            (completions->m_type != FilterCompletions::NoCompletions &&
             completions->m_type != FilterCompletions::AllSystems) ||
            completions->m_list != it.value())
            return false;
    }
    return true;
}

// The answer may be emitted before this method returns, when the entry is already known, or later
// through completionsUpdated(). Requesters therefore have to be connected to completionsReady
// before they call.
void CompletionSource::requestCompletions(void* requester, const QString& property, const QStringList& systems)
{
    QSharedPointer<FilterCompletions> completions = m_completions.value(property);
    if (!completions) {
        completions.reset(new FilterCompletions(this, property, systems));
        connect(completions.data(), &FilterCompletions::requestCompleted, this, &CompletionSource::completionsUpdated);
        // Inserted before the query starts, because completionsUpdated() finds the entry by its
        // property and reports an unknown one as an error.
        m_completions.insert(property, completions);
        if (!queryMasterCompletions(requester, completions, systems))
            completions->masterCallFailed(requester);
        return;
    }
    switch (completions->m_type) {
    case FilterCompletions::NotYetKnown:
        // The running first call answers these systems too.
        completions->addPendingSystems(systems);
        break;
    // Only the systems still missing are fetched. If System1 is known and System1 and System2 are
    // requested, just System2 is queried, or queued when a call for this property is already
    // running.
    case FilterCompletions::PerSystem: {
        const QStringList missing = completions->findMissingSystems(systems);
        if (missing.isEmpty())
            emit completionsReady(requester, completions);
        else if (completions->m_requestStart.isValid())
            completions->addPendingSystems(missing);
        else if (!queryMasterCompletions(requester, completions, missing))
            completions->masterCallFailed(requester);
        break;
    }
    default:
        emit completionsReady(requester, completions);
        break;
    }
}

void CompletionSource::systemConnectionChanged(void* requester, const QStringList& systems)
{
    // A copy: receivers of completionsReady may add properties meanwhile.
    const QMap<QString, QSharedPointer<FilterCompletions> > all = m_completions;
    for (const QSharedPointer<FilterCompletions>& completions : all) {
        if (!completions)
            continue;
        // The first answer is still to come, so the new systems are queued until its type shows
        // whether they need a query of their own.
        if (completions->m_type == FilterCompletions::NotYetKnown) {
            completions->addPendingSystems(systems);
        } else if (completions->m_type == FilterCompletions::PerSystem) {
            const QStringList missing = completions->findMissingSystems(systems);
            if (missing.isEmpty())
                emit completionsReady(requester, completions);
            else if (completions->m_requestStart.isValid())
                completions->addPendingSystems(missing);
            else
                queryMasterCompletions(requester, completions, missing);
        }
    }
}

void CompletionSource::filterChanged(void* requester, const QString& filterName,
                                     const QMap<QString, QString>& filters)
{
    // Iterates over a copy, so that a change to m_completions during the loop cannot disturb the
    // iteration.
    const QMap<QString, QSharedPointer<FilterCompletions> > all = m_completions;
    for (const QSharedPointer<FilterCompletions>& completions : all) {
        // Only dependent entries are queried again, but each gets the texts of all filters, not
        // just the changed one.
        if (completions && completions->dependsOnFilter(filterName))
            querySlaveCompletions(requester, completions, filters);
    }
}

// The signal carries a plain pointer; the lookup by property turns it into the shared pointer that
// receivers of completionsReady get.
void CompletionSource::completionsUpdated(void* requester, const FilterCompletions* completions)
{
    const QString property = completions ? completions->m_property : QString();
    const QSharedPointer<FilterCompletions> entry = m_completions.value(property);
    if (!entry) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Signal from unknown FilterCompletions for property " << property;
        return;
    }
    MSG_LOG(this, MsgLoggerEnums::Debug) << "completionsUpdated() callback for property " << property << ", type "
                                         << entry->m_type;
    // Nothing is emitted at this point, but a later requestCompletions() for the property does
    // answer with the entry.
    if (entry->m_type == FilterCompletions::NoCompletions)
        return;
    // Only a per-system answer can leave queued systems open. They are sent as one new query, and
    // the results at hand are emitted below without waiting for it.
    if (entry->m_type == FilterCompletions::PerSystem) {
        const QStringList pending = entry->getPendingSystems();
        if (!pending.isEmpty()) {
            MSG_LOG(this, MsgLoggerEnums::Debug) << "query for pending systems: " << pending.join(QLatin1Char('|'));
            if (!queryMasterCompletions(requester, entry, pending))
                entry->masterCallFailed(requester);
        }
        // Emptied whether or not the query could be started, so the same systems are not sent
        // again with the next answer.
        entry->m_pendingSystems.clear();
    }
    emit completionsReady(requester, entry);
}

bool CompletionSource::loadCtrlLib()
{
    // One check-in serves all later calls. After a failure the id stays negative, so the next
    // query tries again.
    if (m_scriptId >= 0)
        return true;
    if (m_completerLib.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty CTRL library name for requesting gilter completions";
        return false;
    }
    QString script;
    if (!CCodeExternData::buildUsesScript(m_completerLib, script)) {
        // The name is pasted into the script text: one that could change the script is not checked in.
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "CTRL library name holds a double quote, a backslash or a control character, not checked in: "
            << CCodeExternData::printableName(m_completerLib);
        return false;
    }
    m_scriptId = m_scriptData.checkIn(script);
    if (m_scriptId < 0) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Failed to check in script: " << script;
        return false;
    }
    return true;
}

// False means that no call was started and no callback will come, so requestCompletions() and
// completionsUpdated() then report the failure to the entry themselves.
bool CompletionSource::queryMasterCompletions(void* requester, const QSharedPointer<FilterCompletions>& completions,
                                              const QStringList& systems)
{
    if (m_masterFunc.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty CTRL function name for requesting filter completions";
        return false;
    }
    return loadCtrlLib() && callMasterCompletionsCtrl(requester, completions, systems);
}

bool CompletionSource::callMasterCompletionsCtrl(void* requester, const QSharedPointer<FilterCompletions>& completions,
                                                 const QStringList& systems)
{
    // True says only that the call was accepted; the completions arrive later through the
    // callback.
    switch (startCtrlCall(requester, completions, m_masterFunc, buildMasterArgs(completions->m_property, systems))) {
    case ConversionFailed:
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Conversion to CTRL arcguments for " << m_completerLib
                                                << ", function " << m_masterFunc << "failed";
        return false;
    case StartRefused:
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "call of function " << m_masterFunc << " in library " << m_completerLib << " failed";
        return false;
    case Started: break;
    }
    return true;
}

// Unlike the master query this returns no result: a call that cannot be started is logged, and the
// entry is not told of it.
void CompletionSource::querySlaveCompletions(void* requester, const QSharedPointer<FilterCompletions>& completions,
                                             const QMap<QString, QString>& filters)
{
    if (m_slaveFunc.isEmpty()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Empty CTRL function name for requesting slave filter completions";
        return;
    }
    if (!loadCtrlLib())
        return;
    switch (startCtrlCall(requester, completions, m_slaveFunc, buildSlaveArgs(completions->m_property, filters))) {
    case ConversionFailed:
        MSG_LOG(this, MsgLoggerEnums::Critical) << "Conversion to CTRL arcguments for " << m_completerLib
                                                << ", function " << m_slaveFunc << "failed";
        break;
    case StartRefused:
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "call of function " << m_slaveFunc << " in library " << m_completerLib << " failed";
        break;
    case Started: break;
    }
}

CompletionSource::CallStart CompletionSource::startCtrlCall(void* requester,
                                                            const QSharedPointer<FilterCompletions>& completions,
                                                            const QString& function, const QVariantList& arguments)
{
    // Converted before the callback is created, so a failed conversion leaves nothing to release.
    std::unique_ptr<RecVar> record(converter::nativeToCtrlArguments(this, arguments));
    if (!record)
        return ConversionFailed;
    // The callback gets a plain pointer to the entry, so the entry has to outlive the call; the
    // reference in m_completions keeps it alive.
    CompletionSourceDoneCb* callback = new CompletionSourceDoneCb(completions.data(), function, requester);
    const Controller* ctrl = Controller::thisPtr;
    // Without a controller the result is set to 1, the same value as a refusal, so both cases
    // delete the callback below. With any other result the callback is no longer ours. The record
    // is only lent and stays owned here.
    const int result = ctrl ? ctrl->startFunc(m_scriptId, CharString(function.toLatin1().constData()), record.get(),
                                              callback)
                            : 1;
    record.reset();
    if (result == 1) {
        // Refused: the callback is still ours.
        delete callback;
        return StartRefused;
    }
    // Reached only for an accepted call, so a refused one does not make later requests queue
    // behind it.
    completions->requestStarted();
    return Started;
}

QVariantList CompletionSource::buildMasterArgs(const QString& property, const QStringList& systems) const
{
    // The system list is one nested argument and is not spread out: two systems still give two
    // arguments, the property and a list of two names.
    return QVariantList{property, systems};
}

QVariantList CompletionSource::buildSlaveArgs(const QString& property, const QMap<QString, QString>& filters) const
{
    // The texts are copied into a variant map so that they travel as a single argument, keyed by
    // filter name.
    QVariantMap texts;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        texts.insert(it.key(), it.value());
    return QVariantList{property, texts};
}
