/*
 * Checks how an alarm identity, made of a time, an index and either a platform identifier or a set
 * of names, is ordered, compared, validated and turned into texts. The texts of identities with an
 * identifier come from a simulated platform, which initTestCase() fills once for all tests. Tests
 * that remove or rename something work on a data point of their own and leave the shared ones as
 * they were. The last tests on texts go through AlarmInstance, whose kept values have to follow
 * those of its identities.
 */
#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "AlarmTestSupport.h"
#include "MsgLoggingProducer.h"
#include "PropertyId.h"
#include "TimeLimitRows.h"

#include <CharString.h>
#include <ExtTimeVar.h>
#include <Manager.h>
#include <Sim.h>

#include <QtTest>

namespace
{
// The instant that the milliseconds of a description are added to: "@1000" stands for
// 1700000001000 ms since 1970.
const qint64 baseMs = 1700000000000;

DpIdentifier idOf(const QString& name)
{
    return sim::id(name);
}

// Builds an identity from a compact description: "<name>@<ms>#<index>/<detail>" is
// a named identity, "dp<n>@<ms>#<index>/<detail>" one with an identifier of data
// point n; the detail is optional.
AlarmIdent identFrom(const QString& description)
{
    static MsgLoggingProducer producer;
    const int at = description.indexOf('@');
    const int hash = description.indexOf('#');
    // Searched from the '#' on, so a slash inside the key is not taken for the start of the
    // detail. Without a slash the detail is 0.
    const int slash = description.indexOf('/', hash);
    const QString key = description.left(at);
    // In "S:a.el@1000#5" the '@' is at 6 and the '#' at 11, so four characters from position 7 are
    // read: "1000".
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs + description.mid(at + 1, hash - at - 1).toLongLong());
    // A length of -1 makes mid() take all the rest, which is the whole index when no detail
    // follows. The sign is read too, so "#-1" gives -1.
    const int index = description.mid(hash + 1, slash < 0 ? -1 : slash - hash - 1).toInt();
    const int detail = slash < 0 ? 0 : description.mid(slash + 1).toInt();
    // The identity starts with time, index and detail only. The alarm completes it below through
    // setDpId() or setNames(), and it is then returned by value, as the alarm ends with this
    // function.
    AlarmInstance alarm(&producer, AlarmIdent(time, index, detail), Constants::ArchiveOracle);
    // The first two letters decide the kind, so "dp12" is data point 12. A named key in a table
    // must not start with "dp"; "S:dp.el" is fine because of its system.
    if (key.startsWith("dp")) {
        alarm.setDpId(DpIdentifier(1, key.mid(2).toUInt(), 1, 23, 0, 0, 0));
    } else {
        alarm.setNames(key, "PumpType");
    }
    return alarm.getIdent();
}
}

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// "_data" first to fill the table of its namesake. Changes to the simulation last beyond the test
// that makes them, so each test has to undo its own.
class TestAlarmIdent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void order_data();
    void order();
    void validity();
    void instantsDecideWhateverTheZone();
    void createFromAlertTime();
    void createFromTimesAtTheLimits_data();
    void createFromTimesAtTheLimits();
    void namedTexts_data();
    void namedTexts();
    void identifierTexts();
    void deletedElementKeepsItsName();
    void textsOfARemovedElementAreAskedAnew();
    void copiesShareTheTextsOneOfThemAsked();
    void valuesDerivedFromTheTextsFollowThem();
    void typeName();
    void otherRolesAreInvalid();
    void extractDpeName_data();
    void extractDpeName();
    void partnerIdentityNeedsNoModel();

private:
    // Set by initTestCase() and only read afterwards; a test that needs another type number
    // changes a copy.
    DpIdentifier m_levelAlert;
};

