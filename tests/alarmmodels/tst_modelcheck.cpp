/*
 * Checks that a model tester set up with ModelCheck::reporting() makes a test fail on a broken
 * model and pass on a sound one. A failure wanted here would fail this program too, so
 * failedCheckFailsTheTest() starts the program again for checkedModel() alone and judges its exit
 * code and output. An environment variable names the model for the child; without it
 * checkedModel() skips.
 */
#include "ModelCheck.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QProcess>
#include <QStringListModel>
#include <QtTest>

namespace
{
// A model whose row count no view can take.
class NegativeRowsModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return -1; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
};

const char childVariable[] = "MODEL_CHECK_CHILD";
} // namespace

// The model testers of every test report in Warning mode: a failed check must still
// fail the test function that made it, and a sound model must pass.
class ModelCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void failedCheckFailsTheTest_data();
    void failedCheckFailsTheTest();
    void checkedModel();
};

void ModelCheckTest::failedCheckFailsTheTest_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("fails");
    QTest::newRow("negative row count") << QStringLiteral("broken") << true;
    QTest::newRow("sound model") << QStringLiteral("sound") << false;
}

void ModelCheckTest::failedCheckFailsTheTest()
{
    QFETCH(QString, model);
    QFETCH(bool, fails);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), model);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("checkedModel")});
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A crash must not pass for a reported failure, so the child has to end normally before its
    // exit code counts.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2((child.exitCode() != 0) == fails, qPrintable(output));
    // The exit code alone could come from another failure; this line ties it to checkedModel().
    QCOMPARE(output.contains(QStringLiteral("FAIL!  : ModelCheckTest::checkedModel()")), fails);
}

// Run only as the child of the test above.
void ModelCheckTest::checkedModel()
{
    const QString model = qEnvironmentVariable(childVariable);
    if (model.isEmpty())
        QSKIP("run as a child process by failedCheckFailsTheTest");
    if (model == QLatin1String("broken")) {
        NegativeRowsModel broken;
        QAbstractItemModelTester tester(&broken, ModelCheck::reporting());
    } else {
        QStringListModel sound({QStringLiteral("a"), QStringLiteral("b")});
        QAbstractItemModelTester tester(&sound, ModelCheck::reporting());
        // Inserting and removing rows lets the tester follow the change signals too: 2 rows become
        // 4, then 3.
        sound.insertRows(1, 2);
        sound.removeRows(0, 1);
    }
}

QTEST_GUILESS_MAIN(ModelCheckTest)
#include "tst_modelcheck.moc"
