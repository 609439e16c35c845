#ifndef SOURCEANDFILTERSUIFACTORY_H
#define SOURCEANDFILTERSUIFACTORY_H

#include "MsgLoggingProducer.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmScreenConfiguration;
class QWidget;
class SourceAndFiltersUi;
class SourceAndFiltersUiFactoryPlugin;

// Builds the source-and-filter panel that a screen configuration asks for: none,
// the built-in panel, or the panel of a plug-in found by name in the "plugins"
// folders of the project paths. A plug-in is loaded on the first request for its
// name and kept, like a failed attempt, for the life of the process. Users make
// one factory for each request.
class SourceAndFiltersUiFactory : public MsgLoggingProducer
{
public:
    explicit SourceAndFiltersUiFactory(const MsgLoggingProducer* parent);

    // The panel for the screen, with the parent; null for no panel.
    SourceAndFiltersUi* create(const AlarmScreenConfiguration& configuration, QWidget* parent);
    // The page of a structured filter tab, without parent; null for no page.
    QWidget* buildStructuredFilterPageUi(const AlarmScreenConfiguration& configuration, QStringList& properties);

    // Plug-in name to plug-in; null for a name whose load failed.
    static QMap<QString, QSharedPointer<SourceAndFiltersUiFactoryPlugin>>& getAllPlugins();

    // Searches the project paths, the last one first.
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> loadPlugin(const QString& name);
    // Tries the "plugins" folder below one bin folder.
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> loadPluginInBinDir(const QString& binDir, const QString& name);

private:
    // What the configuration asks for.
    enum Choice
    {
        Nothing,
        BuiltIn,
        FromPlugin,
        // A plug-in is configured, but could not be loaded (now or before).
        NotLoaded
    };
    // The choice; for FromPlugin also the plug-in.
    Choice choose(const AlarmScreenConfiguration& configuration, QSharedPointer<SourceAndFiltersUiFactoryPlugin>& plugin);
    // The cached plug-in of the name, loading it on the first request; null when it cannot be loaded.
    QSharedPointer<SourceAndFiltersUiFactoryPlugin> findPlugin(const QString& name);
    // Whether the name can only name a file in the plugins folder; a Warning when not.
    bool isAcceptedName(const QString& name) const;
};

#endif // SOURCEANDFILTERSUIFACTORY_H