// The order of the calls matters: data points refer to the type and the systems added before them,
// and aliases, comment and identifier refer to the data point. If a check fails here, Qt Test runs
// none of the test functions.
void TestAlarmIdent::initTestCase()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, "Plant", true));
    QVERIFY(sim::addSystem(2, "Remote"));
    QVERIFY(sim::addType("PumpType", {{"level", FLOAT_VAR}, {"state", INTEGER_VAR}}) != 0);
    QVERIFY(sim::addDp("pump1", "PumpType", 1) != 0);
    QVERIFY(sim::addDp("pump2", "PumpType", 2) != 0);
    // The element and its data point get different aliases, so that identifierTexts() can tell
    // getAlias() from getDpAlias().
    QVERIFY(sim::setAlias("Plant:pump1.level", "Tank level"));
    QVERIFY(sim::setAlias("Plant:pump1", "Feed pump"));
    QVERIFY(sim::setComment("Plant:pump1.level", "Level of the feed tank"));
    m_levelAlert = idOf("Plant:pump1.level:_alert_hdl..");
    QVERIFY(!m_levelAlert.isNull());
}

// Each row has two descriptions for identFrom() and the expected results of both orders and of ==.
// Both orders false means that the two share a map key, which does not yet make them equal.
void TestAlarmIdent::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aBeforeB");
    QTest::addColumn<bool>("bBeforeA");
    QTest::addColumn<bool>("equal");

    // 9000 is later than 0, yet the named identity goes first: the kind is compared before the
    // time.
    QTest::newRow("named before not named, whatever the time") << "S:dp.el@9000#0" << "dp1@0#0" << true << false << false;
    QTest::newRow("earlier time first") << "dp2@1000#0" << "dp1@2000#0" << true << false << false;
    QTest::newRow("named: earlier time first") << "S:z.el@1000#5" << "S:a.el@2000#0" << true << false << false;
    // The first has the higher index, 5 against 0, so this row holds only if the identifier is
    // compared before the index. The next row does the same for names.
    QTest::newRow("same time: by identifier") << "dp1@1000#5" << "dp2@1000#0" << true << false << false;
    QTest::newRow("same time: by name") << "S:a.el@1000#5" << "S:b.el@1000#0" << true << false << false;
    // 'B' (0x42) comes before 'a' (0x61) by character code; a comparison ignoring case would turn
    // the order round.
    QTest::newRow("by name, case-sensitive") << "S:B.el@1000#0" << "S:a.el@1000#0" << true << false << false;
    QTest::newRow("same time and identifier: by index") << "dp1@1000#0" << "dp1@1000#1" << true << false << false;
    QTest::newRow("negative index first") << "dp1@1000#-1" << "dp1@1000#0" << true << false << false;
    QTest::newRow("same time and name: by index") << "S:a.el@1000#1" << "S:a.el@1000#2" << true << false << false;
    QTest::newRow("equal identities") << "dp1@1000#3" << "dp1@1000#3" << false << false << true;
    QTest::newRow("equal named identities") << "S:a.el@1000#3/2" << "S:a.el@1000#3/2" << false << false << true;
    // Here order and equality part: neither identity is before the other, still == is false. A map
    // therefore keeps only one of the two.
    QTest::newRow("named: detail orders not, yet differs") << "S:a.el@1000#3/1" << "S:a.el@1000#3/2" << false << false
                                                            << false;
    QTest::newRow("identifier: detail number ignored") << "dp1@1000#3/1" << "dp1@1000#3/2" << false << false << true;
}

void TestAlarmIdent::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aBeforeB);
    QFETCH(bool, bBeforeA);
    QFETCH(bool, equal);
    const AlarmIdent first = identFrom(a);
    const AlarmIdent second = identFrom(b);
    QCOMPARE(first < second, aBeforeB);
    QCOMPARE(second < first, bBeforeA);
    QCOMPARE(first == second, equal);
    QCOMPARE(second == first, equal);
    QCOMPARE(first != second, !equal);

    // A second insertion under an equivalent key replaces the value instead of adding an entry. So
    // the size shows whether the map sees one key or two, and it must agree with operator< and not
    // with ==.
    AlarmMap map;
    map.insert(second, QSharedPointer<AlarmInstance>());
    map.insert(first, QSharedPointer<AlarmInstance>());
    QCOMPARE(map.size(), (aBeforeB || bBeforeA) ? 2 : 1);
    // One map key, one hash.
    if (!aBeforeB && !bBeforeA)
        QCOMPARE(qHash(first, 7), qHash(second, 7));
}

