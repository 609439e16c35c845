/*
 * Keeps the connection data and reading limits for the Oracle archive, taken from a JSON text in
 * one data point element. init() subscribes to the element; the first answer and later changes
 * arrive in the two hotLinkCallBack overloads and both end in parseVarList, which sends each JSON
 * key to its parse method. The password takes a detour: parsePass emits the encoded text for
 * decoding and setPassWord receives the result. Settings can therefore be valid while isFilled()
 * is still false, and listeners should check again on each changed signal.
 */
#include "OracleRdbSettings.h"

#include "DpIdentList.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "TextVar.h"
#include "converter.h"

#include <limits>

namespace
{
const QString settingsElement = QStringLiteral("_TovuAdmin.ArchiveAccess");
// These limits hold until the settings text supplies others, and reset() brings them back.
const unsigned int defaultMaxAlarms = 50000;
const unsigned int defaultBatchSize = 500;
const unsigned int defaultMaxBatches = 20;
}

OracleRdbSettings::OracleRdbSettings(const MsgLoggingProducer* producer)
    : QObject(nullptr)
    , JsonParser(producer)
    , m_maxAlarms(defaultMaxAlarms)
    , m_batchSize(defaultBatchSize)
    , m_maxBatches(defaultMaxBatches)
    , m_dpConnected(false)
{
}

// The producer matters only in the first call, which creates the object; later calls return the
// same instance, which is never deleted.
OracleRdbSettings* OracleRdbSettings::getInstance(const MsgLoggingProducer* producer)
{
    static OracleRdbSettings* instance = nullptr;
    if (instance == nullptr)
        instance = new OracleRdbSettings(producer);
    return instance;
}

void OracleRdbSettings::init(const MsgLoggingProducer* producer)
{
    getInstance(producer)->connectToDpe();
}

void OracleRdbSettings::connectToDpe()
{
    // Keeps a repeated init() from subscribing twice. The flag is set only on success, so after a
    // failure the next init() tries again.
    if (m_dpConnected)
        return;
    DpIdentList ids;
    QString errorText;
    if (!converter::getDpIds(this, QStringList{settingsElement}, ids, errorText))
        return;
    if (Manager::dpConnect(ids, Manager::eventId, this, false))
        m_dpConnected = true;
    else
        MSG_LOG(this, MsgLoggerEnums::Warning) << "Connection failed for DPE " << settingsElement;
}

void OracleRdbSettings::setPassWord(const QString& password)
{
    m_pass = password;
    // The saved copy belongs to the encoded text held at this moment, so the password passed in
    // must be the decoded form of the latest request.
    m_passDecodedSaved = password;
    emit changed();
}

bool OracleRdbSettings::isFilled() const
{
    return !m_connect.isEmpty() && !m_user.isEmpty() && !m_pass.isEmpty();
}

// Names the first gap in the order connect string, user, password; the text is empty exactly when
// isFilled() is true.
QString OracleRdbSettings::getMissingDescr() const
{
    if (m_connect.isEmpty())
        return tr("Missing connect string for connection to ORACLE archive");
    if (m_user.isEmpty())
        return tr("Missing user name for connection to ORACLE archive");
    if (m_pass.isEmpty())
        return tr("Missing password for connection to ORACLE archive");
    return QString();
}

void OracleRdbSettings::parseVarList(const QList<Variable*>& values)
{
    // The keys are the JSON names and must match the settings text; a new setting needs an entry
    // here and a parse method.
    static const QMap<QString, ValueParser> valueParsers = {
        {QStringLiteral("batchSize"), &OracleRdbSettings::parseBatchSize},
        {QStringLiteral("connect"), &OracleRdbSettings::parseConnect},
        {QStringLiteral("maxAlarms"), &OracleRdbSettings::parseMaxAlarms},
        {QStringLiteral("maxBatches"), &OracleRdbSettings::parseMaxBatches},
        {QStringLiteral("pass"), &OracleRdbSettings::parsePass},
        {QStringLiteral("user"), &OracleRdbSettings::parseUser},
    };
    // Only one element is subscribed, so any other number of values is refused and the held
    // settings stay unchanged.
    if (values.size() != 1) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "[OracleRdbSettings]: list of variables contains "
                                                << values.size() << ", while 1 item is expected";
        return;
    }
    const QString text = converter::variableToVariant<TextVar, QString>(this, values.first()).toString();
    // An empty text leaves the held settings and m_valid as they are, but listeners are still
    // notified.
    if (text.isEmpty()) {
        emit changed();
        return;
    }
    // The text is read as UTF-8; the error texts never quote it, since it holds the encoded password.
    QJsonObject root;
    if (!jsonTextToObject(text, QStringLiteral("the root of alarm screen JSON configuration is not object"), root)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "error parsing ORACLE Archive Settings string: " << m_errorText;
        return;
    }
    m_valid = parseJsonValue(this, QStringList(), QJsonValue(root), valueParsers);
    if (!m_valid) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << "error parsing ORACLE Archive Settings JSON: " << m_errorText;
    }
    // Sent after a failed parse too, so a listener must not take the signal as proof of valid
    // settings.
    emit changed();
}

