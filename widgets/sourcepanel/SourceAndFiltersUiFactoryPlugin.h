#ifndef SOURCEANDFILTERSUIFACTORYPLUGIN_H
#define SOURCEANDFILTERSUIFACTORYPLUGIN_H

#include <QStringList>
#include <QtPlugin>

class AlarmScreenConfiguration;
class QWidget;
class SourceAndFiltersUi;

// The interface of a source-and-filter panel plug-in: the plug-in's root object is
// a QObject that also implements this interface. It builds the panel of a screen
// and the page of filter editors of a structured filter tab.
class SourceAndFiltersUiFactoryPlugin
{
public:
    virtual ~SourceAndFiltersUiFactoryPlugin() = default;

    // A new panel with the parent (which takes it over); null means no panel.
    virtual SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent) = 0;
    // A new page without parent, owned by the caller, holding the filter editors of
    // one rule set; appends the properties whose editors take completion values.
    virtual QWidget* buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration,
                                                 QStringList& properties) = 0;
};

#define SourceAndFiltersUiFactoryPlugin_iid "Orvento.Kv.Dop.Solvane.AlarmScreen.SourceAndFiltersUiFactoryPlugin"

Q_DECLARE_INTERFACE(SourceAndFiltersUiFactoryPlugin, SourceAndFiltersUiFactoryPlugin_iid)

#endif // SOURCEANDFILTERSUIFACTORYPLUGIN_H