// An identity is valid only with a valid time and, besides it, an identifier or names. The three
// refused ones lack both, the time, and the identifier or names.
void TestAlarmIdent::validity()
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    QVERIFY(!AlarmIdent().isValid());
    QVERIFY(!AlarmIdent(m_levelAlert, QDateTime(), 0).isValid());
    QVERIFY(!AlarmIdent(time, 0, 0).isValid());
    QVERIFY(AlarmIdent(m_levelAlert, time, 0).isValid());
    AlarmIdent named(time, 0, 0);
    named.setNames("Plant:gone.level", "PumpType");
    QVERIFY(named.isValid());
    // "Plant:gone" was never added to the simulation: for a named identity dpExists() is true
    // without the platform knowing the element.
    QVERIFY(named.dpExists());

    AlarmIdent ident(m_levelAlert, time, 4);
    QCOMPARE(ident.getDpIdentifier(), m_levelAlert);
    ident.reset();
    QVERIFY(!ident.isValid());
    QVERIFY(ident.getDpIdentifier().isNull());
    QCOMPARE(ident.getIndex(Qt::EditRole), QVariant(0));
    // An empty identity still gives the full pattern: no time, index 0 in brackets, no name, and
    // the mark "[DPE]" that identities without an identifier carry.
    QCOMPARE(ident.toString(), QString(" (0):  [DPE]"));
}

void TestAlarmIdent::instantsDecideWhateverTheZone()
{
    // Identities compare by the instant of their time, whatever zone the time is
    // given in, and keep doing so through copies and resets.
    const qint64 ms = baseMs + 1500;
    const AlarmIdent local(m_levelAlert, QDateTime::fromMSecsSinceEpoch(ms), 2);
    const AlarmIdent utc(m_levelAlert, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), 2);
    // An offset of 3600 s shows a clock time one hour ahead of UTC for the same instant, so
    // comparing date and clock time would fail here.
    const AlarmIdent offset(m_levelAlert, QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, 3600), 2);
    // One millisecond later but with index 0 against 2: the time has to decide before the index is
    // looked at.
    const AlarmIdent later(m_levelAlert, QDateTime::fromMSecsSinceEpoch(ms + 1, Qt::UTC), 0);
    QVERIFY(local == utc && utc == offset && offset == local);
    QVERIFY(!(local < utc) && !(utc < local) && !(offset < local) && !(local < offset));
    QVERIFY(local < later && offset < later && !(later < utc));
    const AlarmIdent copy = later;
    QVERIFY(copy == later && utc < copy);

    // A missing time must have a fixed place in the order too, or such an identity would upset a
    // map. It goes before the valid ones.
    const AlarmIdent invalid(m_levelAlert, QDateTime(), 2);
    QVERIFY(invalid < local && !(local < invalid) && invalid != local);
    // The time was given in UTC here. After the reset nothing of it may remain in the comparison,
    // or the result would differ from a default identity.
    AlarmIdent reset = later;
    reset.reset();
    QVERIFY(reset == AlarmIdent());
    QVERIFY(reset < local && !(local < reset));
}

