/*
 * Checks how a PropertiesSet stores and returns values under a key made of an identifier, a role
 * and a current/previous flag, and how PropertyKey orders those keys. Each test builds its own
 * local sets on one shared logging root, writes with setProperty and reads back through
 * getProperty, getPropertyForced or contains. The recurring rule is that a plain read of a
 * previous value gives an invalid QVariant when it equals the current one, while a forced read
 * returns what was stored. Merging, copying and the search for identifiers whose old values matter
 * are tested on top of that.
 */
#include "PropertiesSet.h"
#include "PropertyKey.h"

#include "MsgLoggingProducer.h"

#include <QtTest>

class TestPropertiesSet : public QObject
{
    Q_OBJECT

private slots:
    void keyOrder();
    void rolesCoexist();
    void laterValueWinsAndPreviousIsSeparate();
    // Qt Test pairs this slot with previousValue() by the _data suffix, so renaming one without
    // the other breaks the link. It fills the table and is not run as a test itself.
    void previousValue_data();
    void previousValue();
    void forcedReadIgnoresCurrent();
    void copyProperties();
    void oldValuesMatter();
    void copiesShareUntilWritten();

private:
    // Passed by pointer to the sets built here. As a member it outlives them, since they are
    // locals of the test functions.
    MsgLoggingProducer m_root;
};

void TestPropertiesSet::keyOrder()
{
    // Upper-case 'S' orders before lower-case 'a'.
    QVERIFY(PropertyKey("AckState", Qt::DisplayRole, false) < PropertyKey("Ackable", Qt::DisplayRole, false));
    // The names first differ at 'S' against 'a'. A comparison that ignored case would put
    // "Ackable" first and fail both checks.
    QVERIFY(!(PropertyKey("Ackable", Qt::DisplayRole, false) < PropertyKey("AckState", Qt::DisplayRole, false)));
    // Same identifier: by role number, then current before previous.
    QVERIFY(PropertyKey("Text", Qt::DisplayRole, true) < PropertyKey("Text", Qt::EditRole, false));
    QVERIFY(PropertyKey("Text", Qt::EditRole, false) < PropertyKey("Text", Qt::EditRole, true));
    // A key must not be less than itself, or a sorted container could not recognise equal keys.
    QVERIFY(!(PropertyKey("Text", Qt::EditRole, true) < PropertyKey("Text", Qt::EditRole, true)));
    QCOMPARE(PropertyKey("Text", Qt::ForegroundRole, true).toString(), QString("Text 9 1"));
}

void TestPropertiesSet::rolesCoexist()
{
    PropertiesSet set(&m_root, Constants::Online);
    // The surrounding spaces must survive, so text is stored without trimming.
    set.setProperty("AckStateSummary", "  x  ", Qt::DisplayRole, false);
    set.setProperty("AckStateSummary", 1, Qt::EditRole, false);
    set.setProperty("AckStateSummary", "_3DFace", Qt::BackgroundRole, false);
    set.setProperty("AckStateSummary", "_3DText", Qt::ForegroundRole, false);
    QCOMPARE(set.size(), 4);
    QCOMPARE(set.getProperty("AckStateSummary", Qt::DisplayRole, false), QVariant("  x  "));
    QCOMPARE(set.getProperty("AckStateSummary", Qt::EditRole, false), QVariant(1));
    QCOMPARE(set.getProperty("AckStateSummary", Qt::BackgroundRole, false), QVariant("_3DFace"));
    QCOMPARE(set.getProperty("AckStateSummary", Qt::ForegroundRole, false), QVariant("_3DText"));
    // Never stored: invalid, not an empty text.
    QVERIFY(!set.getProperty("Priority", Qt::DisplayRole, false).isValid());
    // A known identifier does not help here: a role that was not set reads as invalid, with no
    // fallback to the display value.
    QVERIFY(!set.getProperty("AckStateSummary", Qt::DecorationRole, false).isValid());
    QCOMPARE(set.getSourceMode(), Constants::Online);
}

void TestPropertiesSet::laterValueWinsAndPreviousIsSeparate()
{
    PropertiesSet set(&m_root, Constants::ArchiveOracle);
    set.setProperty("Priority", 10, Qt::DisplayRole, false);
    set.setProperty("Priority", 20, Qt::DisplayRole, false);
    set.setProperty("Priority", 5, Qt::DisplayRole, true);
    // Three writes leave two entries, because 20 replaced 10 under the same key while 5 went under
    // the previous flag.
    QCOMPARE(set.size(), 2);
    QCOMPARE(set.getProperty("Priority", Qt::DisplayRole, false), QVariant(20));
    QCOMPARE(set.getProperty("Priority", Qt::DisplayRole, true), QVariant(5));
    // An invalid value is stored like any other.
    set.setProperty("Text", QVariant(), Qt::DisplayRole, false);
    // contains() is needed because getProperty() returns an invalid QVariant both for a stored
    // invalid value and for a missing key.
    QVERIFY(set.contains(PropertyKey("Text", Qt::DisplayRole, false)));
}

void TestPropertiesSet::previousValue_data()
{
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QVariant>("previous");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("no previous value") << QVariant(3) << QVariant() << QVariant();
    // With 3 stored under both flags, the previous value reads as invalid: an unchanged value is
    // not reported.
    QTest::newRow("previous equals current") << QVariant(3) << QVariant(3) << QVariant();
    QTest::newRow("previous differs") << QVariant(3) << QVariant(4) << QVariant(4);
    // With no current value there is nothing to equal, so the stored 4 comes back.
    QTest::newRow("previous without current") << QVariant() << QVariant(4) << QVariant(4);
}

