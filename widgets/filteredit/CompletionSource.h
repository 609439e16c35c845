#ifndef COMPLETIONSOURCE_H
#define COMPLETIONSOURCE_H

#include "CCodeExternData.h"
#include "FilterCompletions.h"
#include "FilterWidgetConfiguration.h"
#include "MsgLoggingMultiProducer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantList>

// The shared provider of filter value completions for one filter widget
// configuration: fixed lists from the configuration, or the results of the
// configured master and slave CTRL functions, kept per alarm property for the life
// of the process. Requests carry an opaque requester token that comes back with
// completionsReady; a null token there means every user.
class CompletionSource : public QObject, public MsgLoggingMultiProducer
{
    Q_OBJECT

public:
    // The first source that fits the configuration (owner's log buffer added), or a new one.
    static QSharedPointer<CompletionSource> getInstance(const MsgLoggingProducer* owner,
                                                       const FilterWidgetConfiguration& config);

    CompletionSource(const MsgLoggingProducer* owner, const FilterWidgetConfiguration& config);
    ~CompletionSource() override;

    // Same library and function names, and a fixed list equal to each list the configuration names.
    bool canBeUsedForConfig(const FilterWidgetConfiguration& config) const;
    // Asks for the completions of a property for the given systems.
    void requestCompletions(void* requester, const QString& property, const QStringList& systems);
    // The connected systems are now systems; those not yet asked are queried.
    void systemConnectionChanged(void* requester, const QStringList& systems);
    // The text of filter filterName changed; filters maps the filters that completions
    // depend on to their texts.
    void filterChanged(void* requester, const QString& filterName, const QMap<QString, QString>& filters);

signals:
    void completionsReady(void* requester, const QSharedPointer<FilterCompletions>& completions);

public slots:
    // A result of a CTRL call was applied to completions.
    void completionsUpdated(void* requester, const FilterCompletions* completions);

protected:
    bool loadCtrlLib();
    bool queryMasterCompletions(void* requester, const QSharedPointer<FilterCompletions>& completions,
                                const QStringList& systems);
    bool callMasterCompletionsCtrl(void* requester, const QSharedPointer<FilterCompletions>& completions,
                                   const QStringList& systems);
    void querySlaveCompletions(void* requester, const QSharedPointer<FilterCompletions>& completions,
                               const QMap<QString, QString>& filters);
    QVariantList buildMasterArgs(const QString& property, const QStringList& systems) const;
    QVariantList buildSlaveArgs(const QString& property, const QMap<QString, QString>& filters) const;

    QString m_completerLib;
    QString m_masterFunc;
    QString m_slaveFunc;
    QMap<QString, QSharedPointer<FilterCompletions> > m_completions;
    // Negative while the library is not loaded.
    qint32 m_scriptId;
    CCodeExternData m_scriptData;

    // Every source ever created, in creation order; they live until the process ends.
    static QList<QSharedPointer<CompletionSource> > m_instances;

private:
    enum CallStart
    {
        Started,
        ConversionFailed,
        StartRefused
    };
    // Starts a CTRL function of the library for the completions; on success the call runs.
    CallStart startCtrlCall(void* requester, const QSharedPointer<FilterCompletions>& completions,
                            const QString& function, const QVariantList& arguments);
};

#endif // COMPLETIONSOURCE_H
