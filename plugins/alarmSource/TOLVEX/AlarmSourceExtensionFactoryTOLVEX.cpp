/*
 * Reads the device-type table from the platform and hands it to the products it creates. Each
 * create method runs initAuxData first, which resolves the definition type, then its two element
 * numbers, then its data points, and reads all values with one dpGet before interpretTypeMapResult
 * fills the table. Each step needs the result of the one before, so a failure is logged and ends
 * the chain with the table still empty. The products are created in any case.
 */
#include "AlarmSourceExtensionFactoryTOLVEX.h"

#include "AlarmExtendedPropertySourceTOLVEX.h"
#include "MsgLoggingMessage.h"
#include "OracleValueFilterTOLVEX.h"
#include "SynchDpAccess.h"
#include "ValarchValueFilterTOLVEX.h"

#include <CharString.h>
#include <DpIdentification.h>
#include <Manager.h>

#include <memory>

namespace
{
const QString definitionType = QStringLiteral("_TxDeviceDefinition");
}

AlarmSourceExtensionFactoryTOLVEX::AlarmSourceExtensionFactoryTOLVEX()
    : m_typeElementId(0)
    , m_dpTypeElementId(0)
    , m_auxDataRead(false)
{
}

AlarmSourceExtensionFactoryTOLVEX::~AlarmSourceExtensionFactoryTOLVEX() = default;

AlarmExtendedPropertySource* AlarmSourceExtensionFactoryTOLVEX::createAlarmExtendedPropertySource(
    const MsgLoggingProducer* parent)
{
    // Has to come before the construction: the property source copies the table, so entries added
    // later would not reach it.
    initAuxData(parent);
    return new AlarmExtendedPropertySourceTOLVEX(parent, m_deviceTypes);
}

OracleValueFilter* AlarmSourceExtensionFactoryTOLVEX::createOracleCriteriaBuilder(const OracleCriteriaData* parent)
{
    initAuxData(parent);
    // This builder keeps a reference to m_deviceTypes, not a copy, so the factory has to live
    // longer than the builder.
    return new OracleValueFilterTOLVEX(parent, m_deviceTypes);
}

ValarchValueFilter* AlarmSourceExtensionFactoryTOLVEX::createValarchCriteriaBuilder(const ValarchCriteriaData* parent)
{
    initAuxData(parent);
    return new ValarchValueFilterTOLVEX(parent, m_deviceTypes);
}

void AlarmSourceExtensionFactoryTOLVEX::initAuxData(const MsgLoggingProducer* logger)
{
    if (m_auxDataRead)
        return;
    // Whatever happens below, the table is not read again in this process.
    m_auxDataRead = true;

    DpTypeId type = 0;
    if (!Manager::getTypeId(CharString(definitionType.toUtf8().constData()), type)) {
        MSG_LOG(logger, MsgLoggerEnums::Critical) << "Convert DP type name " << definitionType << " to DpTypeId failed";
        return;
    }
    if (!findDpeIds(logger, type))
        return;

    DpIdentifier* ids = nullptr;
    int count = 0;
    const bool listed = Manager::getIdSet(CharString("*"), type, ids, count);
    // The array is ours on every path from here on.
    const std::unique_ptr<DpIdentifier[]> ownedIds(ids);
    if (!listed) {
        MSG_LOG(logger, MsgLoggerEnums::Critical) << "Get DP names of DP type " << definitionType << " failed";
        return;
    }
    // Logged as a Warning only, unlike the failures around it: the type exists but has no data
    // points, which leaves the table empty.
    if (ids == nullptr || count <= 0) {
        MSG_LOG(logger, MsgLoggerEnums::Warning)
            << "No DPs of type " << definitionType << " found for TOLVEX device type identification";
        return;
    }

    DpIdentList elements;
    for (int i = 0; i < count; ++i) {
        // The order is a contract with interpretTypeMapResult: "dpType" goes first and "type"
        // second, so data point i owns the values at 2 * i and 2 * i + 1. Swapping the two calls
        // would exchange keys and values of the table.
        addDpeIdToList(logger, ids[i], m_dpTypeElementId, elements);
        addDpeIdToList(logger, ids[i], m_typeElementId, elements);
    }
    SynchDpAccess access(logger);
    QVariant answer;
    // An answer that is no list is treated like a failed call; its text goes into the log message.
    if (!access.dpGet(elements, answer) || answer.type() != QVariant::List) {
        MSG_LOG(logger, MsgLoggerEnums::Critical)
            << "dpGet() failed for TOLVEX device type identification: " << answer.toString();
        return;
    }
    // The raw pointer is only lent: ownedIds keeps the array until this method returns, and the
    // names are looked up from it during the call.
    interpretTypeMapResult(logger, ids, count, answer.toList());
}

