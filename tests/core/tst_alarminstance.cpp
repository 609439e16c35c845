/*
 * Tests an alarm as a set of stored properties with an identity of its own and one of its partner.
 * Helpers build maps of platform variables and send them through decodeAlert(); other tests make
 * the alarm directly from an identity. The alarms of came() and went() name each other as partner,
 * but one reaches the stored values of the other only while a TestAlarmsModel holds them. Whatever
 * the alarms report goes to m_root, which is emptied before each test so that complete message
 * lists can be compared.
 */
#include "AlarmInstance.h"
#include "AlarmTestSupport.h"
#include "AlarmsModel.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingProducer.h"
#include "PropertyId.h"
#include "PropertyKey.h"
#include "SortValue.h"

#include <BitVar.h>
#include <CharVar.h>
#include <DynVar.h>
#include <ExtTimeVar.h>
#include <IntegerVar.h>
#include <LangTextVar.h>
#include <TextVar.h>
#include <TimeVar.h>

#include <QtTest>

namespace
{
// Shared by the decoded alarms, so that a came and a went alarm have the same identifier and index
// and differ in their time.
const DpIdentifier alertConfig(1, 10, 2, 23, 0, 0, 0);
const qint64 cameSeconds = 1700000000;
const qint64 wentSeconds = 1700000060;

// The integer division cuts the nanoseconds to whole milliseconds: 999999999 gives 999. Expected
// times are thus cut the same way as the decoded ones.
QDateTime timeOf(qint64 seconds, unsigned int nanoseconds = 0)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000);
}
}

class TestAlarmInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void decodedValues();
    void cameWentPair_data();
    void cameWentPair();
    void identityPropertyIgnoresOldFlag();
    void partnerWithoutModel();
    void unknownValueSource();
    void keptPartnerDataIsLookedUpOnce();
    void alarmOutlivesItsModel();
    void ackStateSummary_data();
    void ackStateSummary();
    void summaryOnlyInLiveMode_data();
    void summaryOnlyInLiveMode();
    void commentsCount_data();
    void commentsCount();
    void acknowledgementPredicates();
    void valuesTakenOnceFollowChanges();
    void liveValue();
    void copy();
    void timeTextOfAReplacedAlarm_data();
    void timeTextOfAReplacedAlarm();
    void equality();
    void completingIdentity();
    void pendingValues();
    void alarmMapMetaType();

private:
    QSharedPointer<AlarmInstance> alert(bool direction, int priority, const char* text);
    // The default priorities differ, 50 and 60, so a value read through a pair shows which half it
    // came from.
    QSharedPointer<AlarmInstance> came(int priority = 50);
    QSharedPointer<AlarmInstance> went(int priority = 60);
    QSharedPointer<AlarmInstance> ackAlarm(int ackState, bool ackable, bool oldestAck, bool ackOblig);

    // The alarms log through this producer, and storedMessages(m_root) gives back what they
    // reported.
    MsgLoggingProducer m_root;
};

// Qt Test calls this before every test function, and for every row of a table. Messages left over
// from an earlier run would break the comparisons of whole lists.
void TestAlarmInstance::init()
{
    m_root.getLogBuffer()->clear();
}

// Builds one half of a pair. The direction chooses which of the two fixed times is its own, and
// the other becomes the partner time: a came alarm gets 1700000000 with partner 1700000060, a went
// alarm the reverse.
QSharedPointer<AlarmInstance> TestAlarmInstance::alert(bool direction, int priority, const char* text)
{
    const qint64 own = direction ? cameSeconds : wentSeconds;
    const qint64 partner = direction ? wentSeconds : cameSeconds;
    QMap<QString, Variable*> values;
    values.insert(PropertyId::Direction, new BitVar(direction));
    // The cast keeps only values from 0 to 255; 300 would turn into 44.
    values.insert(PropertyId::Priority, new CharVar(static_cast<unsigned char>(priority)));
    values.insert(PropertyId::PartnerTime, new TimeVar(partner, 0));
    // Index 0 matches the index in the ExtTimeVar below. Only with time and index both right does
    // the partner identity equal the identity of the other half, by which it is found in a model.
    values.insert(PropertyId::PartnerTimeIdx, new IntegerVar(0));
    values.insert(PropertyId::Text, new LangTextVar(LangText(CharString(text))));
    return decodeAlert(&m_root, ExtTimeVar(own, 0, alertConfig, 0), values);
}

QSharedPointer<AlarmInstance> TestAlarmInstance::came(int priority)
{
    return alert(true, priority, "Level high");
}

QSharedPointer<AlarmInstance> TestAlarmInstance::went(int priority)
{
    return alert(false, priority, "Level normal");
}

