/*
 * Checks the external data object that tells the CTRL interpreter which script it runs, and the
 * helper that turns a library name into a #uses line. The stored texts are read back through the
 * ExternData interface and compared byte for byte. The name table feeds accepted and refused
 * library names to the helper and compares both its result and the script text it leaves behind.
 */
#include "CCodeExternData.h"

#include <QtTest>
#include "CtrlThread.h"

#include <memory>

// The script identity handed to the CTRL interpreter.
class CCodeExternDataTest : public QObject
{
    Q_OBJECT

private slots:
    void answersItsTexts_data();
    void answersItsTexts();
    void usesScriptRefusesNamesThatChangeTheScript_data();
    void usesScriptRefusesNamesThatChangeTheScript();
};

void CCodeExternDataTest::answersItsTexts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QByteArray>("locationBytes");
    QTest::newRow("owner name") << "MouseEventProcessor" << "MouseEventProcessor" << QByteArray("MouseEventProcessor")
                                << QByteArray("MouseEventProcessor");
    QTest::newRow("latin-1") << QStringLiteral("caf\u00e9") << "loc" << QByteArray("caf\xe9") << QByteArray("loc");
    // The euro sign has no Latin-1 byte and comes back as '?', so three characters still give
    // three bytes.
    QTest::newRow("outside latin-1") << QStringLiteral("a\u20acb") << "" << QByteArray("a?b") << QByteArray();
}

void CCodeExternDataTest::answersItsTexts()
{
    QFETCH(QString, fileName);
    QFETCH(QString, location);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QByteArray, locationBytes);
    std::unique_ptr<ExternData> data(new CCodeExternData(fileName, location));
    QCOMPARE(data->isA(), 1001);
    QCOMPARE(QByteArray(data->getFilename(0).c_str()), fileBytes);
    // The argument does not influence the answer: 0 and 7 must give the same bytes.
    QCOMPARE(QByteArray(data->getFilename(7).c_str()), fileBytes);
    QCOMPARE(QByteArray(data->getLocation(nullptr).c_str()), locationBytes);
    CtrlThread thread;
    QCOMPARE(QByteArray(data->getLocation(&thread).c_str()), locationBytes);
    // The rest is the interpreter's own default.
    QVERIFY(!data->isScriptEncrypted());
    QVERIFY(data->getLocationXml(nullptr).isEmpty());
}

void CCodeExternDataTest::usesScriptRefusesNamesThatChangeTheScript_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "myLib.ctl" << true;
    QTest::newRow("folder and blanks") << "sub/my lib" << true;
    QTest::newRow("latin-1") << QStringLiteral("caf\u00e9") << true;
    // The quote would end the #uses string early and turn the rest of the name into script code.
    QTest::newRow("double quote") << "lib\"; main() {}" << false;
    QTest::newRow("backslash") << "lib\\" << false;
    QTest::newRow("line feed") << "lib\n#uses \"other\"" << false;
    // Built from a QChar because a plain literal would end at the NUL and test an empty name
    // instead.
    QTest::newRow("nul") << QString(QChar(0)) << false;
    QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << false;
}

void CCodeExternDataTest::usesScriptRefusesNamesThatChangeTheScript()
{
    QFETCH(QString, library);
    QFETCH(bool, accepted);
    // Starting from a non-empty text proves that a refusal clears the output: "old" must become
    // empty, not stay.
    QString script = QStringLiteral("old");
    QCOMPARE(CCodeExternData::buildUsesScript(library, script), accepted);
    QCOMPARE(script, accepted ? QStringLiteral("#uses \"%1\"").arg(library) : QString());
}

QTEST_GUILESS_MAIN(CCodeExternDataTest)
#include "tst_ccodeexterndata.moc"
