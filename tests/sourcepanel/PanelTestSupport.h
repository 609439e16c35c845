#ifndef PANELTESTSUPPORT_H
#define PANELTESTSUPPORT_H

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

class AlarmScreenConfiguration;
class MsgLoggingProducer;
class QAbstractItemView;
class QComboBox;
class QModelIndex;
class QWidget;

namespace PanelTest
{
// The simulated platform with this system "Own" (number 1) and archive entries for
// the other names (numbers 2, 3, ...); the system-to-schema table of the relational
// archive is started and holds them all. Run once per program: the table is a
// process-wide singleton.
bool startArchive(const QStringList& otherSystems, const MsgLoggingProducer* logger);
// Adds one more archive entry to those already set.
bool addArchiveSystem(unsigned int number, const QString& name);

// The descendant of the object with that object name; the test program stops when
// there is none, since every later step would depend on it.
template <class T> T* child(const QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("no child %s", name);
    return found;
}

// Chooses the item as an operator does: opens the list and clicks the item.
void chooseComboItem(QComboBox* combo, const QString& text);
// Clicks the check box of a cell of an item view.
void clickCheckBox(QAbstractItemView* view, const QModelIndex& index);

// The colour that fills the background of the widget.
QColor backgroundColor(const QWidget* widget);

// A screen configuration read from the JSON text; fails the test when it does not parse.
bool parseConfiguration(AlarmScreenConfiguration& configuration, const QString& json);
} // namespace PanelTest

#endif // PANELTESTSUPPORT_H