// Sets neither direction nor partner time, so these alarms have no partner and count as the went
// half.
QSharedPointer<AlarmInstance> TestAlarmInstance::ackAlarm(int ackState, bool ackable, bool oldestAck, bool ackOblig)
{
    QMap<QString, Variable*> values;
    values.insert(PropertyId::AckState, new IntegerVar(ackState));
    values.insert(PropertyId::Ackable, new BitVar(ackable));
    values.insert(PropertyId::OldestAck, new BitVar(oldestAck));
    values.insert(PropertyId::AckOblig, new BitVar(ackOblig));
    return decodeAlert(&m_root, ExtTimeVar(cameSeconds, 0, alertConfig, 0), values);
}

void TestAlarmInstance::decodedValues()
{
    QMap<QString, Variable*> values;
    values.insert(PropertyId::AckTime, new TimeVar(cameSeconds, 250000000));
    values.insert(PropertyId::Priority, new CharVar(200));
    values.insert(PropertyId::Comment, new TextVar("first<>second"));
    // A list of texts arrives as one dynamic variable and has to come out as a QStringList in the
    // same order.
    DynVar* params = new DynVar(TEXT_VAR);
    params->append(new TextVar("$dp"));
    params->append(new TextVar("Sys:pump1"));
    values.insert(PropertyId::PanelParam, params);
    const QSharedPointer<AlarmInstance> alarm =
        decodeAlert(&m_root, ExtTimeVar(cameSeconds, 999999999, alertConfig, 7), values);

    // 999999999 ns end up as 999 ms; rounding would show the next second.
    QCOMPARE(alarm->getProperty(PropertyId::AlarmTime, Qt::EditRole, false).toDateTime(),
             timeOf(cameSeconds, 999999999));
    QCOMPARE(alarm->getProperty(PropertyId::Index, Qt::DisplayRole, false), QVariant(7));
    QCOMPARE(alarm->getProperty(PropertyId::AckTime, Qt::EditRole, false).toDateTime(),
             timeOf(cameSeconds, 250000000));
    QCOMPARE(alarm->getProperty(PropertyId::AckTime, Qt::DisplayRole, false).toString(),
             timeOf(cameSeconds, 250000000).toString("yyyy.MM.dd HH:mm:ss.zzz"));
    // The type is checked as well, since a platform character must come out as the number 200 and
    // not as a letter.
    const QVariant priority = alarm->getProperty(PropertyId::Priority, Qt::DisplayRole, false);
    QCOMPARE(priority.type(), QVariant::UInt);
    QCOMPARE(priority.toUInt(), 200u);
    QCOMPARE(alarm->getProperty(PropertyId::PanelParam, Qt::DisplayRole, false).toStringList(),
             QStringList({"$dp", "Sys:pump1"}));
    // The comment "first<>second" has two parts. The count was not among the given values; it is
    // worked out from the comment.
    QCOMPARE(alarm->getProperty(PropertyId::CommentsCount, Qt::EditRole, false), QVariant(2));
    QCOMPARE(alarm->getProperty(PropertyId::AlarmDetails, Qt::DisplayRole, false), QVariant("..."));
    // No partner time: no partner identity.
    QVERIFY(!alarm->getPartnerIdent().isValid());

    const QSharedPointer<AlarmInstance> pair = ackAlarm(2, true, false, false);
    pair->setPartnerIdent(came()->getIdent());
    pair->setProperty(PropertyId::Destination, 3, Qt::DisplayRole, false);
    // Direction, the obsolete flag and the acknowledgement type were never set and are printed as
    // 0.
    QCOMPARE(pair->toString(), pair->getIdent().toString() + " partner " + came()->getIdent().toString()
                                   + ": sum 0 dir 0 obsolete 0 ackable 1 ack_state 2 ack_type 0 dest 3");
}

// This and Partner depend on the alarm that is asked, Came and Went do not. For the came alarm
// Went is its partner, for the went alarm Went is itself, and both questions must give "Level
// normal".
void TestAlarmInstance::cameWentPair_data()
{
    QTest::addColumn<bool>("askCame");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const int display = Qt::DisplayRole;
    const int edit = Qt::EditRole;
    const QVariant cameText("Level high");
    const QVariant wentText("Level normal");
    QTest::newRow("came: this") << true << int(Constants::This) << PropertyId::Text << display << cameText;
    QTest::newRow("came: partner") << true << int(Constants::Partner) << PropertyId::Text << display << wentText;
    QTest::newRow("came: came") << true << int(Constants::Came) << PropertyId::Text << display << cameText;
    QTest::newRow("came: went") << true << int(Constants::Went) << PropertyId::Text << display << wentText;
    QTest::newRow("went: this") << false << int(Constants::This) << PropertyId::Text << display << wentText;
    QTest::newRow("went: partner") << false << int(Constants::Partner) << PropertyId::Text << display << cameText;
    QTest::newRow("went: came") << false << int(Constants::Came) << PropertyId::Text << display << cameText;
    QTest::newRow("went: went") << false << int(Constants::Went) << PropertyId::Text << display << wentText;
    // Unsigned on purpose: the test compares the types too, and a plain 60 would be an Int.
    QTest::newRow("came: went priority") << true << int(Constants::Went) << PropertyId::Priority << display
                                         << QVariant(60u);
    QTest::newRow("went: went priority") << false << int(Constants::Went) << PropertyId::Priority << display
                                         << QVariant(60u);
    QTest::newRow("came: came priority") << true << int(Constants::Came) << PropertyId::Priority << display
                                         << QVariant(50u);
    QTest::newRow("went: came priority") << false << int(Constants::Came) << PropertyId::Priority << display
                                         << QVariant(50u);
    QTest::newRow("came: went time") << true << int(Constants::Went) << PropertyId::AlarmTime << edit
                                     << QVariant(timeOf(wentSeconds));
    QTest::newRow("went: came time") << false << int(Constants::Came) << PropertyId::AlarmTime << edit
                                     << QVariant(timeOf(cameSeconds));
    QTest::newRow("came: partner time") << true << int(Constants::Partner) << PropertyId::AlarmTime << edit
                                        << QVariant(timeOf(wentSeconds));
    QTest::newRow("went: this time") << false << int(Constants::This) << PropertyId::AlarmTime << edit
                                     << QVariant(timeOf(wentSeconds));
    QTest::newRow("came: went direction") << true << int(Constants::Went) << PropertyId::Direction << edit
                                          << QVariant(false);
    // The direction is a bool for editing, as in the row before, and a text for display.
    QTest::newRow("went: came direction text") << false << int(Constants::Came) << PropertyId::Direction << display
                                               << QVariant("CAME");
}