void TestAlarmIdent::createFromAlertTime()
{
    // 5 s and 999999999 ns make 5999 ms: the nanoseconds are cut, as rounding would give 6000.
    // Index 65535 has to stay positive, which a signed 16-bit number could not hold.
    const AlarmIdent ident = AlarmIdent::create(ExtTimeVar(5, 999999999, m_levelAlert, 65535));
    QCOMPARE(ident.getTime(Qt::EditRole).toDateTime().toMSecsSinceEpoch(), qint64(5999));
    // Held as local time: its date and clock time are those of local time at the instant.
    const QDateTime held = ident.getTime(Qt::EditRole).toDateTime();
    QCOMPARE(held.date(), held.toLocalTime().date());
    QCOMPARE(held.time(), held.toLocalTime().time());
    QCOMPARE(ident.getIndex(Qt::DisplayRole), QVariant(65535));
    QCOMPARE(ident.getDpIdentifier(), m_levelAlert);

    const QDateTime partnerTime = QDateTime::fromMSecsSinceEpoch(9000);
    // This form of create() takes only the identifier from the given identity; time and index are
    // those of the arguments.
    const AlarmIdent partner = AlarmIdent::create(ident, partnerTime, 2);
    QCOMPARE(partner.getDpIdentifier(), m_levelAlert);
    QCOMPARE(partner.getTime(Qt::EditRole), QVariant(partnerTime));
    QCOMPARE(partner.getIndex(Qt::EditRole), QVariant(2));
    QCOMPARE(partner.getFullName(Qt::DisplayRole), QVariant("Plant:pump1.level"));
}

void TestAlarmIdent::createFromTimesAtTheLimits_data()
{
    addTimeLimitRows();
}

void TestAlarmIdent::createFromTimesAtTheLimits()
{
    QFETCH(qint64, seconds);
    QFETCH(uint, nanoseconds);
    QFETCH(bool, valid);
    QFETCH(qint64, msecs);

    // A time out of range costs the identity its validity, but identifier and index 3 are taken
    // over all the same.
    const AlarmIdent ident = AlarmIdent::create(ExtTimeVar(seconds, nanoseconds, m_levelAlert, 3));
    QCOMPARE(ident.isValid(), valid);
    QCOMPARE(ident.getDpIdentifier(), m_levelAlert);
    QCOMPARE(ident.getIndex(Qt::EditRole), QVariant(3));
    const QDateTime time = ident.getTime(Qt::EditRole).toDateTime();
    // A time out of range is invalid, never wrapped, in whatever zone.
    QCOMPARE(time.isValid(), valid);
    if (valid)
        QCOMPARE(time.toMSecsSinceEpoch(), msecs);
}

// The system ends at the first colon, unless that is the very first character. The element starts
// at the first dot after the system and keeps that dot, with all deeper levels: "Sys:dp.a.b" gives
// "Sys", "dp" and ".a.b".
void TestAlarmIdent::namedTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("dp");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("config");

    QTest::newRow("full name") << "Sys:dp.el" << 0 << "Sys" << "dp" << ".el" << "Sys:dp.el:_alert_hdl..";
    // The detail goes between the two dots at the end of the config name; 0 leaves that place
    // empty.
    QTest::newRow("detail 3") << "Sys:dp.el" << 3 << "Sys" << "dp" << ".el" << "Sys:dp.el:_alert_hdl.3.";
    QTest::newRow("no system") << "dp.el" << 0 << "" << "dp" << ".el" << "dp.el:_alert_hdl..";
    QTest::newRow("no element") << "Sys:dp" << 0 << "Sys" << "dp" << "" << "Sys:dp:_alert_hdl..";
    QTest::newRow("nested element") << "Sys:dp.a.b" << 0 << "Sys" << "dp" << ".a.b" << "Sys:dp.a.b:_alert_hdl..";
    // A colon at the start separates no system and stays part of the data point name.
    QTest::newRow("leading colon") << ":dp.el" << 0 << "" << ":dp" << ".el" << ":dp.el:_alert_hdl..";
    // The dot belongs to the system here. Looking for the element from the start of the name would
    // find it and cut "a.b" apart.
    QTest::newRow("dot before colon") << "a.b:dp" << 0 << "a.b" << "dp" << "" << "a.b:dp:_alert_hdl..";
}

