/*
 * Turns one answer or change group into an AlarmMap and reports the outcome by signal. The
 * constructor used decides which of the two message pointers is set, and run() chooses its branch
 * by that. A branch emits either resultReady or resultError, with the query number and system name
 * it was given, so that a receiver can match the outcome to its query. It then frees the message
 * copy before the finished handler is called.
 */
#include "HotLinkProcessorRunnable.h"

#include "MsgLoggingMessage.h"
#include "QueryBuilder.h"
#include "ctrlExtract.h"

#include <DpHLGroup.h>
#include <DpMsgAnswer.h>

HotLinkProcessorRunnable::HotLinkProcessorRunnable(unsigned queryId, const QSharedPointer<QueryBuilder>& builder,
                                                   const DpMsgAnswer& answer, const QString& sysName,
                                                   QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(builder.data())
    , m_queryBuilder(builder)
    , m_sysName(sysName)
    , m_queryId(queryId)
    , m_answer(new DpMsgAnswer(answer))
    , m_group(nullptr)
{
    // A signal that crosses threads is queued, and Qt can store its AlarmMap argument only when
    // the type is registered under the name the signal uses.
    qRegisterMetaType<AlarmMap>("AlarmMap");
}

HotLinkProcessorRunnable::HotLinkProcessorRunnable(unsigned queryId, const QSharedPointer<QueryBuilder>& builder,
                                                   const DpHLGroup& group, const QString& sysName, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(builder.data())
    , m_queryBuilder(builder)
    , m_sysName(sysName)
    , m_queryId(queryId)
    , m_answer(nullptr)
    , m_group(new DpHLGroup(group))
{
    qRegisterMetaType<AlarmMap>("AlarmMap");
}

HotLinkProcessorRunnable::~HotLinkProcessorRunnable()
{
    // run() nulls the pointer it has deleted, so a copy is freed here only when the object goes
    // without having run.
    delete m_answer;
    delete m_group;
}

void HotLinkProcessorRunnable::setFinishedHandler(const std::function<void()>& handler)
{
    m_finished = handler;
}

void HotLinkProcessorRunnable::run()
{
    if (m_answer) {
        QVector<ErrClass> errors;
        const AlarmMap alarms = ctrlExtract::parseAnswer(m_queryBuilder, *m_answer, errors);
        // One error discards the whole answer: the alarms parsed along with it are not sent.
        if (!errors.isEmpty()) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "Errors reported in an answer received from the Event Manager of " << m_sysName
                << ". Please consider manually reconnecting to the system. Errors: "
                << ctrlExtract::convert::convertErrorsToString(errors);
            emit resultError(m_queryId, m_sysName);
        } else {
            emit resultReady(m_queryId, m_sysName, alarms);
        }
        delete m_answer;
        m_answer = nullptr;
    } else if (m_group) {
        const ErrClass* error = m_group->getError();
        if (error) {
            // An error with the number 144 is kept out of the log but still ends in resultError,
            // so the receiver learns of it.
            if (error->getErrorId() != 144) {
                MSG_LOG(this, MsgLoggerEnums::Critical)
                    << "Error reported in an update received from the Event Manager of " << m_sysName
                    << ". Consider manually reconnecting to the system. Errors: "
                    << QString::fromUtf8(error->toString(0).c_str());
            }
            emit resultError(m_queryId, m_sysName);
        } else {
            emit resultReady(m_queryId, m_sysName, ctrlExtract::parseGroup(m_queryBuilder, *m_group));
        }
        delete m_group;
        m_group = nullptr;
    } else {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "HotLinkProcessorRunnable::run() is called without any data";
    }
    // The handler is optional, and calling an empty std::function would throw.
    if (m_finished)
        m_finished();
}