void TestPropertiesSet::previousValue()
{
    QFETCH(QVariant, current);
    QFETCH(QVariant, previous);
    QFETCH(QVariant, expected);
    PropertiesSet set(&m_root, Constants::ArchiveOracle);
    // Invalid columns stand for "not set". Writing them would create entries, and the row would no
    // longer test a missing key.
    if (current.isValid()) {
        set.setProperty("Priority", current, Qt::DisplayRole, false);
    }
    if (previous.isValid()) {
        set.setProperty("Priority", previous, Qt::DisplayRole, true);
    }
    QCOMPARE(set.getProperty("Priority", Qt::DisplayRole, true), expected);
    QCOMPARE(set.getProperty("Priority", Qt::DisplayRole, false), current);
}

void TestPropertiesSet::forcedReadIgnoresCurrent()
{
    PropertiesSet set(&m_root, Constants::ArchiveOracle);
    set.setProperty("Priority", 3, Qt::DisplayRole, false);
    set.setProperty("Priority", 3, Qt::DisplayRole, true);
    QVERIFY(!set.getProperty("Priority", Qt::DisplayRole, true).isValid());
    QCOMPARE(set.getPropertyForced("Priority", Qt::DisplayRole, true), QVariant(3));
    // Forcing skips only the comparison with the current value; a role that was not stored is
    // still invalid.
    QVERIFY(!set.getPropertyForced("Priority", Qt::EditRole, true).isValid());
}

void TestPropertiesSet::copyProperties()
{
    PropertiesSet target(&m_root, Constants::Online);
    target.setProperty("A", 1, Qt::DisplayRole, false);
    target.setProperty("B", 2, Qt::DisplayRole, false);

    PropertiesSet empty(&m_root, Constants::ArchiveOracle);
    target.copyProperties(empty);
    QCOMPARE(target.size(), 2);

    PropertiesSet other(&m_root, Constants::ArchiveOracle);
    other.setProperty("B", 20, Qt::DisplayRole, false);
    other.setProperty("C", 30, Qt::EditRole, false);
    target.copyProperties(other);
    // A is kept, B goes from 2 to 20 and C is added, giving three entries. The target also keeps
    // its own source mode, although the other set has a different one.
    QCOMPARE(target.size(), 3);
    QCOMPARE(target.getProperty("A", Qt::DisplayRole, false), QVariant(1));
    QCOMPARE(target.getProperty("B", Qt::DisplayRole, false), QVariant(20));
    QCOMPARE(target.getProperty("C", Qt::EditRole, false), QVariant(30));
    QCOMPARE(target.getSourceMode(), Constants::Online);
}

void TestPropertiesSet::oldValuesMatter()
{
    PropertiesSet set(&m_root, Constants::ArchiveOracle);
    set.setProperty("Same", 1, Qt::DisplayRole, false);
    set.setProperty("Same", 1, Qt::DisplayRole, true);
    set.setProperty("Changed", 1, Qt::DisplayRole, false);
    set.setProperty("Changed", 2, Qt::DisplayRole, true);
    set.setProperty("OnlyCurrent", 1, Qt::DisplayRole, false);
    set.setProperty("EditOnly", 1, Qt::EditRole, false);

    QMap<QString, bool> matter;
    // Seeded to show that results are added to the caller's map: this entry must survive the calls
    // below with its value unchanged.
    matter.insert("Earlier", false);
    QVERIFY(!set.checkIfOldValuesMatter(QMap<QString, bool>(), matter));
    QCOMPARE(matter.size(), 1);

    QMap<QString, bool> ids;
    ids.insert("Same", false);
    ids.insert("Neither", true);
    ids.insert("EditOnly", true);
    // None of these counts: Same has equal values, Neither has no entries, and EditOnly has
    // nothing under the display role. The flags passed in with the identifiers do not change that.
    QVERIFY(!set.checkIfOldValuesMatter(ids, matter));
    QCOMPARE(matter.size(), 1);

    ids.insert("Changed", false);
    ids.insert("OnlyCurrent", false);
    QVERIFY(set.checkIfOldValuesMatter(ids, matter));
    // OnlyCurrent is reported because a current value without a previous one counts as a
    // difference. Same is still left out, and QMap returns its keys sorted, which fixes the
    // expected order.
    QCOMPARE(matter.keys(), QStringList({"Changed", "Earlier", "OnlyCurrent"}));
    QCOMPARE(matter.value("Changed"), true);
    QCOMPARE(matter.value("Earlier"), false);
}

void TestPropertiesSet::copiesShareUntilWritten()
{
    PropertiesSet original(&m_root, Constants::Online);
    original.setProperty("A", 1, Qt::DisplayRole, false);
    PropertiesSet copy(original);
    copy.setProperty("A", 2, Qt::DisplayRole, false);
    // Writing 2 through the copy must leave the original at 1, so any shared data has to be
    // detached before the write.
    QCOMPARE(original.getProperty("A", Qt::DisplayRole, false), QVariant(1));
    QCOMPARE(copy.getProperty("A", Qt::DisplayRole, false), QVariant(2));
    QCOMPARE(copy.getLogBuffer(), original.getLogBuffer());
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPropertiesSet)
#include "tst_propertiesset.moc"
