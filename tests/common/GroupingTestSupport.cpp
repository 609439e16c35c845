/*
 * Turns short rule texts into grouping configurations, and models into texts that tests can
 * compare. One recursive walk writes both flat and grouped models. On top of it, a view is checked
 * against a copy of its filtering proxy, filtered and, for a grouped view, grouped anew, so that
 * an error in the view's step by step updates shows up as a difference. The signal log uses the
 * same group paths to name the places where a model changed.
 */
#include "GroupingTestSupport.h"

#include "ModelTestAlarms.h"

#include "AlarmsProxyModel.h"
#include "GroupingAlarmsProxyModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace GroupingTestSupport
{
GroupingConfiguration grouping(const MsgLoggingProducer* log, const QStringList& rules, const QString& header,
                               int width)
{
    QJsonArray array;
    for (const QString& rule : rules) {
        // The first part is the property and the others may come in any order: "10:desc:edit"
        // gives property "10", edit role, descending. A rule without "edit" or "desc" leaves those
        // keys out of the object, so the configuration's own defaults apply. As every colon
        // splits, a text format cannot hold one.
        const QStringList parts = rule.split(QLatin1Char(':'));
        QJsonObject object{{"alarmPropId", parts.first()}};
        if (parts.contains(QStringLiteral("edit")))
            object.insert(QStringLiteral("groupingRole"), QStringLiteral("edit"));
        if (parts.contains(QStringLiteral("desc")))
            object.insert(QStringLiteral("sortAscending"), false);
        for (const QString& part : parts) {
            // The prefix "format=" is 7 characters long, so "format=abc" leaves "abc".
            if (part.startsWith(QLatin1String("format=")))
                object.insert(QStringLiteral("textFormat"), part.mid(7));
        }
        array.append(object);
    }
    GroupingConfiguration config(log, QString());
    config.parse(QStringList(), QJsonObject{{"groupHeader", header}, {"columnWidth", width}, {"groupingRules", array}});
    return config;
}

UserSettings groupedSettings(const MsgLoggingProducer* log, const QStringList& rules, bool singleRowPerPair)
{
    UserSettings settings(log);
    settings.m_groupingConfig = grouping(log, rules);
    settings.m_singleRowPerPair = singleRowPerPair;
    return settings;
}

namespace {
// Writes the rows below a parent, calling itself for each group. A row for which the model gives
// no alarm is taken as a group, so a group without rows reads as "title[]". Only column 0 is read.
template <class Model>
QString rowsOf(const Model& model, const QModelIndex& parent, bool canonical)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QSharedPointer<AlarmInstance> alarm = model.getAlarmAtRow(index);
        if (alarm)
            rows << ModelTestAlarms::name(alarm);
        else
            rows << index.data().toString() + QLatin1Char('[') + rowsOf(model, index, canonical) + QLatin1Char(']');
    }
    // Sorting comes after the texts of the child rows are complete, so each level is already in
    // canonical form when its parent sorts it. Groups "b[2, 1]" and "a[3]" become "a[3], b[1, 2]".
    if (canonical)
        rows.sort();
    return rows.join(QStringLiteral(", "));
}
}

QString tree(const GroupingAlarmsProxyModel& model, bool canonical)
{
    return rowsOf(model, QModelIndex(), canonical);
}

QString tree(const AlarmsProxyModel& model, bool canonical)
{
    return rowsOf(model, QModelIndex(), canonical);
}

// Gives a null string when the view has no inner proxy or no grouping model, so an ungrouped view
// has no fresh tree to compare with.
QString freshTree(const ChainProxy& view)
{
    const AlarmsProxyModel* inner = view.inner();
    if (!inner || !view.groupingModel())
        return QString();
    // The grouping model owns and deletes the copy.
    AlarmsProxyModel* copy = new AlarmsProxyModel(*inner);
    copy->setSingleRowPerPair(inner->isSingleRowPerPair());
    // The copy starts outside data point mode: a view on a data point list filters by
    // the list, not by systems.
    if (inner->isConnectedToDps()) {
        copy->setConnectedToDps(inner->getStructuredFilter().dpNames, true);
        copy->invalidate();
    }
    GroupingAlarmsProxyModel fresh(view.getGroupingConfiguration(), copy, nullptr);
    // The tree is read only after this rebuild, which groups the rows that the copy lets through
    // at this moment.
    fresh.rebuildModel();
    return tree(fresh, true);
}

QString groupPath(const QModelIndex& index)
{
    if (!index.isValid())
        return QStringLiteral("root");
    QStringList values;
    // Starts from column 0, so that an index in any column of a row gives the same path. The walk
    // goes from the inner group outwards, hence each value is put in front: "x", then "10/x".
    for (QModelIndex group = index.sibling(index.row(), 0); group.isValid(); group = group.parent())
        values.prepend(group.data(Qt::EditRole).toString());
    return values.join(QLatin1Char('/'));
}