void TestAlarmInstance::cameWentPair()
{
    QFETCH(bool, askCame);
    QFETCH(int, source);
    QFETCH(QString, id);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    TestAlarmsModel model;
    const QSharedPointer<AlarmInstance> cameAlarm = came();
    const QSharedPointer<AlarmInstance> wentAlarm = went();
    // Both halves are held, because the stored values of a partner are looked up in the model. The
    // identities alone would give only things like its time.
    model.hold(cameAlarm);
    model.hold(wentAlarm);
    QCOMPARE(cameAlarm->getPartnerIdent(), wentAlarm->getIdent());
    QCOMPARE(wentAlarm->getPartnerIdent(), cameAlarm->getIdent());

    const QSharedPointer<AlarmInstance> asked = askCame ? cameAlarm : wentAlarm;
    const QVariant value = asked->getProperty(source, id, static_cast<Qt::ItemDataRole>(role), false);
    // QVariant may convert before it compares, so 60 and 60u count as equal. The type therefore
    // needs a check of its own.
    QCOMPARE(value.type(), expected.type());
    QCOMPARE(value, expected);
    QCOMPARE(cameAlarm->getCameTime(), timeOf(cameSeconds));
    QCOMPARE(wentAlarm->getCameTime(), timeOf(cameSeconds));
    // Of a complete pair the came alarm is the one to hide; the went alarm stands for both.
    QVERIFY(cameAlarm->isHiddenPartOfPair());
    QVERIFY(!wentAlarm->isHiddenPartOfPair());
    QVERIFY(storedMessages(m_root).isEmpty());
}

void TestAlarmInstance::identityPropertyIgnoresOldFlag()
{
    const QSharedPointer<AlarmInstance> alarm = came();
    // The flag asks for the old value. An identity has no old version, so time and index are
    // answered with the current one instead of an invalid value.
    QCOMPARE(alarm->getProperty(PropertyId::AlarmTime, Qt::EditRole, true), QVariant(timeOf(cameSeconds)));
    QCOMPARE(alarm->getProperty(AlarmProp(PropertyId::Index, true), Qt::DisplayRole), QVariant(0));
    // The identity value wins even over a stored value of the same identifier.
    alarm->setProperty(PropertyId::Index, 99, Qt::DisplayRole, false);
    QCOMPARE(alarm->getProperty(PropertyId::Index, Qt::DisplayRole, false), QVariant(0));
    // getPropertyOfAlert() reads only what is stored, so it finds the 99 that getProperty() hides
    // behind the identity's index.
    QCOMPARE(alarm->getPropertyOfAlert(PropertyId::Index, Qt::DisplayRole, false), QVariant(99));
}

// The time of the partner is known from the partner identity and needs no model. Its priority is
// stored in the other alarm, so without a model there is no value and one message per request.
void TestAlarmInstance::partnerWithoutModel()
{
    const QSharedPointer<AlarmInstance> alarm = came();
    QCOMPARE(alarm->getProperty(Constants::Partner, PropertyId::AlarmTime, Qt::EditRole, false),
             QVariant(timeOf(wentSeconds)));
    QVERIFY(storedMessages(m_root).isEmpty());

    QVERIFY(!alarm->getProperty(Constants::Partner, PropertyId::Priority, Qt::DisplayRole, false).isValid());
    QCOMPARE(storedMessages(m_root), QStringList({"request for partner's property 'Priority' without model"}));
}

