#include "SourceUi.h"

#include "AlarmScreenConfiguration.h"
#include "localZone.h"
#include "sourceStateLook.h"

SourceUi::SourceUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&configuration)
    , m_archiveMode(configuration.getProxyModelConfig().m_modelConfig.m_sourceConfig.m_archiveSource)
    , m_timeRange(&configuration, Qt::LocalTime)
{
}

SourceUi::~SourceUi() = default;

Qt::TimeSpec SourceUi::getTimeSpec() const
{
    return m_timeRange.getTimeSpec();
}

void SourceUi::setTimeSpec(Qt::TimeSpec spec)
{
    m_timeRange.setTimeSpec(spec);
}

void SourceUi::connectedSystemsChanged(const QStringList& systems)
{
    if (&systems != &m_connectedSystems)
        m_connectedSystems = systems;
}

void SourceUi::addToFilter(const SourceAndFilter& filter) const
{
    // The object itself is the panel's own writable copy.
    SourceAndFilter& target = const_cast<SourceAndFilter&>(filter);
    target.sourceMode = m_sourceMode;
    target.timeRange = m_timeRange;
}

QString SourceUi::prepareArchiveMode(const QDateTime& from, const QDateTime& to, const QStringList& /*systems*/)
{
    m_timeRange.setType(TimeRange::Arbitrary);
    // Whole seconds of the same instants, shown in the panel's time spec. An invalid
    // time goes to the range as it is: it reads a local time the clocks skipped as the
    // moment they were put forward and refuses any other.
    const auto inTimeSpec = [this](const QDateTime& time) {
        if (!time.isValid())
            return time;
        const qint64 instant = time.toSecsSinceEpoch() * 1000;
        // A local time keeps the instant with the offset in force at it.
        if (getTimeSpec() == Qt::LocalTime)
            return localZone::atInstant(instant);
        return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toTimeSpec(getTimeSpec());
    };
    m_timeRange.setStartTime(inTimeSpec(from));
    m_timeRange.setEndTime(inTimeSpec(to));
    return QString();
}

void SourceUi::displayQueryLimit(const QString& notice)
{
    Q_UNUSED(notice)
}

bool SourceUi::mayApplySettings() const
{
    return m_mayApplySettings;
}

void SourceUi::setMayApplySettings(bool may)
{
    m_mayApplySettings = may;
}

QColor SourceUi::findStateColor(Constants::SourceState state) const
{
    return sourceStateLook::stateColor(state);
}
