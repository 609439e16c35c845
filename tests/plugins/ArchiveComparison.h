#ifndef ARCHIVECOMPARISON_H
#define ARCHIVECOMPARISON_H

#include "AlarmInstance.h"
#include "Constants.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

class AlarmSourceConfiguration;
class MsgLoggingProducer;

// The generated comparisons of the extension plug-ins' archive conditions with
// the in-memory filter: a request is prepared for an archive as the source does
// it, the archive's reading of the query decides which alerts it selects, and
// the source's filter decides which alarms pass. No alarm that passes may be
// left out, and where the query limits its rows, it may select nothing else.
namespace ArchiveComparison
{
// The seed and the number of rounds of a campaign: those given, or those of the
// environment variables PLUGIN_ARCHIVE_SEED and PLUGIN_ARCHIVE_ROUNDS.
struct Campaign
{
    quint32 seed;
    int rounds;
};
Campaign campaign(quint32 seed, int rounds);
// The row name of a campaign: "seed <seed>, <rounds> rounds".
QString campaignName(const Campaign& campaign);
// What a round of a campaign compared, for its failure message.
QString roundText(quint32 seed, int round, const QString& description, bool matchCase, const QString& setsJson);

// The system of the alerts, the one of PluginTestSupport::startArchivePlatform.
const QString& systemName();

// Whether the rule sets, given as a JSON array text, are read without error:
// generated filters that the JSON cannot hold (an empty pattern, a rule that
// the kind refuses) are no case.
bool isReadable(const MsgLoggingProducer* log, const QString& setsJson);

// An alert of an element of the system systemName() at 10:30 UTC on
// 2024-05-01, as both archives hold it.
struct Alert
{
    QString dp;
    QString type;
    QString element;
    // The element's comment and alias on the platform now; a null text: none.
    QString comment;
    QString alias;
    // The element is gone: only the relational archive still holds the alert.
    bool deleted = false;
    // The relational archive's columns besides the element's name and type, by
    // their name in the conditions; a missing one is NULL.
    QMap<QString, QVariant> columns;
    // The value archive's alert attributes.
    QVariantMap attributes;
};

// Adds to the alarm of an alert what the archive source of the mode gives it
// besides the relational archive's columns and the plug-ins' properties.
using CompleteAlarm = std::function<void(int alert, Constants::SourceMode mode, AlarmInstance& alarm)>;

// Both comparisons for the alerts and the rule sets, given as a JSON array text;
// the elements exist on the simulated platform only meanwhile. The alarm of each
// alert is made as the archive source of the mode makes it: the relational
// archive's columns converted, complete adding what the source decodes besides
// them (the value archive's attributes) and what arrives later (the device
// configurations), then the plug-ins' properties added. Empty when both hold,
// else what went wrong.
QString compareArchives(const MsgLoggingProducer* log, const AlarmSourceConfiguration& configuration,
                        const QVector<Alert>& alerts, const QString& setsJson, bool matchCase,
                        const CompleteAlarm& complete);

}

#endif // ARCHIVECOMPARISON_H