void TestAlarmInstance::unknownValueSource()
{
    const QSharedPointer<AlarmInstance> alarm = came();
    QVERIFY(!alarm->getProperty(4, PropertyId::Priority, Qt::DisplayRole, false).isValid());
    // An unknown source is refused before the property matters: even the time, which each identity
    // could give, is not answered.
    QVERIFY(!alarm->getProperty(-1, PropertyId::AlarmTime, Qt::DisplayRole, false).isValid());
    QCOMPARE(storedMessages(m_root), QStringList({"request for alarm property of unknown source 4",
                                                  "request for alarm property of unknown source -1"}));
}

void TestAlarmInstance::keptPartnerDataIsLookedUpOnce()
{
    TestAlarmsModel model;
    const QSharedPointer<AlarmInstance> cameAlarm = came();
    const QSharedPointer<AlarmInstance> wentAlarm = went();
    model.hold(cameAlarm);

    // The result tells whether partner data came or went with the call: false here, as no partner
    // is found, true once one is found, and true again below when the kept one is let go.
    QVERIFY(!cameAlarm->setKeepPartnerData(true));
    QVERIFY(!cameAlarm->getPartnerProperty(PropertyId::Priority, Qt::DisplayRole, false).isValid());
    // The partner arrives, but the cached miss stands until the flag is set anew.
    model.hold(wentAlarm);
    QVERIFY(!cameAlarm->getPartnerProperty(PropertyId::Text, Qt::DisplayRole, false).isValid());
    // Setting the flag to true again is not skipped as unchanged; it starts a new lookup, and that
    // is how a partner that arrived late gets in.
    QVERIFY(cameAlarm->setKeepPartnerData(true));
    QCOMPARE(cameAlarm->getPartnerProperty(PropertyId::Priority, Qt::DisplayRole, false), QVariant(60u));
    // A cached partner is kept even when the model drops it.
    model.drop(wentAlarm->getIdent());
    QCOMPARE(cameAlarm->getPartnerProperty(PropertyId::Text, Qt::DisplayRole, false), QVariant("Level normal"));
    QVERIFY(cameAlarm->setKeepPartnerData(false));
    // Nothing is kept any more and the model has dropped the partner, so the lookup on each call
    // finds nothing.
    QVERIFY(!cameAlarm->getPartnerProperty(PropertyId::Text, Qt::DisplayRole, false).isValid());
    // Partner values are the stored ones, never identity getters of the partner.
    model.hold(wentAlarm);
    // The time belongs to the partner's identity and not to its stored properties, so this method
    // has no value for it. getProperty() with Constants::Partner does answer it.
    QVERIFY(!cameAlarm->getPartnerProperty(PropertyId::AlarmTime, Qt::EditRole, false).isValid());
}

void TestAlarmInstance::alarmOutlivesItsModel()
{
    // Declared outside the block, so that the alarm is still there after the model has been
    // destroyed.
    const QSharedPointer<AlarmInstance> cameAlarm = came();
    {
        TestAlarmsModel model;
        model.hold(cameAlarm);
        model.hold(went());
        // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
        QCOMPARE(cameAlarm->getModel(), static_cast<AlarmsModel*>(&model));
        QCOMPARE(cameAlarm->getProperty(Constants::Went, PropertyId::Priority, Qt::DisplayRole, false),
                 QVariant(60u));
    }
    // The alarm must not keep a pointer to the destroyed model. It falls back to having none, with
    // the same message as an alarm that was never held.
    QCOMPARE(cameAlarm->getModel(), static_cast<AlarmsModel*>(nullptr));
    QVERIFY(!cameAlarm->getProperty(Constants::Went, PropertyId::Priority, Qt::DisplayRole, false).isValid());
    QCOMPARE(storedMessages(m_root), QStringList({"request for partner's property 'Priority' without model"}));
}

// The first match decides: state 2, then state 1, then ackable, where the oldest flag chooses
// between 3 and 4, then the obligation, and otherwise 0. The first row sets every flag and still
// gives 1, so the state goes before the flags.
void TestAlarmInstance::ackStateSummary_data()
{
    QTest::addColumn<int>("ackState");
    QTest::addColumn<bool>("ackable");
    QTest::addColumn<bool>("oldestAck");
    QTest::addColumn<bool>("ackOblig");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");

    QTest::newRow("state 2 with every flag") << 2 << true << true << true << 1 << "  x  " << "_3DFace" << "_3DText";
    QTest::newRow("state 2") << 2 << false << false << false << 1 << "  x  " << "_3DFace" << "_3DText";
    QTest::newRow("state 1") << 1 << true << true << true << 2 << " xxx " << "_3DFace" << "_3DText";
    // Only the oldest ackable alarm gets the other background; the dark red text is common to both
    // ackable rows.
    QTest::newRow("ackable oldest") << 0 << true << true << true << 3 << " !!! " << "_Window" << "[80,0,0]";
    QTest::newRow("ackable not oldest") << 0 << true << false << true << 4 << "  !  " << "_3DFace" << "[80,0,0]";
    QTest::newRow("obligation") << 0 << false << true << true << 5 << " --- " << "_3DFace" << "_3DText";
    QTest::newRow("none") << 0 << false << true << false << 0 << "" << "_3DFace" << "_3DText";
    // A state other than 1 and 2 is treated like 0, so with no flags set nothing is summed up.
    QTest::newRow("state 3") << 3 << false << false << false << 0 << "" << "_3DFace" << "_3DText";
}