void TestAlarmIdent::namedTexts()
{
    QFETCH(QString, name);
    QFETCH(int, detail);
    QFETCH(QString, system);
    QFETCH(QString, dp);
    QFETCH(QString, element);
    QFETCH(QString, config);

    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    AlarmIdent ident(time, 7, detail);
    ident.setNames(name, "PumpType");
    for (Qt::ItemDataRole role : {Qt::DisplayRole, Qt::EditRole}) {
        QCOMPARE(ident.getSystemName(role), QVariant(system));
        QCOMPARE(ident.getDataPointName(role), QVariant(dp));
        QCOMPARE(ident.getElementName(role), QVariant(element));
        QCOMPARE(ident.getFullAlarmDpeName(role), QVariant(config));
        QCOMPARE(ident.getFullName(role), QVariant(name));
    }
    // An identity with names instead of an identifier reports itself as deleted, even though
    // dpExists() is true for it in validity(). The two answers are not opposites of each other.
    QCOMPARE(ident.isDeleted(Qt::DisplayRole), QVariant("x"));
    QCOMPARE(ident.isDeleted(Qt::EditRole), QVariant(true));
    QCOMPARE(ident.getTime(Qt::DisplayRole), QVariant(time.toString("yyyy.MM.dd HH:mm:ss.zzz")));
    QCOMPARE(ident.getIndex(Qt::DisplayRole), QVariant(7));
    QCOMPARE(ident.getDpTypeName(), QString("PumpType"));
    // The type name was given with setNames(), but nothing supplies aliases or a comment to a
    // named identity, so they stay empty.
    QCOMPARE(ident.getAlias(), QString());
    QCOMPARE(ident.getDpAlias(), QString());
    QCOMPARE(ident.getComment(), QString());
    QCOMPARE(ident.toString(), time.toString("yyyy.MM.dd HH:mm:ss.zzz") + " (7): " + config + " [DPE]");
}

void TestAlarmIdent::identifierTexts()
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    const AlarmIdent ident(m_levelAlert, time, 1);
    for (Qt::ItemDataRole role : {Qt::DisplayRole, Qt::EditRole}) {
        QCOMPARE(ident.getSystemName(role), QVariant("Plant"));
        QCOMPARE(ident.getDataPointName(role), QVariant("pump1"));
        QCOMPARE(ident.getElementName(role), QVariant(".level"));
        QCOMPARE(ident.getFullAlarmDpeName(role), QVariant("Plant:pump1.level:_alert_hdl.."));
        QCOMPARE(ident.getFullName(role), QVariant("Plant:pump1.level"));
    }
    // "Not deleted" is shown as an invalid QVariant, not as an empty text; the edit role gives a
    // real false.
    QVERIFY(!ident.isDeleted(Qt::DisplayRole).isValid());
    QCOMPARE(ident.isDeleted(Qt::EditRole), QVariant(false));
    QVERIFY(ident.dpExists());
    QCOMPARE(ident.getAlias(), QString("Tank level"));
    QCOMPARE(ident.getDpAlias(), QString("Feed pump"));
    QCOMPARE(ident.getComment(), QString("Level of the feed tank"));
    QCOMPARE(ident.getDpTypeName(), QString("PumpType"));
    QCOMPARE(ident.toString(),
             time.toString("yyyy.MM.dd HH:mm:ss.zzz") + " (1): Plant:pump1.level:_alert_hdl.. [ID]");

    // An element of another system.
    const AlarmIdent remote(idOf("Remote:pump2.state:_alert_hdl.."), time, 0);
    QCOMPARE(remote.getSystemName(Qt::DisplayRole), QVariant("Remote"));
    QCOMPARE(remote.getElementName(Qt::DisplayRole), QVariant(".state"));
    // No comment or alias was set for this element, and the answer is then an empty text.
    QCOMPARE(remote.getComment(), QString());
    QCOMPARE(remote.getAlias(), QString());
}

