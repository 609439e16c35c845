#ifndef TESTPANELPLUGIN_H
#define TESTPANELPLUGIN_H

#include "SourceAndFiltersUiFactoryPlugin.h"

#include <QObject>

// Test plug-in "TestPanelPlugin": builds a TestPanel, whose structured filter part is
// a TabbedStructuredFilterUi, and the page "testPage" of the filter tabs:
// - "textEditor", a string-pattern editor of "Text", which takes completions;
// - "priorityEditor", a numbers editor of "Priority".
// With the builder option "fixedFilters" set to "yes" the page also holds
// - "highToggle", a toggle of the fixed filter of kind "High" (Priority > 50),
//   excluded at first;
// - "stateToggle", a multi fixed filter of "State" with the kinds "Came" ("came")
//   and "Went" ("went"), both included, switched by the buttons "cameButton" and
//   "wentButton".
// With the builder option "sourcePart" set to "yes" the panel has a TestSourceUi
// ("testSource") as its source part.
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