namespace {
// A filtering copy of a view's filtering proxy, whose statistics the comparison reads.
class FreshCopy : public AlarmsProxyModel
{
public:
    explicit FreshCopy(const AlarmsProxyModel& view) : AlarmsProxyModel(view)
    {
        setSingleRowPerPair(view.isSingleRowPerPair());
    }
    const FilterStatistics& statistics() const { return m_statistics; }
};

void compare(QStringList& differences, const QString& what, const QVariant& shown, const QVariant& fresh)
{
    // Equal values leave no line; a count of 3 against 2 gives "total: 3, fresh 2".
    if (shown != fresh)
        differences << QStringLiteral("%1: %2, fresh %3").arg(what, shown.toString(), fresh.toString());
}
}

QStringList differencesFromFreshView(const ChainProxy& view, const SentCounts* sent)
{
    // A grouped view filters in its inner proxy, an ungrouped one in itself. The fresh copy must
    // come from whichever does the filtering, since the expected counts are read from it.
    const AlarmsProxyModel& filtering = view.inner() ? *view.inner() : static_cast<const AlarmsProxyModel&>(view);
    const FreshCopy fresh(filtering);
    QStringList differences;
    compare(differences, QStringLiteral("rows"), tree(view, true), view.inner() ? freshTree(view) : tree(fresh, true));
    const int total = fresh.getTotalAlarmsCount();
    const int unacknowledged = fresh.getUnacknowledgedAlarmsCount();
    const int filtered = fresh.rowCount();
    compare(differences, QStringLiteral("total"), view.getTotalAlarmsCount(), total);
    compare(differences, QStringLiteral("unacknowledged"), view.getUnacknowledgedAlarmsCount(), unacknowledged);
    compare(differences, QStringLiteral("filtered"), view.getAlarmsCount(), filtered);
    if (!sent)
        return differences;
    // The footer names are used by position: total at 0, filtered at 1, unacknowledged at 2. A
    // change of their order in SentCounts must be followed here.
    const QStringList& names = SentCounts::footerNames();
    compare(differences, QStringLiteral("footer total"), sent->m_footer.value(names.at(0)), total);
    compare(differences, QStringLiteral("footer filtered"), sent->m_footer.value(names.at(1)), filtered);
    compare(differences, QStringLiteral("footer unacknowledged"), sent->m_footer.value(names.at(2)), unacknowledged);
    compare(differences, QStringLiteral("statistics total"), sent->m_statistics.value(QStringLiteral("%{total}")), total);
    compare(differences, QStringLiteral("statistics unacknowledged"),
            sent->m_statistics.value(QStringLiteral("%{notAck}")), unacknowledged);
    compare(differences, QStringLiteral("statistics new"), sent->m_statistics.value(QStringLiteral("%{new}")),
            fresh.statistics().getAlarmCount(FilterStatistics::New));
    return differences;
}
}

// Connects to the model with the log as context, so the connections end when either of the two is
// destroyed. Lines keep the order in which the signals arrive, which lets a test check the
// sequence as well as the content.
TreeSignalLog::TreeSignalLog(QAbstractItemModel* model)
{
    using GroupingTestSupport::groupPath;
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        m_lines << QStringLiteral("insert %1 %2..%3").arg(groupPath(parent)).arg(first).arg(last);
    });
    // The signal comes after the removal, so the line can name only the parent and the former
    // positions, not the rows themselves.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        m_lines << QStringLiteral("remove %1 %2..%3").arg(groupPath(parent)).arg(first).arg(last);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, model](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles) {
                // Having children marks a group row here; its columns and roles are left out of
                // the line.
                if (model->hasChildren(from.sibling(from.row(), 0))) {
                    m_lines << QStringLiteral("change %1").arg(groupPath(from));
                    return;
                }
                QStringList roleNumbers;
                for (int role : roles)
                    roleNumbers << QString::number(role);
                // A change of row 2 in group "10", columns 0 to 4, display role only, reads
                // "change 10#2 0..4 {0}". An empty role list, by which Qt means that all roles may
                // have changed, reads "{}". Only the first row of the range is named.
                m_lines << QStringLiteral("change %1#%2 %3..%4 {%5}")
                               .arg(groupPath(from.parent()))
                               .arg(from.row())
                               .arg(from.column())
                               .arg(to.column())
                               .arg(roleNumbers.join(QLatin1Char(',')));
            });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_lines << QStringLiteral("about to reset"); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_lines << QStringLiteral("reset"); });
}

QStringList TreeSignalLog::take()
{
    const QStringList lines = m_lines;
    m_lines.clear();
    return lines;
}