// Data point 999 was never added. Its identity is valid nevertheless, since validity does not
// depend on the platform, while the texts are empty strings in valid variants. isDeleted() does
// not react to the missing element either; dpExists() does.
void TestAlarmIdent::deletedElementKeepsItsName()
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    // An identifier of an element the platform does not know (any more).
    const DpIdentifier unknown(1, 999, 1, 23, 0, 0, 0);
    const AlarmIdent ident(unknown, time, 0);
    QVERIFY(ident.isValid());
    QVERIFY(!ident.dpExists());
    QCOMPARE(ident.getFullName(Qt::DisplayRole), QVariant(QString()));
    QCOMPARE(ident.getDataPointName(Qt::DisplayRole), QVariant(QString()));
    QCOMPARE(ident.getElementName(Qt::DisplayRole), QVariant(QString()));
    QCOMPARE(ident.getDpTypeName(), QString());
    QVERIFY(!ident.isDeleted(Qt::DisplayRole).isValid());
}

void TestAlarmIdent::textsOfARemovedElementAreAskedAnew()
{
    QVERIFY(sim::addDp("pump3", "PumpType", 1) != 0);
    const AlarmIdent ident(idOf("Plant:pump3.state:_alert_hdl.."), QDateTime::fromMSecsSinceEpoch(baseMs), 0);
    // Gives the five texts in a fixed order: system, data point, element, config name, full name.
    // The lists compared below follow it.
    const auto texts = [](const AlarmIdent& of) {
        return QStringList{of.getSystemName(Qt::DisplayRole).toString(), of.getDataPointName(Qt::DisplayRole).toString(),
                           of.getElementName(Qt::DisplayRole).toString(),
                           of.getFullAlarmDpeName(Qt::DisplayRole).toString(), of.getFullName(Qt::DisplayRole).toString()};
    };
    const QStringList present{"Plant", "pump3", ".state", "Plant:pump3.state:_alert_hdl..", "Plant:pump3.state"};
    QCOMPARE(texts(ident), present);
    // Asked again, and by a copy made after the texts were asked.
    const AlarmIdent copy = ident;
    QCOMPARE(texts(ident), present);
    QCOMPARE(texts(copy), present);

    // Once the element is gone, the identity answers what the platform answers for it:
    // no texts of the element, the full name it had, the name of its system.
    QVERIFY(sim::removeDp("Plant:pump3"));
    const QStringList removed{"Plant", "", "", "", "Plant:pump3.state"};
    QCOMPARE(texts(ident), removed);
    QCOMPARE(texts(copy), removed);
    // Two spaces, because the empty config name stands between them.
    QVERIFY(ident.toString().endsWith(":  [ID]"));
}

void TestAlarmIdent::copiesShareTheTextsOneOfThemAsked()
{
    QVERIFY(sim::addDp("pump4", "PumpType", 1) != 0);
    const DpIdentifier alert = idOf("Plant:pump4.level:_alert_hdl..");
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    const AlarmIdent ident(alert, time, 0);
    // Copied before any text was asked, so a text that the original gets later has to reach copies
    // that already exist.
    const AlarmIdent copy = ident;
    const QString asked = QStringLiteral("Plant:pump4.level:_alert_hdl..");
    QCOMPARE(ident.getFullAlarmDpeName(Qt::DisplayRole), QVariant(asked));

    // The platform would name the element otherwise now: the copy answers with the text
    // the identity asked for before, an identity of its own asks anew.
    const auto restore = qScopeGuard([]() {
        // The guard also runs when a failed check leaves the function early; otherwise later tests
        // would find system 1 under the name "Works". The old name is restored first because the
        // removal addresses the data point by it.
        sim::addSystem(1, "Plant", true);
        sim::removeDp("Plant:pump4");
    });
    // Adding system 1 once more gives it a new name, while the identifier of the element stays as
    // it is.
    QVERIFY(sim::addSystem(1, "Works", true));
    QCOMPARE(copy.getFullAlarmDpeName(Qt::DisplayRole), QVariant(asked));
    QCOMPARE(AlarmIdent(alert, time, 0).getFullAlarmDpeName(Qt::DisplayRole),
             QVariant("Works:pump4.level:_alert_hdl.."));
}

