#ifndef SYSORACLEARCHIVE_H
#define SYSORACLEARCHIVE_H

#include "HotLinkWaitForAnswer.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class Variable;

// The process-wide table of the systems whose alarm history the relational
// archive holds, and of where each system's archive tables lie: a schema and,
// optionally, a database link. It merges the systems that the distributed-system
// monitor knows with the entries of "_RDBArchive.schema", and follows both.
// Everything runs on the GUI thread.
class SysOracleArchive : public QObject, public HotLinkWaitForAnswer, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // One system of the table.
    struct SysArchiveSource
    {
        // Without trailing colon.
        QString sysName;
        // "schema" or "schema@link" as the entry gave it; empty when no entry names the system.
        QString connectionInfo;
        unsigned int sysId;
    };

    static SysOracleArchive* getInstance();
    // Starts the table once: the monitor's systems, then the subscription.
    static void init(const MsgLoggingProducer* producer);
    // All system names, sorted.
    static QStringList getSystems();
    // Connection text to the names of the systems that use it; empty (with a
    // Warning) while the table is not subscribed.
    static const QMap<QString, QStringList> getConnectionInfo(const MsgLoggingProducer* producer);

    // Adds a system without connection text; false when the name is known.
    bool addSystemInfo(unsigned int sysId, const QString& sysName);
    // Adds a system or updates a known one; true only when the name is new.
    bool addSystemInfo(unsigned int sysId, const QString& sysName, const QString& connectionInfo);
    // Empties every connection text; true when one was not empty.
    bool clearSchemaInfo();
    // Takes one value of "_RDBArchive.schema".
    void parseVarList(const QList<Variable*>& values);

    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;

signals:
    // New system names came in.
    void contentChanged();

private slots:
    void onlineSystemListChanged();

private:
    SysOracleArchive();
    ~SysOracleArchive() override;

    QList<SysOracleArchive::SysArchiveSource> m_sources;
    QStringList m_systems;
    bool m_dpConnected;
};

#endif // SYSORACLEARCHIVE_H