void TestAlarmInstance::ackStateSummary()
{
    QFETCH(int, ackState);
    QFETCH(bool, ackable);
    QFETCH(bool, oldestAck);
    QFETCH(bool, ackOblig);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, background);
    QFETCH(QString, foreground);

    const QSharedPointer<AlarmInstance> alarm = ackAlarm(ackState, ackable, oldestAck, ackOblig);
    const QVariant codeValue = alarm->getProperty(PropertyId::AckStateSummary, Qt::EditRole, false);
    QCOMPARE(codeValue.type(), QVariant::Int);
    QCOMPARE(codeValue.toInt(), code);
    const QVariant textValue = alarm->getProperty(PropertyId::AckStateSummary, Qt::DisplayRole, false);
    // For code 0 the text is empty but still a valid value, so the validity is checked before the
    // text.
    QVERIFY(textValue.isValid());
    QCOMPARE(textValue.toString(), text);
    QCOMPARE(alarm->getProperty(PropertyId::AckStateSummary, Qt::BackgroundRole, false).toString(), background);
    QCOMPARE(alarm->getProperty(PropertyId::AckStateSummary, Qt::ForegroundRole, false).toString(), foreground);
}

// Only the online mode gives an alarm the acknowledgement summary. The details mark and the number
// of comments are there in every mode.
void TestAlarmInstance::summaryOnlyInLiveMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasSummary");
    QTest::newRow("none") << int(Constants::None) << false;
    QTest::newRow("online") << int(Constants::Online) << true;
    QTest::newRow("oracle") << int(Constants::ArchiveOracle) << false;
    QTest::newRow("value archive") << int(Constants::ArchiveValarch) << false;
}

void TestAlarmInstance::summaryOnlyInLiveMode()
{
    QFETCH(int, mode);
    QFETCH(bool, hasSummary);
    const auto sourceMode = static_cast<Constants::SourceMode>(mode);
    AlarmInstance alarm(&m_root, AlarmIdent(timeOf(cameSeconds), 0, 0), sourceMode);
    alarm.setProperty(PropertyId::Comment, "one", Qt::DisplayRole, false);
    // An alarm made directly has no worked-out values until this call. Those from decodeAlert()
    // have them without a further call.
    alarm.postProcess(sourceMode);
    QCOMPARE(alarm.getProperty(PropertyId::AckStateSummary, Qt::EditRole, false).isValid(), hasSummary);
    QCOMPARE(alarm.getProperty(PropertyId::AlarmDetails, Qt::DisplayRole, false), QVariant("..."));
    QCOMPARE(alarm.getProperty(PropertyId::CommentsCount, Qt::DisplayRole, false), QVariant(1));
}

// Comments are split at the section sign and at "<>", and only parts with text count: "a<>b§c<><>"
// gives a, b and c, so 3. If no part is left, the count is an invalid value and not 0.
void TestAlarmInstance::commentsCount_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QVariant>("count");
    const QString section = QString(QChar(0x00A7));
    QTest::newRow("two with trailing separator") << "a" + section + "b" + section << QVariant(2);
    QTest::newRow("two with angle separator") << "a<>b" << QVariant(2);
    QTest::newRow("mixed separators") << "a<>b" + section + "c<><>" << QVariant(3);
    QTest::newRow("one") << "single" << QVariant(1);
    QTest::newRow("only separators") << section + section << QVariant();
    QTest::newRow("only angle separators") << "<><>" << QVariant();
    QTest::newRow("empty") << "" << QVariant();
}

void TestAlarmInstance::commentsCount()
{
    QFETCH(QString, comment);
    QFETCH(QVariant, count);
    QMap<QString, Variable*> values;
    // The section sign takes two bytes in UTF-8. The test compares the decoded comment as well, so
    // a wrong text encoding shows up there and not just as a wrong count.
    values.insert(PropertyId::Comment, new TextVar(comment.toUtf8().constData()));
    const QSharedPointer<AlarmInstance> alarm =
        decodeAlert(&m_root, ExtTimeVar(cameSeconds, 0, alertConfig, 0), values);
    QCOMPARE(alarm->getProperty(PropertyId::Comment, Qt::DisplayRole, false).toString(), comment);
    QCOMPARE(alarm->getProperty(PropertyId::CommentsCount, Qt::EditRole, false), count);
    QCOMPARE(alarm->getProperty(PropertyId::CommentsCount, Qt::DisplayRole, false), count);
}

