/*
 * Puts one filter statistics tab behind the generic plug-in interface, so that a panel's script
 * can drive it by method name. A call enters invokeMethod(), which finds the handler in a static
 * table and passes the arguments on; the handler checks their number and the tab before it
 * converts the values. The host gets its object from createExternWidget().
 */
#include "DravikFilterStatistics.h"

#include "ColorEngine.h"
#include "FilterStatisticsTab.h"

#include <QWidget>

const QMap<QString, DravikFilterStatistics::ProcessMethod> DravikFilterStatistics::m_processMethods =
    DravikFilterStatistics::buildProcessMethods();

QMap<QString, DravikFilterStatistics::ProcessMethod> DravikFilterStatistics::buildProcessMethods()
{
    QMap<QString, ProcessMethod> methods;
    // A further method needs an entry here and its signature in methodList(): the first makes it
    // callable, the second announces it.
    methods.insert(QStringLiteral("applyConfig"), &DravikFilterStatistics::invokeApplyConfig);
    return methods;
}

// The tab is handed m_wildcardConfig while it is being built, so that member must stay declared
// ahead of m_filterStatisticsTab: members are initialised in declaration order, not in the order
// of this list.
DravikFilterStatistics::DravikFilterStatistics(QWidget* parent)
    : BaseExternWidget(parent),
      MsgLoggingOwner(),
      m_wildcardConfig(this),
      m_filterStatisticsTab(new FilterStatisticsTab(m_wildcardConfig, parent, 0))
{
}

// The tab goes with the parent widget.
DravikFilterStatistics::~DravikFilterStatistics() = default;

QWidget* DravikFilterStatistics::widget()
{
    return m_filterStatisticsTab;
}

QStringList DravikFilterStatistics::signalList()
{
    return QStringList();
}

QStringList DravikFilterStatistics::methodList()
{
    return QStringList{
        QStringLiteral("string applyConfig(const string &setName, const string &basicConfigDp, const string &setJson)")};
}

QVariant DravikFilterStatistics::invokeMethod(const QString& name, QList<QVariant>& values, QString& error)
{
    const auto handler = m_processMethods.constFind(name);
    if (handler == m_processMethods.constEnd()) {
        error = tr("Unknown method %1 for DravikFilterStatistics EWO").arg(name);
        return false;
    }
    return (this->*handler.value())(name, values, error);
}

QVariant DravikFilterStatistics::invokeApplyConfig(const QString& name, QList<QVariant>& values, QString& error)
{
    if (!hasNumArgs(name, values, 3, error))
        return QVariant();
    // The QPointer turns null by itself when the tab is deleted with the parent.
    if (!m_filterStatisticsTab) {
        error = QStringLiteral("%1: the filter statistics tab no longer exists").arg(name);
        return QVariant();
    }
    const QString setName = values.at(0).toString();
    const QString basicConfigDp = values.at(1).toString();
    const QString setJson = values.at(2).toString();
    // Colour names that do not resolve are reported again for the new configuration.
    ColorEngine::getInstance(this)->forgetUnresolvedReports(this);
    error = m_filterStatisticsTab->newDpData(setName, basicConfigDp, setJson);
    return error;
}

// ---------------------------------------------------------------- entry points

extern "C" Q_DECL_EXPORT const char* getVersionString()
{
    return "4";
}

extern "C" Q_DECL_EXPORT BaseExternWidget* createExternWidget(QWidget* parent)
{
    return new DravikFilterStatistics(parent);
}