bool OracleRdbSettings::parseConnect(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_connect);
}

bool OracleRdbSettings::parseUser(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_user);
}

bool OracleRdbSettings::parsePass(const QStringList& path, const QJsonValue& value)
{
    QString encoded;
    if (!jsonValueToNative(path, value, encoded))
        return false;
    // No new decode request is sent in this case; if the first one is still unanswered, the saved
    // password and so m_pass are empty until setPassWord is called.
    if (encoded == m_passEncoded) {
        // The same encoded text keeps the password decoded for it.
        m_pass = m_passDecodedSaved;
        return true;
    }
    m_passEncoded = encoded;
    // Must happen before the signal: a directly connected receiver may call setPassWord during the
    // emit, and clearing afterwards would wipe the new password. It also keeps the old password
    // from being paired with the new encoded text.
    m_passDecodedSaved.clear();
    emit passwordDecodeRequested(m_passEncoded);
    return true;
}

bool OracleRdbSettings::parseMaxAlarms(const QStringList& path, const QJsonValue& value)
{
    return parseSizeValue(path, value, m_maxAlarms);
}

bool OracleRdbSettings::parseBatchSize(const QStringList& path, const QJsonValue& value)
{
    return parseSizeValue(path, value, m_batchSize);
}

bool OracleRdbSettings::parseMaxBatches(const QStringList& path, const QJsonValue& value)
{
    return parseSizeValue(path, value, m_maxBatches);
}

bool OracleRdbSettings::parseSizeValue(const QStringList& path, const QJsonValue& value, unsigned int& target)
{
    // A number written as a JSON string, such as "500", is refused here.
    if (!value.isDouble()) {
        m_errorText = QStringLiteral("The value of %1 is not a number.").arg(jsonHierarchyToString(path));
        return false;
    }
    // A number that is not whole or does not fit a signed 32-bit integer counts as 0.
    const double number = value.toDouble();
    const int whole = value.toInt(0);
    // 500 is accepted; 0 and -3 fail as not positive, and 2.5 and 3000000000 fail because toInt
    // turns them into 0. On failure the target keeps its previous value.
    if (whole <= 0 || static_cast<double>(whole) != number ||
        number > static_cast<double>(std::numeric_limits<int>::max())) {
        m_errorText = tr("The value must be positive at %1").arg(jsonHierarchyToString(path));
        return false;
    }
    target = static_cast<unsigned int>(whole);
    return true;
}

void OracleRdbSettings::reset()
{
    // The decoded password of the held encoded text stays saved for the re-read.
    m_connect.clear();
    m_user.clear();
    // m_passEncoded is kept as well, since parsePass compares against it; clearing it would
    // request a new decoding of an unchanged password.
    m_pass.clear();
    m_maxAlarms = defaultMaxAlarms;
    m_batchSize = defaultBatchSize;
    m_maxBatches = defaultMaxBatches;
    JsonParser::reset();
}

// Reports only the first missing entry. The password is checked in its encoded form, because the
// decoded one may arrive only after parsing has ended.
bool OracleRdbSettings::validateAfterParsing(const QStringList& path)
{
    Q_UNUSED(path)
    m_error = false;
    QString error;
    if (m_connect.isEmpty())
        error = tr("Missing connect string for connection to ORACLE archive");
    else if (m_user.isEmpty())
        error = tr("Missing user name for connection to ORACLE archive");
    else if (m_passEncoded.isEmpty())
        error = tr("Missing password for connection to ORACLE archive");
    if (error.isEmpty())
        return true;
    m_errorText = error;
    m_error = true;
    return false;
}

void OracleRdbSettings::hotLinkCallBack(DpMsgAnswer& answer)
{
    MSG_LOG(this, MsgLoggerEnums::Info) << "[OracleRdbSettings] Receiving DpMsgAnswer";
    for (AnswerGroup* group = answer.getFirstGroup(); group != nullptr; group = answer.getNextGroup()) {
        // An error in one group ends the handling of the whole answer; groups parsed before it
        // keep their effect.
        if (const ErrClass* error = group->getError()) {
            MSG_LOG(this, MsgLoggerEnums::Critical)
                << "[OracleRdbSettings] Receiving DpMsgAnswer error: " << error->toString(0).toQString();
            return;
        }
        parseVarList(converter::groupValues(*group));
    }
}

void OracleRdbSettings::hotLinkCallBack(DpHLGroup& group)
{
    MSG_LOG(this, MsgLoggerEnums::Info) << "[OracleRdbSettings] Receiving  DpHLGroup";
    if (const ErrClass* error = group.getError()) {
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "[OracleRdbSettings] error arrived: " << error->getErrorText(-1).toQString();
        return;
    }
    // A change notice takes the same path as the first answer, so both follow the same rules for
    // empty or faulty text.
    parseVarList(converter::groupValues(group));
}
