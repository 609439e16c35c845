#include "IconCache.h"

#include <QHash>
#include <QObject>
#include <QPair>

#include <algorithm>
#include <iterator>

namespace {

using StyleKey = QPair<const QStyle*, int>;

QHash<StyleKey, QIcon>& standardIcons()
{
    static QHash<StyleKey, QIcon> cached;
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
    QHash<StyleKey, QIcon>& cached = standardIcons();
    const StyleKey key(style, pixmap);
    const auto found = cached.constFind(key);
    if (found != cached.constEnd())
        return found.value();
    const bool known = std::any_of(cached.keyBegin(), cached.keyEnd(),
                                   [style](const StyleKey& other) { return other.first == style; });
    if (!known) {
        // Another style may later be made at the same address: its icons are its own.
        QObject::connect(style, &QObject::destroyed, [style]() {
            QHash<StyleKey, QIcon>& all = standardIcons();
            for (auto it = all.begin(); it != all.end();)
                it = it.key().first == style ? all.erase(it) : std::next(it);
        });
    }
    const QIcon read = style->standardIcon(pixmap);
    cached.insert(key, read);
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
    cached.insert(path, read);
    return read;
}