void TestAlarmIdent::valuesDerivedFromTheTextsFollowThem()
{
    static MsgLoggingProducer producer;
    QVERIFY(sim::addDp("pump5", "PumpType", 1) != 0);
    const AlarmIdent ident(idOf("Plant:pump5.level:_alert_hdl.."), QDateTime::fromMSecsSinceEpoch(baseMs), 0);
    AlarmInstance alarm(&producer, ident, Constants::Online);
    // The partner has the same identifier and a time one second later, so removing the data point
    // takes the texts from both halves at once.
    alarm.setPartnerIdent(AlarmIdent::create(ident, QDateTime::fromMSecsSinceEpoch(baseMs + 1000), 0));
    class Derived : public AlarmInstance::DerivedValue
    {
    };
    alarm.setDerivedValue(QSharedPointer<const Derived>::create());
    const QList<QPair<int, QString>> values{{Constants::This, PropertyId::DataPointName},
                                            {Constants::Partner, PropertyId::DataPointName},
                                            {Constants::This, PropertyId::ElementName},
                                            {Constants::This, PropertyId::FullAlarmDpe},
                                            {Constants::This, PropertyId::DpElement},
                                            {Constants::This, PropertyId::SystemName}};
    // Each kept sort value against the value a cell shows.
    const auto sortedAsShown = [&alarm, &values]() {
        QStringList differing;
        for (const QPair<int, QString>& value : values) {
            SortValue scratch;
            // The scratch object is declared next to the reference, so what is passed in lives as
            // long as the reference is used.
            const SortValue& kept = alarm.getSortValue(value.first, value.second, Qt::DisplayRole, false, scratch);
            const SortValue shown(alarm.getProperty(value.first, value.second, Qt::DisplayRole, false));
            // SortValue is compared through isLessThan() only, so a difference means that one of
            // the two is less than the other.
            if (kept.isLessThan(shown) || shown.isLessThan(kept))
                differing << value.second;
        }
        return differing;
    };
    // The first run also makes the alarm take its sort values while the element still exists;
    // without it there would be nothing old to go stale after the removal.
    QCOMPARE(sortedAsShown(), QStringList());
    QCOMPARE(alarm.getProperty(PropertyId::DataPointName, Qt::DisplayRole, false), QVariant("pump5"));

    // Once the element is gone, the kept values follow the texts asked anew, and the
    // value derived by another class goes as soon as the identity asked them.
    QVERIFY(sim::removeDp("Plant:pump5"));
    QCOMPARE(sortedAsShown(), QStringList());
    QCOMPARE(alarm.getProperty(PropertyId::DataPointName, Qt::DisplayRole, false), QVariant(QString()));
    QCOMPARE(alarm.getProperty(Constants::Partner, PropertyId::DataPointName, Qt::DisplayRole, false),
             QVariant(QString()));
    // No property of the alarm was set in between: the change of the identity's texts alone has to
    // drop the derived value.
    QVERIFY(!alarm.getDerivedValue());
    // Taken again, they hold.
    QCOMPARE(sortedAsShown(), QStringList());
}

void TestAlarmIdent::typeName()
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    // Identifier without type number: filled in from the platform once.
    DpIdentifier withoutType = m_levelAlert;
    withoutType.setDpType(0);
    const AlarmIdent ident(withoutType, time, 0);
    // The identity goes into a map before its type number is known. getDpTypeName() completes the
    // identifier although the identity is const, and if the type number counted in the order, the
    // key could no longer be found.
    AlarmMap map;
    map.insert(ident, QSharedPointer<AlarmInstance>());
    const AlarmIdent before = ident;
    QCOMPARE(ident.getDpTypeName(), QString("PumpType"));
    QCOMPARE(ident.getDpIdentifier().getDpType(), m_levelAlert.getDpType());
    // Filling in the type number leaves the identity where it was.
    QVERIFY(ident == before);
    QVERIFY(!(ident < before) && !(before < ident));
    QVERIFY(map.contains(ident));

    // Only a type number.
    DpIdentifier typeOnly;
    // Without a data point, the type number alone is enough to find the type name.
    typeOnly.setDpType(m_levelAlert.getDpType());
    QCOMPARE(AlarmIdent(typeOnly, time, 0).getDpTypeName(), QString("PumpType"));
    QCOMPARE(AlarmIdent().getDpTypeName(), QString());
}

