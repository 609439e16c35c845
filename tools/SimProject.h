#ifndef SIMPROJECT_H
#define SIMPROJECT_H

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// A project of the simulated platform, described in a JSON file (tools/README.md):
// its systems, the own one and those connected, the project paths (colorDB/,
// pictures/, bin/plugins/) and the installation path, data point types, data points
// with values, comments, aliases, units and formats, and alerts that come, go and are
// acknowledged a number of seconds after the start (negative: before it). Relative
// paths are taken from the file's folder; keys the format does not know are errors.
class SimProject : public QObject
{
    Q_OBJECT

public:
    explicit SimProject(QObject* parent = nullptr);

    // The installation path of a project that names none.
    void setDefaultInstallationPath(const QString& path) { m_defaultInstallationPath = path; }

    // Reads a description file; relative paths in it are taken from its folder.
    bool load(const QString& fileName, QString& error);
    bool read(const QByteArray& json, const QString& folder, QString& error);

    // Sets up the simulated platform from the description, forgetting all it held:
    // systems, project paths, types, data points and the alerts up to now. The later
    // steps of the alerts follow, each at its time, while this object lives. False
    // with "<entry>: <problem>" at the first entry that cannot be set up.
    bool setUp(QString& error);

signals:
    // A later step of an alert could not be played.
    void stepFailed(const QString& error);

private:
    enum StepKind
    {
        Came,
        Went,
        Acknowledged
    };

    // One alert of the description: its steps in seconds from the start (negative
    // when absent, but for came) and, once it came, its time and index.
    struct TimedAlert
    {
        QString dpe;
        QVariantMap attributes;
        double came = 0;
        double went = -1;
        double acknowledged = -1;
        bool hasWent = false;
        bool hasAcknowledged = false;
        QDateTime cameTime;
        int cameIndex = 0;
        // "_alert_color" of the states after the came one; empty: as the alert came.
        QString cameAcknowledgedColor;
        QString wentColor;
        QString wentAcknowledgedColor;
    };

    bool setUpSystems(const QJsonValue& systems, QString& error);
    bool setUpTypes(const QJsonValue& types, QString& error);
    bool setUpDps(const QJsonValue& dps, QString& error);
    bool readAlerts(const QJsonValue& alerts, QString& error);
    // The optional "colors" of an alert: the "_alert_color" of each acknowledgement state.
    static bool readAlertColors(const QJsonObject& entry, const QString& path, TimedAlert& alert, QString& error);
    bool play(int alert, StepKind kind, const QDateTime& time, QString& error);

    QJsonObject m_description;
    QString m_folder;
    QString m_defaultInstallationPath;
    // The CTRL value type of each element of each type of the description.
    QHash<QString, QHash<QString, QString>> m_elementTypes;
    QList<TimedAlert> m_alerts;
    // Bumped by every set-up: steps of an earlier one are not played.
    int m_generation = 0;
};

#endif // SIMPROJECT_H
