/*
 * Hands out icons from two tables, one keyed by style and pixmap, the other by resource path, and
 * fills an entry the first time it is asked for. Both tables are function statics built on first
 * use and shared by all callers, without any locking.
 */
#include "IconCache.h"

#include <QHash>
#include <QObject>

namespace {

// The standard icons read, per style and pixmap.
QHash<const QStyle*, QHash<int, QIcon>>& standardIcons()
{
    static QHash<const QStyle*, QHash<int, QIcon>> cached;
    return cached;
}

QHash<QString, QIcon>& fileIcons()
{
    static QHash<QString, QIcon> cached;
    return cached;
}

} // namespace

QIcon IconCache::standardIcon(const QStyle* style, QStyle::StandardPixmap pixmap)
{
    if (!style)
        return QIcon();
    if (style->inherits("QStyleSheetStyle"))
        return style->standardIcon(pixmap);
    QHash<const QStyle*, QHash<int, QIcon>>& cached = standardIcons();
    // Has to be tested before cached[style] below creates the entry; this way each style object
    // gets a single connection.
    if (!cached.contains(style)) {
        // Another style may later be made at the same address: its icons are its own.
        QObject::connect(style, &QObject::destroyed, [style]() { standardIcons().remove(style); });
    }
    QHash<int, QIcon>& icons = cached[style];
    const auto found = icons.constFind(pixmap);
    if (found != icons.constEnd())
        return found.value();
    const QIcon read = style->standardIcon(pixmap);
    icons.insert(pixmap, read);
    return read;
}

QIcon IconCache::fileIcon(const QString& path)
{
    if (!path.startsWith(QLatin1Char(':')))
        return QIcon(path);
    QHash<QString, QIcon>& cached = fileIcons();
    const auto found = cached.constFind(path);
    if (found != cached.constEnd())
        return found.value();
    const QIcon read(path);
    // Stored whatever came out, so a path that gives no icon is not tried again.
    cached.insert(path, read);
    return read;
}