// Item views ask for many roles and use their defaults where they get an invalid QVariant. Both
// kinds of identity must therefore answer nothing for roles other than display and edit.
void TestAlarmIdent::otherRolesAreInvalid()
{
    const AlarmIdent ident(m_levelAlert, QDateTime::fromMSecsSinceEpoch(baseMs), 1);
    AlarmIdent named(QDateTime::fromMSecsSinceEpoch(baseMs), 1, 0);
    named.setNames("Sys:dp.el", "T");
    for (const AlarmIdent& id : {ident, named}) {
        QVERIFY(!id.getTime(Qt::DecorationRole).isValid());
        QVERIFY(!id.getIndex(Qt::DecorationRole).isValid());
        QVERIFY(!id.isDeleted(Qt::DecorationRole).isValid());
        QVERIFY(!id.getSystemName(Qt::DecorationRole).isValid());
        QVERIFY(!id.getDataPointName(Qt::DecorationRole).isValid());
        QVERIFY(!id.getElementName(Qt::DecorationRole).isValid());
        QVERIFY(!id.getFullAlarmDpeName(Qt::DecorationRole).isValid());
        QVERIFY(!id.getFullName(Qt::ToolTipRole).isValid());
    }
}

// The element runs from the dot to the next colon: in "Sys:dp.el:_alert_hdl.." from 6 up to 9,
// which is ".el". If no colon follows the dot, the result is empty, so a plain element name gives
// nothing.
void TestAlarmIdent::extractDpeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("element");
    QTest::newRow("config name") << "Sys:dp.el:_alert_hdl.." << ".el";
    QTest::newRow("nested element") << "Sys:dp.a.b:_online.._value" << ".a.b";
    QTest::newRow("no colon after the dot") << "Sys:dp.el" << "";
    QTest::newRow("no element part") << "Sys:dp:_alert_hdl.." << "";
    QTest::newRow("no colon") << "dp.el" << "";
}

void TestAlarmIdent::extractDpeName()
{
    QFETCH(QString, name);
    QFETCH(QString, element);
    QCOMPARE(AlarmIdent().extractDpeName(name), element);
}

void TestAlarmIdent::partnerIdentityNeedsNoModel()
{
    MsgLoggingProducer root;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(baseMs);
    AlarmInstance alarm(&root, AlarmIdent(m_levelAlert, time, 0), Constants::Online);
    alarm.setPartnerIdent(AlarmIdent::create(alarm.getIdent(), time.addSecs(5), 1));
    QCOMPARE(alarm.getProperty(Constants::Partner, PropertyId::SystemName, Qt::DisplayRole, false), QVariant("Plant"));
    QCOMPARE(alarm.getProperty(Constants::Partner, PropertyId::Index, Qt::DisplayRole, false), QVariant(1));
    // No direction is set, so the alarm counts as the went half and Came leads to the partner,
    // whose element is the same.
    QCOMPARE(alarm.getProperty(Constants::Came, PropertyId::DpElement, Qt::DisplayRole, false),
             QVariant("Plant:pump1.level"));
    QVERIFY(storedMessages(root).isEmpty());
    // Without a partner the getters run on the empty identity.
    AlarmInstance single(&root, AlarmIdent(m_levelAlert, time, 0), Constants::Online);
    QCOMPARE(single.getProperty(Constants::Partner, PropertyId::SystemName, Qt::DisplayRole, false), QVariant(QString()));
    QVERIFY(!single.getProperty(Constants::Partner, PropertyId::NonExistent, Qt::DisplayRole, false).isValid());
    // The empty identity answers like one that is not deleted: nothing to display and false for
    // editing.
    QCOMPARE(single.getProperty(Constants::Partner, PropertyId::NonExistent, Qt::EditRole, false), QVariant(false));
}

QTEST_GUILESS_MAIN(TestAlarmIdent)
#include "tst_alarmident.moc"
