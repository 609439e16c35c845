#ifndef ORACLERDBSETTINGS_H
#define ORACLERDBSETTINGS_H

#include "HotLinkWaitForAnswer.h"
#include "JsonParser.h"

#include <QList>
#include <QObject>
#include <QString>

class Variable;

// The process-wide settings for reading alarm history from the relational
// archive: connect string, user, password, the row limit of one query and the
// batch parameters of the query runnable. They are kept as JSON text in
// "_TovuAdmin.ArchiveAccess" and re-read on every change. The password is stored
// there only encoded: the panel's script decodes it on request and hands the
// decoded password back through setPassWord. The decoded password is a secret:
// it never appears in a log line, a message or a signal.
class OracleRdbSettings : public QObject, public HotLinkWaitForAnswer, public JsonParser
{
    Q_OBJECT

public:
    typedef bool (OracleRdbSettings::*ValueParser)(const QStringList& path, const QJsonValue& value);

    // The first call creates the settings, logging through the producer's buffer.
    static OracleRdbSettings* getInstance(const MsgLoggingProducer* producer);
    // getInstance, then the subscription.
    static void init(const MsgLoggingProducer* producer);
    void connectToDpe();

    void setPassWord(const QString& password);
    // Connect string, user and decoded password are all there.
    bool isFilled() const;
    // The first missing item; empty when nothing is missing.
    QString getMissingDescr() const;

    const QString& getConnect() const { return m_connect; }
    const QString& getUser() const { return m_user; }
    const QString& getPass() const { return m_pass; }
    unsigned int getMaxAlarms() const { return m_maxAlarms; }
    unsigned int getBatchSize() const { return m_batchSize; }
    unsigned int getMaxBatches() const { return m_maxBatches; }

    // Takes one value of the element.
    void parseVarList(const QList<Variable*>& values);

    bool parseConnect(const QStringList& path, const QJsonValue& value);
    bool parseUser(const QStringList& path, const QJsonValue& value);
    bool parsePass(const QStringList& path, const QJsonValue& value);
    bool parseMaxAlarms(const QStringList& path, const QJsonValue& value);
    bool parseBatchSize(const QStringList& path, const QJsonValue& value);
    bool parseMaxBatches(const QStringList& path, const QJsonValue& value);
    bool parseSizeValue(const QStringList& path, const QJsonValue& value, unsigned int& target);

    void reset() override;
    bool validateAfterParsing(const QStringList& path) override;

    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;

signals:
    void changed();
    // The settings hold an encoded password that has not been decoded yet.
    void passwordDecodeRequested(const QString& encodedPassword);

private:
    explicit OracleRdbSettings(const MsgLoggingProducer* producer);

    QString m_connect;
    QString m_user;
    // The decoded password; never read from the text.
    QString m_pass;
    // The encoded password of the last reading that had one.
    QString m_passEncoded;
    // The decoded password of m_passEncoded, once the panel has decoded it; it
    // survives readings that lack the password, so that the same encoded text
    // read later gets its password back.
    QString m_passDecodedSaved;
    unsigned int m_maxAlarms;
    unsigned int m_batchSize;
    unsigned int m_maxBatches;
    bool m_dpConnected;
};

#endif // ORACLERDBSETTINGS_H
