#ifndef ALARMEXTENDEDPROPERTYSOURCEMIRANT_H
#define ALARMEXTENDEDPROPERTYSOURCEMIRANT_H

#include "AlarmExtendedPropertySource.h"

#include <DpIdentifier.h>
#include <WaitForAnswer.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

// The MIRANT properties of alarms. Those taken from the data point name and the
// element comment are computed at once for every alarm. Alarms of the package's
// two alarm data point types also need their data point's device configuration
// (a text list in "<dp>.statusInformation.configuration.deviceConfiguration"):
// it is read asynchronously, one request per system for every data point not
// known yet, kept per data point for the life of the source, and delivered to
// the waiting alarms through extendedPropertiesReady. Alarms whose configuration
// cannot be read are released at once with an empty property set, so nobody
// waits for them.
class AlarmExtendedPropertySourceMIRANT : public AlarmExtendedPropertySource
{
    Q_OBJECT

public:
    // The device configuration of one data point.
    class MirantDeviceConfig
    {
    public:
        enum State
        {
            Pending = 0,
            Received = 1,
            Failed = 2
        };

        MirantDeviceConfig(const MsgLoggingProducer* logger, int state);

        // Appends the alarm unless it is waiting already.
        void addWaiting(const AlarmIdent& alarm);

        // The configuration element at its online value; null when its name is unknown.
        DpIdentifier dpeId;
        int state;
        // Source mode Online; filled when the answer arrives.
        PropertiesSet properties;
        // The alarms waiting for this configuration, each once.
        QList<AlarmIdent> waiting;
    };

    // The answer object of one request; the platform owns it once the request is made.
    class DpGetResponse : public WaitForAnswer, public MsgLoggingProducer
    {
    public:
        // dps: the data points whose configurations are requested, in request order.
        DpGetResponse(AlarmExtendedPropertySourceMIRANT* owner, const QList<DpIdentifier>& dps);
        ~DpGetResponse() override;

        void callBack(DpMsgAnswer& answer) override;

    private:
        // Gone when the source was destroyed before the answer came.
        QPointer<AlarmExtendedPropertySourceMIRANT> m_owner;
        // Requested and not answered with a text list yet.
        QList<DpIdentifier> m_pending;
    };

    explicit AlarmExtendedPropertySourceMIRANT(const MsgLoggingProducer* parent);
    ~AlarmExtendedPropertySourceMIRANT() override;

    QVector<AlarmProp> getAllAlarmProperties() override;
    // Always true: the alarms that wait for a device configuration are answered by the signal.
    bool queryExtendedProperties(Constants::SourceMode mode,
                                 const QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& alarms,
                                 QMap<AlarmIdent, QSharedPointer<AlarmInstance>>& readyAlarms) override;
    // options are not used.
    PropertiesSet getExtendedProperties(const SpecificOptions& options, const AlarmInstance& alarm) override;

private:
    // Registers the alarm for a read of the data point's configuration; false, with
    // the data point marked failed, when the configuration element is unknown.
    bool addDpToQueryDeviceInfo(const DpIdentifier& dp, const AlarmIdent& alarm,
                                QMap<DpIdentifier, MirantDeviceConfig>& toQuery);
    // One request per system; empties the map.
    void callDpGet(QMap<QString, QMap<DpIdentifier, MirantDeviceConfig>>& perSystem);
    void parseCallbackData(const DpIdentifier& dp, const QStringList& texts);
    void processCallbackError(const DpIdentifier& dp);
    // Releases alarms whose configuration cannot be had, with an empty property set.
    void releaseWithoutProperties(const QList<AlarmIdent>& alarms);

    // Keyed by system and data point number only; never cleared.
    QMap<DpIdentifier, MirantDeviceConfig> m_deviceConfigs;
};

#endif // ALARMEXTENDEDPROPERTYSOURCEMIRANT_H