bool AlarmSourceExtensionFactoryTOLVEX::findDpeIds(const MsgLoggingProducer* logger, DpTypeId type)
{
    const DpIdentification* identification = Manager::dpIdentificationPtr();
    // Both element numbers are needed to build the read list, so the first one not found ends the
    // search with false.
    if (!identification->getElementId(type, CharString(".type"), m_typeElementId)) {
        MSG_LOG(logger, MsgLoggerEnums::Critical) << "Failed to get ID of DPE 'type' of DP type " << definitionType;
        return false;
    }
    if (!identification->getElementId(type, CharString(".dpType"), m_dpTypeElementId)) {
        MSG_LOG(logger, MsgLoggerEnums::Critical) << "Failed to get ID of DPE 'dpType' of DP type " << definitionType;
        return false;
    }
    return true;
}

void AlarmSourceExtensionFactoryTOLVEX::addDpeIdToList(const MsgLoggingProducer* logger, const DpIdentifier& dp,
                                                       short element, DpIdentList& list)
{
    Q_UNUSED(logger)
    // The element's online value: config 29, attribute 0x20065.
    list.append(DpIdentifier(dp.getSystem(), dp.getDp(), static_cast<unsigned int>(element), 29, 0, 0x20065));
}

QString AlarmSourceExtensionFactoryTOLVEX::getDpName(const MsgLoggingProducer* logger, const DpIdentifier& dp)
{
    Q_UNUSED(logger)
    CharString text;
    DpIdentifier(0, dp.getDp(), 0).convertToString(text);
    return text.toQString();
}

void AlarmSourceExtensionFactoryTOLVEX::interpretTypeMapResult(const MsgLoggingProducer* logger,
                                                               const DpIdentifier* dps, int count,
                                                               const QVariantList& values)
{
    // Position is the only link between a value and its data point, so with any other size nothing
    // is entered. Three data points need exactly six values.
    if (values.size() != 2 * count) {
        MSG_LOG(logger, MsgLoggerEnums::Critical)
            << "INTERNAL: the result for " << count << "DPs was expected for TOLVEX device type identification, "
            << values.size() << " is real result size, while expected " << 2 * count;
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Surrounding blanks would defeat the exact lookup by data point type name; a text of
        // blanks alone counts as empty and is replaced below.
        QString dpType = values.at(2 * i).toString().trimmed();
        QString deviceType = values.at(2 * i + 1).toString().trimmed();
        // An empty text is replaced by the data point's name up to its last "Info".
        QString name;
        bool nameFetched = false;
        // Looks the name up on first use and at most once per data point, even when both texts are
        // empty.
        auto nameWithoutInfo = [&]() {
            if (!nameFetched) {
                name = getDpName(logger, dps[i]);
                nameFetched = true;
            }
            // The cut is at the last "Info", and whatever follows it goes too: "PumpInfo" and
            // "PumpInfo_2" both give "Pump", "InfoPumpInfo" gives "InfoPump". A name without
            // "Info" stays whole, and a name whose only "Info" is at its start gives an empty
            // text.
            const int info = name.lastIndexOf(QStringLiteral("Info"));
            return info >= 0 ? name.left(info) : name;
        };
        if (dpType.isEmpty())
            dpType = nameWithoutInfo();
        if (deviceType.isEmpty())
            deviceType = nameWithoutInfo();
        // When two data points name the same data point type, the later one replaces the entry of
        // the earlier.
        m_deviceTypes.insert(dpType, deviceType);
    }
}
