#ifndef DRAVIKFILTERSTATISTICS_H
#define DRAVIKFILTERSTATISTICS_H

#include "BaseExternWidget.h"
#include "MsgLoggingOwner.h"
#include "WildcardConfig.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class FilterStatisticsTab;
class QWidget;

// The host object of the filter statistics widget plug-in: one filter statistics tab,
// laid out from a filter statistics set that the panel's script hands over with the
// method applyConfig. It raises no events and has no properties; the tab is fed with
// no alarm model and watches no set data point. The host object and the tab are both
// Qt children of the parent widget the user-interface manager passes, and neither
// deletes the other. GUI thread only.
class DravikFilterStatistics : public BaseExternWidget, public MsgLoggingOwner
{
    Q_OBJECT

public:
    typedef QVariant (DravikFilterStatistics::*ProcessMethod)(const QString& name, QList<QVariant>& values,
                                                              QString& error);

    explicit DravikFilterStatistics(QWidget* parent);
    ~DravikFilterStatistics() override;

    QWidget* widget() override;
    QStringList signalList() override;
    QStringList methodList() override;
    // Dispatches a method by its exact name; any other name answers false with the
    // unknown-method text in error.
    Q_INVOKABLE QVariant invokeMethod(const QString& name, QList<QVariant>& values, QString& error) override;

private:
    // applyConfig(setName, basicConfigDp, setJson): rebuilds the tab; the tab's error
    // text, empty on success, as result and in error. No value on a wrong count.
    QVariant invokeApplyConfig(const QString& name, QList<QVariant>& values, QString& error);

    static QMap<QString, ProcessMethod> buildProcessMethods();

    // Serves the tab as logging producer; keeps the default wildcard characters.
    WildcardConfig m_wildcardConfig;
    // Owned by the parent widget.
    QPointer<FilterStatisticsTab> m_filterStatisticsTab;

    // Method name to handler; filled while the file is loaded, only read afterwards.
    static const QMap<QString, ProcessMethod> m_processMethods;
};

#endif // DRAVIKFILTERSTATISTICS_H
