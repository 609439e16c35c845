/*
 * Checks which icons IconCache keeps and which it fetches anew. Standard icons are held per style
 * and pixmap for as long as the style lives, except for style sheet styles; file icons are held
 * only for resource paths. The tests recognise a kept icon by an equal cacheKey(), or count the
 * requests that reach a CountingStyle.
 */
#include "IconCache.h"

#include <QApplication>
#include <QCommonStyle>
#include <QWidget>
#include <QtTest>

#include <memory>

// A style that counts how often it is asked for a standard icon.
class CountingStyle : public QCommonStyle
{
public:
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override
    {
        ++m_asked;
        return QCommonStyle::standardIcon(pixmap, option, widget);
    }
    // Mutable because standardIcon() is const in QStyle.
    mutable int m_asked = 0;
};

class IconCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void readOncePerStyleAndPixmap();
    void droppedWithTheStyle();
    void styleSheetStyleAskedEveryTime();
    void fileIconsOfTheResourcesKept();
};

void IconCacheTest::readOncePerStyleAndPixmap()
{
    CountingStyle style;
    CountingStyle other;
    const QIcon apply = IconCache::standardIcon(&style, QStyle::SP_DialogApplyButton);
    QVERIFY(!apply.isNull());
    QCOMPARE(IconCache::standardIcon(&style, QStyle::SP_DialogApplyButton).cacheKey(), apply.cacheKey());
    QCOMPARE(style.m_asked, 1);
    // Another pixmap and another style are read on their own.
    const QIcon cancel = IconCache::standardIcon(&style, QStyle::SP_DialogCancelButton);
    QVERIFY(cancel.cacheKey() != apply.cacheKey());
    QCOMPARE(style.m_asked, 2);
    QVERIFY(IconCache::standardIcon(&other, QStyle::SP_DialogApplyButton).cacheKey() != apply.cacheKey());
    QCOMPARE(other.m_asked, 1);
    // Without a style there is nobody to ask, and the answer is a null icon.
    QVERIFY(IconCache::standardIcon(nullptr, QStyle::SP_DialogApplyButton).isNull());
}

void IconCacheTest::droppedWithTheStyle()
{
    // Styles made one after the other often share an address: each is asked itself.
    for (int round = 0; round < 4; ++round) {
        // The style dies at the end of each round. An entry that outlived it would answer for a
        // new style at the same address, and that style's count would stay 0 instead of 1.
        auto style = std::make_unique<CountingStyle>();
        IconCache::standardIcon(style.get(), QStyle::SP_BrowserStop);
        IconCache::standardIcon(style.get(), QStyle::SP_BrowserStop);
        QCOMPARE(style->m_asked, 1);
    }
}

void IconCacheTest::styleSheetStyleAskedEveryTime()
{
    QWidget widget;
    // A style sheet makes Qt put a QStyleSheetStyle in front of the widget's style; the check
    // below confirms that this case is really being tested.
    widget.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    widget.ensurePolished();
    QVERIFY(widget.style()->inherits("QStyleSheetStyle"));
    const QIcon first = IconCache::standardIcon(widget.style(), QStyle::SP_DialogOkButton);
    QVERIFY(!first.isNull());
    QVERIFY(IconCache::standardIcon(widget.style(), QStyle::SP_DialogOkButton).cacheKey() != first.cacheKey());
}

void IconCacheTest::fileIconsOfTheResourcesKept()
{
    const QString resource = QStringLiteral(":tovu/icons/collapse.svg");
    const QIcon kept = IconCache::fileIcon(resource);
    QVERIFY(!kept.isNull());
    // A QIcon made from a path need not be null even if nothing can be drawn from it, so a pixmap
    // is requested too.
    QVERIFY(!kept.pixmap(16, 16).isNull());
    QCOMPARE(IconCache::fileIcon(resource).cacheKey(), kept.cacheKey());
    QVERIFY(IconCache::fileIcon(QStringLiteral(":tovu/icons/expand.svg")).cacheKey() != kept.cacheKey());

    // A file on disk is read again: it may have changed.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("mark.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    const QIcon first = IconCache::fileIcon(path);
    QCOMPARE(first.pixmap(8, 8).toImage().pixelColor(0, 0), QColor(Qt::red));
    // The same path now holds a blue image; an icon kept from the first read would still give red.
    image.fill(Qt::blue);
    QVERIFY(image.save(path));
    QCOMPARE(IconCache::fileIcon(path).pixmap(8, 8).toImage().pixelColor(0, 0), QColor(Qt::blue));
}

QTEST_MAIN(IconCacheTest)
#include "tst_iconcache.moc"
