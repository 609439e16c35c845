#ifndef GROUPINGTESTSUPPORT_H
#define GROUPINGTESTSUPPORT_H

#include "AlarmsProxyModel.h"
#include "GroupingAlarmsProxyModel.h"
#include "GroupingConfiguration.h"
#include "SentCounts.h"
#include "UserSettings.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

// A view's proxy whose grouping chain the tests can look at.
class ChainProxy : public AlarmsProxyModel
{
public:
    using AlarmsProxyModel::AlarmsProxyModel;

    AlarmsProxyModel* inner() const { return m_innerProxy; }
    GroupingAlarmsProxyModel* groupingModel() const { return m_groupingModel; }
    const QDateTime& pauseTime() const { return m_pauseTime; }
    bool connectedToDps() const { return m_connectedToDps; }
};

// Building blocks of the grouping tests: grouping rules, settings that group, the
// tree a model shows and the signals of a tree model.
namespace GroupingTestSupport
{
// One rule per entry "<property>[:edit][:desc][:format=<text format>]", outermost first.
GroupingConfiguration grouping(const MsgLoggingProducer* log, const QStringList& rules,
                               const QString& header = QStringLiteral("Group"), int width = 50);
UserSettings groupedSettings(const MsgLoggingProducer* log, const QStringList& rules, bool singleRowPerPair = false);

// The tree as the model shows it, rows in order: a group row as "<title>[<rows>]",
// an alarm row as its "<element>@<second>". With canonical set, the rows of every
// parent are sorted, so that trees holding the same groups and alarms compare equal.
QString tree(const GroupingAlarmsProxyModel& model, bool canonical = false);
QString tree(const AlarmsProxyModel& model, bool canonical = false);

// The canonical tree of a new grouping model built from scratch over a filtering
// copy of the view's inner proxy: the tree the view's grouping model must hold.
QString freshTree(const ChainProxy& view);

// The values of the groups from the top down to the group an index stands for
// ("10/x"), "root" for the invalid index.
QString groupPath(const QModelIndex& index);

// Every difference, one a line, between what the view shows and counts and what a
// view built afresh over the same model, with the same filters, connections and pair
// mode, shows and counts: its rows (the canonical tree of a grouped view), the total,
// unacknowledged and filtered counts and, with sent, the last footer and statistics
// that the view sent. Not for a paused view nor one on a data point list.
QStringList differencesFromFreshView(const ChainProxy& view, const SentCounts* sent = nullptr);
}

// The signals of a tree model, one line each: "insert <parent path> <first>..<last>",
// "remove <parent path> <first>..<last>", "change <group path>" for a group row,
// "change <parent path>#<row> <first column>..<last column> <roles>" for other rows,
// "about to reset" and "reset".
class TreeSignalLog : public QObject
{
    Q_OBJECT

public:
    explicit TreeSignalLog(QAbstractItemModel* model);

    // The lines so far; the log starts again.
    QStringList take();

    QStringList m_lines;
};

#endif // GROUPINGTESTSUPPORT_H
