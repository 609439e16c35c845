/*
 * Splits the reports of model testers off the Qt message stream into one shared list, and reads
 * stored alerts and fault texts for the campaigns. Starting puts the collecting handler in front
 * of the earlier one, stopping puts the earlier one back. Reports gather in between until they are
 * taken.
 */
#include "CampaignSupport.h"

#include "ModelCheck.h"
#include "Sim.h"

#include <QtGlobal>

namespace
{
QStringList failures;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (ModelCheck::isReport(type, context)) {
        failures << message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void CampaignSupport::collectModelTesterFailures()
{
    previousHandler = qInstallMessageHandler(collect);
}

void CampaignSupport::stopCollectingModelTesterFailures()
{
    qInstallMessageHandler(previousHandler);
}

QStringList CampaignSupport::takeModelTesterFailures()
{
    const QStringList taken = failures;
    failures.clear();
    return taken;
}

QList<SimAlert> CampaignSupport::storedAlerts(const std::function<bool(const SimAlert&)>& matches)
{
    QList<SimAlert> result;
    for (const SimAlert& alert : sim::alerts()) {
        if (matches(alert))
            result << alert;
    }
    std::sort(result.begin(), result.end(), [](const SimAlert& a, const SimAlert& b) {
        return a.dpe != b.dpe ? a.dpe < b.dpe : a.time < b.time;
    });
    return result;
}

bool CampaignSupport::hasPartner(const SimAlert& alert)
{
    const QDateTime partner = alert.attributes.value(QStringLiteral("_partner")).toDateTime();
    // A partner time of 1970-01-01 00:00:00 UTC counts as none, like an invalid one.
    return partner.isValid() && partner.toSecsSinceEpoch() > 0;
}

QString CampaignSupport::faultKind(const QString& fault)
{
    const int colon = fault.indexOf(QLatin1Char(':'));
    const int blank = fault.indexOf(QLatin1Char(' '));
    // The colon must end the first word: "crash at 10:30" has its blank first, so its kind is
    // "crash".
    if (colon > 0 && (blank < 0 || colon < blank))
        return fault.left(colon);
    return fault.section(QLatin1Char(' '), 0, 0);
}
