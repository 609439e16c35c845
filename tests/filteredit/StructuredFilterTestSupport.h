#ifndef STRUCTUREDFILTERTESTSUPPORT_H
#define STRUCTUREDFILTERTESTSUPPORT_H

#include "PluginProject.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

class AlarmScreenConfiguration;
class MsgLoggingProducer;
class QTabWidget;
class QToolButton;

namespace StructuredFilterTest
{
// A project folder holding the test panel plug-in, made the platform's only project path.
class PanelPluginProject
{
public:
    PanelPluginProject();

private:
    PluginProject m_project;
};

// A screen configuration read from the JSON text; false (with a warning) when it does not parse.
bool parseConfiguration(AlarmScreenConfiguration& configuration, const QString& json);
// A filter named name of the rule sets given as the JSON array text.
SourceAndFilter filterOf(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase = false,
                         const QString& name = QStringLiteral("f"));
// The titles of the filter tabs (all tabs but the last, the add tab).
QStringList tabTitles(const QTabWidget* tabs);
// Clicks the add tab.
void clickAddTab(QTabWidget* tabs);
// Clicks the close button of the tab and answers the question; the question's text.
QString closeTab(QTabWidget* tabs, int index, QMessageBox::StandardButton answer);
// Opens the menu of the button as an operator does and chooses the entries of path in
// turn (a submenu, then its entry); an empty path closes the menu. The entries of the
// menu, and of the submenu opened, are written as their texts, separators as "-".
void chooseFromMenu(QToolButton* button, const QStringList& path, QStringList* entries,
                    QStringList* subEntries = nullptr);

// Every applyStructuredFilter of a structured filter part or a panel: filter and type.
struct AppliedFilters
{
    template <class Sender> explicit AppliedFilters(Sender* sender)
    {
        QObject::connect(sender, &Sender::applyStructuredFilter, [this](const SourceAndFilter& filter, int type) {
            filters << filter;
            types << type;
        });
    }
    QList<SourceAndFilter> filters;
    QList<int> types;
};
} // namespace StructuredFilterTest

#endif // STRUCTUREDFILTERTESTSUPPORT_H