void TestAlarmInstance::acknowledgementPredicates()
{
    // State 1 needs no acknowledgement although the alarm is ackable, and an alarm that is not
    // ackable needs none in any state.
    QVERIFY(ackAlarm(1, true, false, false)->isAckNotNeeded());
    QVERIFY(!ackAlarm(0, true, false, false)->isAckNotNeeded());
    QVERIFY(ackAlarm(0, false, false, false)->isAckNotNeeded());

    QSharedPointer<AlarmInstance> alarm = ackAlarm(0, true, false, false);
    QVERIFY(alarm->isSuitableForAcknowledgement());
    // An acknowledgement type other than 0 marks the alarm as done, even while it is still flagged
    // as ackable.
    alarm->setProperty(PropertyId::AckType, 1, Qt::DisplayRole, false);
    QVERIFY(!alarm->isSuitableForAcknowledgement());
    QVERIFY(!ackAlarm(0, false, false, false)->isSuitableForAcknowledgement());

    // Without a direction the alarm counts as the went one.
    QVERIFY(!alarm->getDirection());
    QVERIFY(!alarm->isHiddenPartOfPair());
    // Taken as the went half, the alarm would have its came time from the partner, and it has
    // none.
    QVERIFY(!alarm->getCameTime().isValid());
    alarm->setProperty(PropertyId::Destination, 4, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Obsolete, true, Qt::DisplayRole, false);
    QCOMPARE(alarm->getDestination(), 4);
    QVERIFY(alarm->getObsolete());
}

void TestAlarmInstance::valuesTakenOnceFollowChanges()
{
    const QSharedPointer<AlarmInstance> alarm = ackAlarm(0, true, false, false);
    // Asking before the change matters: the alarm may keep the answer, and the check after
    // copyProperties() then shows that a kept answer is renewed.
    QVERIFY(!alarm->isAckNotNeeded());
    PropertiesSet acknowledged(&m_root, Constants::Online);
    acknowledged.setProperty(PropertyId::AckState, 2, Qt::EditRole, false);
    alarm->copyProperties(acknowledged);
    QVERIFY(alarm->isAckNotNeeded());

    // A value written through the map itself is seen as well.
    QVERIFY(!alarm->getDirection());
    // The write bypasses setProperty(), so anything kept from the earlier question about the
    // direction has to be noticed as outdated in another way.
    alarm->insert(PropertyKey(PropertyId::Direction, Qt::EditRole, false), true);
    QVERIFY(alarm->getDirection());

    // A copy takes what was read, and each goes its own way from there.
    const QSharedPointer<AlarmInstance> copy(new AlarmInstance(*alarm));
    copy->setProperty(PropertyId::Direction, false, Qt::EditRole, false);
    QVERIFY(!copy->getDirection());
    QVERIFY(alarm->getDirection());

    // Sort values: the own value until it changes, a live value included.
    SortValue scratch;
    const SortValue& noValue = alarm->getSortValue(Constants::This, PropertyId::LiveDpeValue, Qt::DisplayRole,
                                                   false, scratch);
    // Neither is less than the other, so a missing live value sorts like an invalid QVariant. This
    // is checked before the live value is set, while the reference still stands for the old state.
    QVERIFY(!noValue.isLessThan(SortValue(QVariant())) && !SortValue(QVariant()).isLessThan(noValue));
    QVERIFY(alarm->setLiveDpeValue(3.5, QStringLiteral("3.50"), QDateTime::currentDateTime()));
    const SortValue& live = alarm->getSortValue(Constants::This, PropertyId::LiveDpeValue, Qt::DisplayRole, false,
                                                scratch);
    // The two neighbours pin the value down: the sort value is made from the display text "3.50"
    // and lies between "3.49" and "3.51".
    QVERIFY(SortValue(QStringLiteral("3.49")).isLessThan(live) && live.isLessThan(SortValue(QStringLiteral("3.51"))));
    // Of the came half: the own identity while the alarm is the came one.
    const SortValue& cameTime = alarm->getSortValue(Constants::Came, PropertyId::AlarmTime, Qt::DisplayRole, false,
                                                    scratch);
    // The direction was set to true above, so Came now leads to the alarm itself and no partner or
    // model is needed.
    const QString ownTime = alarm->getProperty(PropertyId::AlarmTime, Qt::DisplayRole, false).toString();
    QVERIFY(!cameTime.isLessThan(SortValue(ownTime)) && !SortValue(ownTime).isLessThan(cameTime));

    // A value derived by another class is dropped with the change of a property.
    class Derived : public AlarmInstance::DerivedValue
    {
    };
    alarm->setDerivedValue(QSharedPointer<const Derived>::create());
    QVERIFY(alarm->getDerivedValue());
    // Any property may have gone into a value derived elsewhere, so a change of one is enough to
    // drop it.
    alarm->setProperty(PropertyId::Priority, 7, Qt::DisplayRole, false);
    QVERIFY(!alarm->getDerivedValue());
}

