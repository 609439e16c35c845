#ifndef TESTPANELPLUGIN_H
#define TESTPANELPLUGIN_H

#include "SourceAndFiltersUiFactoryPlugin.h"

#include <QObject>

// Test plug-in "TestPanelPlugin": builds a TestPanel, and a page named
// "testPage" whose editors take completions of "Priority".
class TestPanelPlugin : public QObject, public SourceAndFiltersUiFactoryPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SourceAndFiltersUiFactoryPlugin_iid)
    Q_INTERFACES(SourceAndFiltersUiFactoryPlugin)

public:
    SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent) override;
    QWidget* buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration,
                                         QStringList& properties) override;
};

#endif // TESTPANELPLUGIN_H
