#ifndef ICONCACHE_H
#define ICONCACHE_H

#include <QIcon>
#include <QString>
#include <QStyle>

// Icons read once and shared by every panel. A style reads and decodes every size of a
// standard icon from its image files each time it is asked for one, and an icon made
// from an SVG file parses the file: together a good part of building a panel.
// For the GUI thread.
class IconCache
{
public:
    // The style's standard icon, kept per style and pixmap and dropped with the style. A
    // style sheet style is asked every time: what it answers follows the style sheet,
    // which can change while the style stays.
    static QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap pixmap);
    // The icon of an image file; the files of the resources (":...") are kept, a file on
    // disk is read every time, as it may change.
    static QIcon fileIcon(const QString& path);
};

#endif // ICONCACHE_H