void TestAlarmInstance::liveValue()
{
    AlarmInstance alarm(&m_root, AlarmIdent(timeOf(cameSeconds), 0, 0), Constants::Online);
    const QDateTime limit = timeOf(cameSeconds + 100);
    // A live value never set needs a refresh for every limit, even an invalid one. With true as
    // first argument only alarms accepted by the filters qualify, and this one is not accepted
    // yet.
    QVERIFY(alarm.needRefreshLiveValue(false, limit));
    QVERIFY(alarm.needRefreshLiveValue(false, QDateTime()));
    QVERIFY(!alarm.needRefreshLiveValue(true, limit));

    QVERIFY(alarm.setLiveDpeValue(12.5, "12.50 bar", timeOf(cameSeconds + 50)));
    QCOMPARE(alarm.getProperty(PropertyId::LiveDpeValue, Qt::DisplayRole, false), QVariant("12.50 bar"));
    // Set at +50 s and asked with the limit +100 s, the value is too old.
    QVERIFY(alarm.needRefreshLiveValue(false, limit));

    // The same value counts as no change: the result is false and the old text stays. The time
    // moves to +200 s all the same, so the limit of +100 s asks for no further refresh.
    QVERIFY(!alarm.setLiveDpeValue(12.5, "other text", timeOf(cameSeconds + 200)));
    QCOMPARE(alarm.getProperty(PropertyId::LiveDpeValue, Qt::DisplayRole, false), QVariant("12.50 bar"));
    QVERIFY(!alarm.needRefreshLiveValue(false, limit));

    alarm.setAcceptedByFilters(true);
    // Accepted now, and +200 s lies before the limit of +300 s, so both conditions hold.
    QVERIFY(alarm.needRefreshLiveValue(true, timeOf(cameSeconds + 300)));
    QVERIFY(alarm.setLiveDpeValue(13, "13 bar", timeOf(cameSeconds + 300)));
    QCOMPARE(alarm.getProperty(PropertyId::LiveDpeValue, Qt::EditRole, false), QVariant(13));
}

// Row, model, identities, mode and properties go over to the copy. The filter result, the pending
// values and the time of the last live value stay behind, since they belong to the work under way
// on the original.
void TestAlarmInstance::copy()
{
    TestAlarmsModel model;
    const QSharedPointer<AlarmInstance> original = came();
    model.hold(original);
    original->setRow(3);
    original->setAcceptedByFilters(true);
    original->setLiveDpeValue(1, "1", timeOf(cameSeconds));
    original->addPendingValue(2, "Sys:dp.el");
    original->setKeepPartnerData(true);

    AlarmInstance copy(*original);
    QCOMPARE(copy.getRow(), 3);
    QCOMPARE(copy.getModel(), static_cast<AlarmsModel*>(&model));
    QVERIFY(!copy.isAcceptedByFilters());
    QVERIFY(copy.getPendingValues() == nullptr);
    // With a limit in 1970 the original would need no refresh, as its value is from 2023. Only an
    // alarm without a refresh time answers true here.
    QVERIFY(copy.needRefreshLiveValue(false, QDateTime::fromMSecsSinceEpoch(0)));
    QCOMPARE(copy.getIdent(), original->getIdent());
    QCOMPARE(copy.getPartnerIdent(), original->getPartnerIdent());
    QCOMPARE(copy.getSourceMode(), Constants::Online);
    QVERIFY(copy == *original);
    // Not keeping partner data: the copy looks the partner up on every call.
    QVERIFY(!copy.setKeepPartnerData(false));
}

// An alarm that replaces another may take over its finished time text, but only if its own text
// would be the same. Each row compares the result with a text formatted afresh.
void TestAlarmInstance::timeTextOfAReplacedAlarm_data()
{
    const QDateTime local = timeOf(cameSeconds, 123000000);
    QTest::addColumn<QDateTime>("replaced");
    QTest::addColumn<QDateTime>("replacing");
    QTest::newRow("same local time") << local << QDateTime(local);
    // The same instant, but another clock time wherever the local zone is not UTC; the instant
    // alone must not decide.
    QTest::newRow("same instant in UTC") << local << local.toUTC();
    // One hour and two hours ahead of UTC: equal instants whose texts differ by an hour on every
    // machine, whatever its zone.
    QTest::newRow("same instant at another offset")
        << local.toOffsetFromUtc(3600) << local.toOffsetFromUtc(7200);
    QTest::newRow("same offset") << local.toOffsetFromUtc(3600) << local.toOffsetFromUtc(3600);
    QTest::newRow("another instant") << local << local.addMSecs(1);
    QTest::newRow("no time") << local << QDateTime();
}

void TestAlarmInstance::timeTextOfAReplacedAlarm()
{
    QFETCH(QDateTime, replaced);
    QFETCH(QDateTime, replacing);
    AlarmInstance old(&m_root, AlarmIdent(replaced, 0, 1), Constants::Online);
    // Asking first makes the old alarm form its text, so that there is one to take over.
    QCOMPARE(old.getProperty(PropertyId::AlarmTime, Qt::DisplayRole, false),
             QVariant(replaced.toString("yyyy.MM.dd HH:mm:ss.zzz")));
    AlarmInstance alarm(&m_root, AlarmIdent(replacing, 0, 1), Constants::Online);
    alarm.takeTimeTextOf(old);
    QCOMPARE(alarm.getProperty(PropertyId::AlarmTime, Qt::DisplayRole, false),
             QVariant(replacing.toString("yyyy.MM.dd HH:mm:ss.zzz")));
}

