/*
 * Drives filter widgets and their menus and message boxes with simulated mouse and key events, and
 * reads configurations and filters from JSON text. Message boxes and menus may run event loops of
 * their own, so the helpers start a timer before the click that opens them and do the rest from
 * that timer. What the timers see is kept in an object shared with the waiting function, which
 * hands it to the test after the click returns.
 */
#include "StructuredFilterTestSupport.h"

#include "AlarmScreenConfiguration.h"
#include "FilterRuleContainer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>


StructuredFilterTest::PanelPluginProject::PanelPluginProject()
    : m_project(QStringLiteral("sourcepanel/plugins"))
{
    m_project.addFolder(QStringLiteral("p"), {QStringLiteral("TestPanelPlugin")});
    m_project.usePaths({QStringLiteral("p")}, QString());
}

bool StructuredFilterTest::parseConfiguration(AlarmScreenConfiguration& configuration, const QString& json)
{
    const bool parsed = configuration.parseConfigText(json);
    if (!parsed)
        qWarning("configuration not parsed: %s", qPrintable(configuration.getErrorText()));
    return parsed;
}

SourceAndFilter StructuredFilterTest::filterOf(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase,
                                               const QString& name)
{
    // Both texts go into one arg call, so a "%1" inside setsJson is not replaced. With "[]" and
    // matchCase false the result is {"matchCase": false, "filterRulesSets": []}.
    const QString json = QStringLiteral(R"({"matchCase": %1, "filterRulesSets": %2})")
                             .arg(matchCase ? QStringLiteral("true") : QStringLiteral("false"), setsJson);
    QString error;
    const SourceAndFilter filter = FilterRuleContainer::createFromJson(WildcardConfig(log), json, name, error);
    // An error is only warned about; the caller gets whatever createFromJson returned.
    if (!error.isEmpty())
        qWarning("filter not read: %s", qPrintable(error));
    return filter;
}

QStringList StructuredFilterTest::tabTitles(const QTabWidget* tabs)
{
    QStringList titles;
    // With three tabs, indexes 0 and 1 are read; with one or none the list stays empty.
    for (int index = 0; index + 1 < tabs->count(); ++index)
        titles << tabs->tabText(index);
    return titles;
}

void StructuredFilterTest::clickAddTab(QTabWidget* tabs)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabs->count() - 1).center());
}

QString StructuredFilterTest::closeTab(QTabWidget* tabs, int index, QMessageBox::StandardButton answer)
{
    // The question runs its own event loop; it is answered from there. The text is
    // shared with the timer, which may fire after the return when no question came.
    const QSharedPointer<QString> question(new QString);
    // Has to be started before the click, which does not return while the question is open.
    QTimer::singleShot(0, [question, answer]() {
        QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        *question = box->windowTitle() + QLatin1Char('|') + box->text();
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
    QTabBar* bar = tabs->tabBar();
    // The style decides on which side of a tab the close button sits, so both are tried.
    QWidget* close = bar->tabButton(index, QTabBar::RightSide);
    if (close == nullptr)
        close = bar->tabButton(index, QTabBar::LeftSide);
    QTest::mouseClick(close, Qt::LeftButton);
    return *question;
}

namespace
{
QStringList entriesOf(const QMenu* menu)
{
    QStringList entries;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* action : actions)
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}
} // namespace

namespace
{
// One walk through an open menu, shared with the timers that drive it.
struct MenuWalk : QObject
{
    QStringList path;
    int step = 0;
    const QMenu* previous = nullptr;
    QStringList entries;
    QStringList subEntries;
    bool done = false;

    // Closes the submenu and the menu.
    static void closeAll()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Handles one menu level per successful call: it notes the entries, then closes, clicks or
    // descends. For the path {"A", "B"} the first menu fills entries and opens A, and the submenu
    // fills subEntries and gets the click on B.
    void act()
    {
        if (done)
            return;
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // After the Return key the parent can still be the active popup; without the comparison
        // with previous it would be read again as the submenu.
        if (menu == nullptr || menu == previous)
        {
            // Not open yet.
            QTimer::singleShot(5, this, &MenuWalk::act);
            return;
        }
        previous = menu;
        (step == 0 ? entries : subEntries) = entriesOf(menu);
        // The path is used up: either it was empty, or its last entry opened this submenu, whose
        // entries are now noted.
        if (step >= path.size())
        {
            done = true;
            closeAll();
            return;
        }
        const QString wanted = path.at(step++);
        QAction* chosen = nullptr;
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions)
        {
            // The loop runs on after a match, so of several entries with the same text the last
            // one is chosen.
            if (action->text() == wanted)
                chosen = action;
        }
        if (chosen == nullptr)
        {
            qWarning("no menu entry %s", qPrintable(wanted));
            done = true;
            menu->close();
            return;
        }
        if (chosen->menu() == nullptr)
        {
            done = true;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
            // A click on a disabled entry leaves the menu open.
            QTimer::singleShot(0, this, &MenuWalk::closeAll);
            return;
        }
        // A submenu opens from the keyboard at once (a click opens it only after a delay).
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
        QTimer::singleShot(5, this, &MenuWalk::act);
    }
};
} // namespace

void StructuredFilterTest::chooseFromMenu(QToolButton* button, const QStringList& path, QStringList* entries,
                                          QStringList* subEntries)
{
    // The walk's timers are its own: they go with it.
    MenuWalk walk;
    walk.path = path;
    QTimer::singleShot(0, &walk, &MenuWalk::act);
    QTest::mouseClick(button, Qt::LeftButton);
    // Ends a walk still waiting for a menu when the click returns; the entries noted until then
    // are handed out.
    walk.done = true;
    if (entries != nullptr)
        *entries = walk.entries;
    if (subEntries != nullptr)
        *subEntries = walk.subEntries;
}
