/*
 * Checks how a plug-in name becomes a path, how loading fails with an exact message, and what a
 * loaded plug-in creates. The refused rows each stop at a different step: the file is missing, the
 * version entry point is missing, the version differs, or the factory is missing. The plug-in
 * files come from the build, located through HostFixture::widgetFile, and only the broken file is
 * written here.
 */
#include "EwoLibrary.h"
#include "HostFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <QWidget>

// Loading widget plug-in files as the user-interface manager does: the entry points,
// the version check and the objects they create.
class EwoLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void refused_data();
    void refused();
    void notALibrary();
    void createsObjectUnderParent();
};

// A bare name gets both the folder and the suffix, a name that already ends in .ewo gets the
// folder only, and a name with a slash is kept as it is, so "build/TestEwo.ewo" is not looked up
// in the widget folder.
void EwoLibraryTest::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain name") << "DRAVIK" << "/stage/bin/widgets/DRAVIK.ewo";
    QTest::newRow("file name") << "Hovrin.ewo" << "/stage/bin/widgets/Hovrin.ewo";
    QTest::newRow("path") << "build/TestEwo.ewo" << "build/TestEwo.ewo";
}

void EwoLibraryTest::resolve()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(EwoLibrary::resolve(name, QStringLiteral("/stage/bin/widgets")), file);
}

void EwoLibraryTest::refused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    const QString missing = HostFixture::widgetFile(QStringLiteral("Missing"));
    QTest::newRow("no file") << missing << QStringLiteral("widget plug-in %1 does not exist").arg(missing);
    const QString oldVersion = HostFixture::widgetFile(QStringLiteral("TestEwoOldVersion"));
    QTest::newRow("other interface version")
        << oldVersion
        << QStringLiteral("widget plug-in %1 implements interface version \"3\", this host implements \"4\"").arg(oldVersion);
    // This plug-in is built with a matching version but without the factory, so it passes the
    // version check and fails on the next entry point.
    const QString noFactory = HostFixture::widgetFile(QStringLiteral("TestEwoNoFactory"));
    QTest::newRow("no factory") << noFactory
                                << QStringLiteral("widget plug-in %1 has no entry point createExternWidget").arg(noFactory);
    // A real shared library that is no widget plug-in: it can be loaded, so the error is about the
    // entry point and not about the file.
    const QString platform = QStringLiteral(PLATFORM_LIBRARY);
    QTest::newRow("no version") << platform
                                << QStringLiteral("widget plug-in %1 has no entry point getVersionString").arg(platform);
}

void EwoLibraryTest::refused()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    EwoLibrary library(file);
    QString text;
    QVERIFY(!library.load(text));
    QCOMPARE(text, error);
    // Nothing is created from a file that was refused.
    QWidget parent;
    // create must overwrite text, which still holds the message of the failed load.
    QVERIFY(!library.create(&parent, text));
    QCOMPARE(text, QStringLiteral("widget plug-in %1 is not loaded").arg(file));
    QVERIFY(parent.children().isEmpty());
}

void EwoLibraryTest::notALibrary()
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("Broken.ewo"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a library") > 0);
    // Closing writes the buffered bytes to disk, so the load below sees them and not an empty
    // file.
    file.close();
    EwoLibrary library(broken);
    QString error;
    QVERIFY(!library.load(error));
    // Only the start is compared, because the rest of the message depends on the system's loader.
    QVERIFY2(error.startsWith(QStringLiteral("widget plug-in %1 cannot be loaded: ").arg(broken)), qPrintable(error));
}

void EwoLibraryTest::createsObjectUnderParent()
{
    QString error;
    EwoLibrary library(HostFixture::widgetFile(QStringLiteral("TestEwo")));
    QVERIFY2(library.load(error), qPrintable(error));
    QCOMPARE(library.version(), QStringLiteral("4"));
    // Declared after library and therefore destroyed before it, so the plug-in's objects are
    // deleted while the library object still exists.
    QWidget parent;
    BaseExternWidget* first = library.create(&parent, error);
    BaseExternWidget* second = library.create(&parent, error);
    QVERIFY(first && second && first != second);
    QCOMPARE(first->parent(), &parent);
    // The button hangs on the parent itself, beside the plug-in object and not below it.
    QCOMPARE(first->widget()->parentWidget(), &parent);
    QCOMPARE(first->signalList().size(), 2);
    // A second load of a loaded file changes nothing.
    QVERIFY(library.load(error));
}

QTEST_MAIN(EwoLibraryTest)
#include "tst_ewolibrary.moc"