void TestAlarmInstance::equality()
{
    const QSharedPointer<AlarmInstance> a = came();
    const QSharedPointer<AlarmInstance> b = came();
    // Neither the partner identity nor the row counts for equality, so changing both leaves the
    // two alarms equal.
    b->setPartnerIdent(AlarmIdent());
    b->setRow(5);
    QVERIFY(*a == *b);
    QVERIFY(!(*a != *b));
    b->setProperty(PropertyId::Priority, 51u, Qt::DisplayRole, false);
    QVERIFY(*a != *b);
    const QSharedPointer<AlarmInstance> c = came();
    // The added property has an invalid value, which is also what reading a missing one gives. The
    // alarms still differ, so the presence of a property counts and not just its value.
    c->setProperty("Extra", QVariant(), Qt::DisplayRole, false);
    QVERIFY(*a != *c);
    QVERIFY(*a != *went(50));
}

// An identity can be completed once, by names or by an identifier. Refused attempts with empty
// values leave it open, so the later setNames() works; after that, both ways are closed.
void TestAlarmInstance::completingIdentity()
{
    AlarmInstance alarm(&m_root, AlarmIdent(timeOf(cameSeconds), 1, 3), Constants::ArchiveOracle);
    QVERIFY(!alarm.getIdent().isValid());
    QVERIFY(!alarm.setNames("", "PumpType"));
    QVERIFY(!alarm.setNames("Sys:pump.level", ""));
    QVERIFY(!alarm.setDpId(DpIdentifier()));
    QVERIFY(alarm.setNames("Sys:pump.level", "PumpType"));
    QVERIFY(alarm.getIdent().isValid());
    QVERIFY(!alarm.setNames("Sys:pump.other", "PumpType"));
    QVERIFY(!alarm.setDpId(alertConfig));
    const QString identText = alarm.getIdent().toString();
    // Five refusals, five messages in the order of the calls; the successful setNames() logs
    // nothing. The identity text is the same in the last two, as neither attempt changed it.
    QCOMPARE(storedMessages(m_root),
             QStringList({"Attempt to set empty DPE name", "Attempt to set empty DPT name for Sys:pump.level",
                          "Attempt to set NULL dpId " + DpIdentifier().toString().toQString(),
                          "Attempt to set names Sys:pump.other & PumpType for already valid AlarmId " + identText,
                          "Attempt to set dpId " + alertConfig.toString().toQString()
                              + " for already valid AlarmId " + identText}));

    AlarmInstance byId(&m_root, AlarmIdent(timeOf(cameSeconds), 1, 3), Constants::ArchiveOracle);
    QVERIFY(byId.setDpId(alertConfig));
    QCOMPARE(byId.getIdent().getDpIdentifier(), alertConfig);
    QVERIFY(byId.getIdent().isValid());
}

void TestAlarmInstance::pendingValues()
{
    AlarmInstance alarm(&m_root, Constants::ArchiveOracle);
    // No pending values means a null pointer and not an empty map, so a caller has to check before
    // using it.
    QVERIFY(alarm.getPendingValues() == nullptr);
    alarm.addPendingValue(4, 17);
    alarm.addPendingValue(4, 18);
    alarm.addPendingValue(2, "name");
    // The second value for key 4 replaced the first, which leaves two entries and 18 for key 4.
    QCOMPARE(alarm.getPendingValues()->size(), 2);
    QCOMPARE(alarm.getPendingValues()->value(4), QVariant(18));
    alarm.clearPendingValues();
    QVERIFY(alarm.getPendingValues() == nullptr);
    // Clearing again with nothing pending must do no harm, and values can be added afterwards.
    alarm.clearPendingValues();
    alarm.addPendingValue(1, 1);
    // An alarm that was given no row has -1.
    QCOMPARE(alarm.getRow(), -1);
}

void TestAlarmInstance::alarmMapMetaType()
{
    // Registering the name lets Qt carry the map in a QVariant and in queued signals; looking the
    // type up by name must give the same number.
    const int id = qRegisterMetaType<AlarmMap>("AlarmMap");
    QCOMPARE(QMetaType::type("AlarmMap"), id);
    AlarmMap map;
    const QSharedPointer<AlarmInstance> alarm = came();
    map.insert(alarm->getIdent(), alarm);
    const QVariant carried = QVariant::fromValue(map);
    // The shared pointers are compared, so the map that comes out has to hold the very same alarm
    // and not a copy.
    QCOMPARE(carried.value<AlarmMap>().value(alarm->getIdent()), alarm);
}

QTEST_GUILESS_MAIN(TestAlarmInstance)
#include "tst_alarminstance.moc"
