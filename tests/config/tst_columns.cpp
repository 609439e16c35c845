/*
 * Checks how column, sorting and pause-mode settings are read from JSON, written back, compared
 * and reset. Most checks are table driven: a _data slot fills rows with a JSON text, the expected
 * result, error text and field values, and the slot of the same name parses the text and compares.
 * For the types that can write themselves, a successful parse is followed by toJson() and a second
 * parse into a fresh object, which must agree with the first. The objects take m_producer as their
 * logging parent, except in the test that inspects the log and brings its own owner.
 */
#include <QtTest>

#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "AlarmsModelColumn.h"
#include "ConfigTestHelpers.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingOwner.h"
#include "MsgLoggingProducer.h"
#include "PauseModeConfiguration.h"
#include "PropertyId.h"
#include "SortingColumn.h"

using configtest::json;
using configtest::rootPath;

// Test tables keep their values in QVariant, so an enum used as a table column has to be a
// declared metatype before addColumn and QFETCH are instantiated with it.
Q_DECLARE_METATYPE(Constants::ValueSource)
Q_DECLARE_METATYPE(Constants::ColumnVisibility)

class TestColumns : public QObject
{
    Q_OBJECT

private slots:
    void modelColumnDefaults();
    void modelColumnParse_data();
    void modelColumnParse();
    void modelColumnStylingSources();
    void modelColumnConfigure();
    void modelColumnConfigureLogs_data();
    void modelColumnConfigureLogs();
    void modelColumnApplyUserSettings_data();
    void modelColumnApplyUserSettings();
    void modelColumnCopyAndEquality();
    void modelColumnReset();

    void viewColumn_data();
    void viewColumn();
    void sortingColumn_data();
    void sortingColumn();
    void sortingColumnKeepsBinding();
    void pauseMode_data();
    void pauseMode();
    void pauseModeEnabledFlag();

private:
    // Qt Test runs all slots on one object, so this producer outlives the columns and
    // configurations made inside a slot.
    MsgLoggingProducer m_producer;
};

// Gives only the id and the title, so the remaining checks pin what a column holds when nothing
// else has been set.
void TestColumns::modelColumnDefaults()
{
    AlarmsModelColumn column(&m_producer, false);
    QVERIFY(column.parse(rootPath("ProxyModelConfiguration.columns"),
                         json(R"({"id": "Priority", "title": "Prio"})")));
    QVERIFY(column.isValid());
    QCOMPARE(column.m_id, QString("Priority"));
    QCOMPARE(column.m_title, QString("Prio"));
    QCOMPARE(column.m_source, Constants::This);
    QVERIFY(column.m_hideable);
    QVERIFY(column.m_backColor.isNull());
    QVERIFY(column.m_foreColor.isNull());
    QVERIFY(column.m_fontStyle.isNull());
    QCOMPARE(column.m_width, 50);
    QCOMPARE(column.m_visibility, Constants::VisibleNever);
    // This flag follows the constructor's second argument; modelColumnReset passes true and
    // expects it set.
    QVERIFY(!column.m_nested);
    QVERIFY(!column.m_old);
    for (Constants::SourceMode mode : { Constants::None, Constants::Online, Constants::ArchiveOracle,
                                        Constants::ArchiveValarch })
    {
        // No configure() has run, and a column without recorded availability has to count as
        // available in each mode.
        QVERIFY(column.isAvailableForMode(mode));
    }
}

// The expected fields of a failing row show what had been stored when the parse stopped.
// QJsonObject keeps its keys sorted, so that depends on the alphabetical order of the keys and not
// on their order in the text.
void TestColumns::modelColumnParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<Constants::ValueSource>("source");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("hideable");

    const QString place = "<root>.ProxyModelConfiguration.columns";
    QTest::newRow("partner") << R"({"id": "Text", "source": "partner", "hideable": false, "title": "Ä"})" << true
                             << QString() << Constants::Partner << "Text" << "Ä" << false;
    QTest::newRow("came") << R"({"source": "came"})" << true << QString() << Constants::Came << "" << "" << true;
    QTest::newRow("went") << R"({"source": "went"})" << true << QString() << Constants::Went << "" << "" << true;
    QTest::newRow("this") << R"({"source": "this"})" << true << QString() << Constants::This << "" << "" << true;
    // The id sorts before the source and is already stored as "Text" when "Partner" is refused;
    // the title sorts after it and stays empty. Source names are case-sensitive.
    QTest::newRow("source in other case")
        << R"({"id": "Text", "source": "Partner", "title": "never read"})" << false
        << "unexpected source name 'Partner'" << Constants::This << "Text" << "" << true;
    QTest::newRow("source not a string") << R"({"source": 1})" << false
                                         << "the value of " + place + ".source is not string" << Constants::This
                                         << "" << "" << true;
    // Here the first key in sorted order fails, so the id is not reached and hideable keeps its
    // default of true.
    QTest::newRow("hideable as number") << R"({"hideable": 1, "id": "never read"})" << false
                                        << "The value of " + place + ".hideable is not a boolean."
                                        << Constants::This << "" << "" << true;
    QTest::newRow("id not a string") << R"({"id": ["x"]})" << false << "the value of " + place + ".id is not string"
                                     << Constants::This << "" << "" << true;
    QTest::newRow("title not a string") << R"({"title": 3})" << false
                                        << "the value of " + place + ".title is not string" << Constants::This << ""
                                        << "" << true;
    // The id sorts before width and is therefore kept. A model column accepts no width from JSON;
    // it receives one through applyUserSettings().
    QTest::newRow("unknown key") << R"({"id": "Text", "width": 3})" << false
                                 << "Unexpected key width in " + place + ". No parser found for such value."
                                 << Constants::This << "Text" << "" << true;
    QTest::newRow("not an object") << "[]" << false << "the value of " + place + " is not object"
                                   << Constants::This << "" << "" << true;
}

void TestColumns::modelColumnParse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(Constants::ValueSource, source);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(bool, hideable);

    AlarmsModelColumn column(&m_producer, false);
    QCOMPARE(column.parse(rootPath("ProxyModelConfiguration.columns"), json(text)), ok);
    QCOMPARE(column.isValid(), ok);
    // Compared for successful rows as well, where the error text has to be empty.
    QCOMPARE(column.getErrorText(), error);
    QCOMPARE(column.m_source, source);
    QCOMPARE(column.m_id, id);
    QCOMPARE(column.m_title, title);
    QCOMPARE(column.m_hideable, hideable);
}

// Styling sources are model columns themselves, so they can carry styling sources of their own:
// the back colour here has a fore colour.
void TestColumns::modelColumnStylingSources()
{
    const QStringList path = rootPath("ProxyModelConfiguration.columns");
    AlarmsModelColumn column(&m_producer, false);
    QVERIFY(column.parse(path, json(R"({
        "id": "Text",
        "backColor": {"id": "AlertColor", "source": "came", "foreColor": {"id": "AddValue1"}},
        "foreColor": {"id": "AlertForeColor"},
        "fontStyle": {"id": "AlertFontStyle", "source": "partner"}
    })")));
    QVERIFY(column.m_backColor);
    QVERIFY(column.m_backColor->m_nested);
    QCOMPARE(column.m_backColor->m_id, QString("AlertColor"));
    QCOMPARE(column.m_backColor->m_source, Constants::Came);
    QVERIFY(column.m_backColor->m_foreColor);
    QCOMPARE(column.m_backColor->m_foreColor->m_id, QString("AddValue1"));
    QCOMPARE(column.m_foreColor->m_id, QString("AlertForeColor"));
    QCOMPARE(column.m_fontStyle->m_id, QString("AlertFontStyle"));
    QCOMPARE(column.m_fontStyle->m_source, Constants::Partner);

    // A failing styling source fails the column, carries its text up and stays null.
    QVERIFY(!column.parse(path, json(R"({"backColor": {"idx": "AlertColor"}})")));
    // The path grows by the key being parsed, so the message names the inner object,
    // columns.backColor, and not just the column.
    QCOMPARE(column.getErrorText(),
             QString("Unexpected key idx in <root>.ProxyModelConfiguration.columns.backColor. "
                     "No parser found for such value."));
    // The parse before this one had set a back colour on the same object, so null also shows that
    // a new parse drops the earlier content.
    QVERIFY(column.m_backColor.isNull());

    QVERIFY(!column.parse(path, json(R"({"fontStyle": {"hideable": "no"}})")));
    QCOMPARE(column.getErrorText(),
             QString("The value of <root>.ProxyModelConfiguration.columns.fontStyle.hideable is not a boolean."));
    QVERIFY(column.m_fontStyle.isNull());

    QVERIFY(!column.parse(path, json(R"({"foreColor": "red"})")));
    QCOMPARE(column.getErrorText(), QString("the value of <root>.ProxyModelConfiguration.columns.foreColor is not object"));
    QVERIFY(column.m_foreColor.isNull());
}

// Availability per source mode comes from the AlarmProp that has the column's id; AckType and
// Panel are used because they are missing in different archives.
void TestColumns::modelColumnConfigure()
{
    const QStringList path = rootPath("ProxyModelConfiguration.columns");
    AlarmsModelColumn ackType(&m_producer, false);
    QVERIFY(ackType.parse(path, json(R"({"id": "AckType"})")));
    // Neither a null property nor one with another id may change the availability. Otherwise the
    // checks after the loop could not show that the matching property made the difference.
    ackType.configure(nullptr);
    const AlarmProp wrong(PropertyId::Panel, false);
    ackType.configure(&wrong);
    QVERIFY(ackType.isAvailableForMode(Constants::ArchiveOracle));

    for (const AlarmProp& prop : AlarmProp::getAll())
    {
        if (prop.m_id == PropertyId::AckType)
        {
            ackType.configure(&prop);
        }
    }
    QVERIFY(!ackType.isAvailableForMode(Constants::ArchiveOracle));
    QVERIFY(ackType.isAvailableForMode(Constants::ArchiveValarch));
    QVERIFY(ackType.isAvailableForMode(Constants::Online));

    AlarmsModelColumn panel(&m_producer, false);
    QVERIFY(panel.parse(path, json(R"({"id": "Panel"})")));
    for (const AlarmProp& prop : AlarmProp::getAll())
    {
        if (prop.m_id == PropertyId::Panel)
        {
            panel.configure(&prop);
        }
    }
    // This is the reverse of AckType: the Oracle archive offers the property and the value archive
    // does not. One flag shared by both archives would fail one of the two halves.
    QVERIFY(panel.isAvailableForMode(Constants::ArchiveOracle));
    QVERIFY(!panel.isAvailableForMode(Constants::ArchiveValarch));
    QVERIFY(panel.isAvailableForMode(Constants::Online));
}

void TestColumns::modelColumnConfigureLogs_data()
{
    QTest::addColumn<MsgLoggerEnums::LogFunctionDetails>("style");
    QTest::addColumn<bool>("withProp");
    QTest::addColumn<QString>("message");

    // The first id is that of the property passed in, the second that of the column it was meant
    // for.
    const QString wrong = "Wrong AlarmProp to configure AlarmsModelColumn: Panel != AckType";
    const QString null = "NULL AlarmProp to configure AlarmsModelColumn";
    QTest::newRow("null, no name") << MsgLoggerEnums::NoFuncName << false << null;
    QTest::newRow("null, short name") << MsgLoggerEnums::ShortFuncName << false << "configure: " + null;
    QTest::newRow("wrong, short name") << MsgLoggerEnums::ShortFuncName << true << "configure: " + wrong;
    // The long form contains the return type and the parameter list, so a changed signature of
    // configure() also changes this expected text.
    QTest::newRow("wrong, full name") << MsgLoggerEnums::LongFuncName << true
                                      << "void AlarmsModelColumn::configure(const AlarmProp*): " + wrong;
}

void TestColumns::modelColumnConfigureLogs()
{
    QFETCH(MsgLoggerEnums::LogFunctionDetails, style);
    QFETCH(bool, withProp);
    QFETCH(QString, message);

    // A separate owner gives each row an empty buffer and its own function-name style, without
    // touching the shared producer.
    MsgLoggingOwner owner;
    owner.setLogFunc(style);
    // This threshold does not keep messages out of the buffer, from which the text is read below.
    owner.setLogThreshold(MsgLoggerEnums::Disabled);
    AlarmsModelColumn column(&owner, false);
    QVERIFY(column.parse(QStringList(), json(R"({"id": "AckType"})")));
    const AlarmProp wrong(PropertyId::Panel, false);
    column.configure(withProp ? &wrong : nullptr);

    QString text;
    QVERIFY(owner.getLogBuffer()->getLastOfSeverity(MsgLoggerEnums::Critical, QDateTime(), text).isValid());
    QCOMPARE(text, message);
    // A refused property must not leave even a partial entry, because an entry could make a mode
    // count as unavailable.
    QVERIFY(column.m_availability.isEmpty());
}

void TestColumns::modelColumnApplyUserSettings_data()
{
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<Constants::ColumnVisibility>("user");
    QTest::addColumn<Constants::ColumnVisibility>("result");

    // Sum is not available in this mode, so only the online part of the user's choice remains:
    // always becomes online, online stays, and history and oldmeta become never.
    const Constants::SourceMode oracle = Constants::ArchiveOracle;
    QTest::newRow("missing: always") << oracle << Constants::VisibleAlways << Constants::VisibleOnline;
    QTest::newRow("missing: history") << oracle << Constants::VisibleHistory << Constants::VisibleNever;
    QTest::newRow("missing: oldmeta") << oracle << Constants::VisibleOldMeta << Constants::VisibleNever;
    QTest::newRow("missing: online") << oracle << Constants::VisibleOnline << Constants::VisibleOnline;
    QTest::newRow("missing: never") << oracle << Constants::VisibleNever << Constants::VisibleNever;
    // Where the property is available, the user's choice passes through unchanged.
    QTest::newRow("online: always") << Constants::Online << Constants::VisibleAlways << Constants::VisibleAlways;
    QTest::newRow("online: history") << Constants::Online << Constants::VisibleHistory << Constants::VisibleHistory;
    QTest::newRow("online: oldmeta") << Constants::Online << Constants::VisibleOldMeta << Constants::VisibleOldMeta;
    QTest::newRow("value archive: always")
        << Constants::ArchiveValarch << Constants::VisibleAlways << Constants::VisibleAlways;
}

void TestColumns::modelColumnApplyUserSettings()
{
    QFETCH(Constants::SourceMode, mode);
    QFETCH(Constants::ColumnVisibility, user);
    QFETCH(Constants::ColumnVisibility, result);

    AlarmsModelColumn column(&m_producer, false);
    QVERIFY(column.parse(QStringList(), json(R"({"id": "Sum"})")));
    // The column has to be configured before the settings are applied. Without recorded
    // availability the Oracle mode would count as available, and the "missing" rows would get the
    // user's choice back unreduced.
    for (const AlarmProp& prop : AlarmProp::getAll())
    {
        if (prop.m_id == PropertyId::Sum)
        {
            column.configure(&prop);
        }
    }
    column.applyUserSettings(QSharedPointer<AlarmViewColumn>::create(&m_producer, "Sum", 0, user), mode);
    // The user's width of 0 replaces the default of 50, so zero is taken as a real width and not
    // as an absent one.
    QCOMPARE(column.m_width, 0);
    QCOMPARE(column.m_visibility, result);
}

void TestColumns::modelColumnCopyAndEquality()
{
    const QStringList path = rootPath("ProxyModelConfiguration.columns");
    const QString text = R"({"id": "Text", "title": "T",
                             "backColor": {"id": "AlertColor", "backColor": {"id": "AddValue2"}}})";
    AlarmsModelColumn column(&m_producer, false);
    QVERIFY(column.parse(path, json(text)));

    const AlarmsModelColumn old(column, true);
    QVERIFY(old.m_old);
    // The two differ in m_old, which equality has to ignore so that a copy marked old still
    // matches its source.
    QVERIFY(old == column);
    // The copy shares its styling sources by pointer instead of duplicating them, so a change made
    // to one through either column is seen by both.
    QCOMPARE(old.m_backColor.data(), column.m_backColor.data());
    // The source is printed as the number of its enum value, here that of Constants::This, so
    // renumbering the enum would change this text.
    QCOMPARE(old.toString(), QString("ID Text, old: 1, source 0, title T"));
    QCOMPARE(column.toString(), QString("ID Text, old: 0, source 0, title T"));

    // The font style, availability and old flag are not compared.
    AlarmsModelColumn other(&m_producer, false);
    QVERIFY(other.parse(path, json(R"({"id": "Text", "title": "T", "fontStyle": {"id": "X"},
                                       "backColor": {"id": "AlertColor", "backColor": {"id": "AddValue2"}}})")));
    other.m_availability.insert(Constants::ArchiveOracle, false);
    QVERIFY(other == column);

    // Equality goes down the chain of styling sources.
    QVERIFY(other.parse(path, json(R"({"id": "Text", "title": "T",
                                       "backColor": {"id": "AlertColor", "backColor": {"id": "AddValue3"}}})")));
    // The first level agrees ("AlertColor" on both sides) and only the second differs, AddValue3
    // against AddValue2. A comparison that stopped at the first level would miss it.
    QVERIFY(!(other == column));
    QVERIFY(other.parse(path, json(R"({"id": "Text", "title": "T"})")));
    // A missing back colour differs from one that is set.
    QVERIFY(!(other == column));
    // Two missing sources count as equal, which the comparison needs because the chains of two
    // equal columns both end in null.
    QVERIFY(column.colorSourcesAreEqual(QSharedPointer<AlarmsModelColumn>(), QSharedPointer<AlarmsModelColumn>()));

    // Parsing the first text again brings the id, title and colours back in line, which leaves the
    // width as the only compared difference: 80 against 50.
    other.parse(path, json(text));
    other.m_width = 80;
    QVERIFY(!(other == column));
}

void TestColumns::modelColumnReset()
{
    AlarmsModelColumn column(&m_producer, true);
    // The id sorts before the title, so "Text" is stored before the parse fails and reset() has
    // something to clear.
    QVERIFY(!column.parse(QStringList(), json(R"({"id": "Text", "title": 1})")));
    column.m_width = 120;
    column.m_visibility = Constants::VisibleAlways;
    column.m_availability.insert(Constants::ArchiveValarch, false);

    column.reset();
    // Clearing the failure does not turn the column valid.
    QVERIFY(!column.isValid());
    QVERIFY(column.m_id.isEmpty());
    QCOMPARE(column.m_width, 50);
    QCOMPARE(column.m_visibility, Constants::VisibleNever);
    // The nested flag and the availability survive a reset, because they come from the constructor
    // and configure() and not from the parsed JSON.
    QVERIFY(column.m_nested);
    QVERIFY(!column.isAvailableForMode(Constants::ArchiveValarch));
}

// The last table column is compared as a JSON value, so the order of its keys does not matter.
// Failing rows leave it null, since the test returns before anything is written.
void TestColumns::viewColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    QTest::addColumn<Constants::ColumnVisibility>("visibility");
    QTest::addColumn<QString>("written");

    const QString place = "<root>.UserSettings.visibleColumns";
    QTest::newRow("all keys") << R"({"columnTitle": "Priority", "width": 120, "visible": "online"})" << true
                              << QString() << "Priority" << 120 << Constants::VisibleOnline
                              << R"({"columnTitle": "Priority", "visible": "online", "width": 120})";
    // The booleans are accepted as short forms of "always" and "never" on reading, but writing
    // produces the words.
    QTest::newRow("visible true") << R"({"columnTitle": "Zeit ✓", "visible": true})" << true << QString()
                                  << "Zeit ✓" << 0 << Constants::VisibleAlways
                                  << R"({"columnTitle": "Zeit ✓", "visible": "always", "width": 0})";
    QTest::newRow("visible false") << R"({"visible": false})" << true << QString() << QString() << 0
                                   << Constants::VisibleNever
                                   << R"({"columnTitle": "", "visible": "never", "width": 0})";
    QTest::newRow("oldmeta") << R"({"visible": "oldmeta", "width": 7})" << true << QString() << QString() << 7
                             << Constants::VisibleOldMeta << R"({"columnTitle": "", "visible": "oldmeta", "width": 7})";
    // A width of 120.5 is neither rounded nor refused; it reads as 0, as QJsonValue::toInt() does
    // for a number that is not whole.
    QTest::newRow("fraction reads as 0") << R"({"width": 120.5})" << true << QString() << QString() << 0
                                         << Constants::VisibleAlways
                                         << R"({"columnTitle": "", "visible": "always", "width": 0})";
    // An absent visibility means always here, whereas a model column starts out as never visible.
    QTest::newRow("empty object") << "{}" << true << QString() << QString() << 0 << Constants::VisibleAlways
                                  << R"({"columnTitle": "", "visible": "always", "width": 0})";
    // The key visible sorts before width, so the parse stops before the 5 is read and the width
    // stays 0.
    QTest::newRow("visibility in other case")
        << R"({"visible": "Online", "width": 5})" << false << "unexpected visibility value Online for " + place + ".visible"
        << QString() << 0 << Constants::VisibleAlways << QString();
    QTest::newRow("visibility as number") << R"({"visible": 2})" << false
                                          << "the value of " + place + ".visible is not string" << QString() << 0
                                          << Constants::VisibleAlways << QString();
    // The value is stored before its sign is checked, so a refused column still holds -5.
    QTest::newRow("negative width") << R"({"columnTitle": "A", "width": -5})" << false
                                    << "negative width for " + place + ".width" << "A" << -5
                                    << Constants::VisibleAlways << QString();
    QTest::newRow("width as text") << R"({"width": "120"})" << false
                                   << "The value of " + place + ".width is not a number." << QString() << 0
                                   << Constants::VisibleAlways << QString();
    QTest::newRow("title not a string") << R"({"columnTitle": 1})" << false
                                        << "the value of " + place + ".columnTitle is not string" << QString() << 0
                                        << Constants::VisibleAlways << QString();
    // The key title belongs to the model column; a view column names its column with columnTitle.
    QTest::newRow("undeclared key") << R"({"title": "A"})" << false
                                    << "Unexpected key title in " + place + ", no writer/parser for such value found"
                                    << QString() << 0 << Constants::VisibleAlways << QString();
}

void TestColumns::viewColumn()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(int, width);
    QFETCH(Constants::ColumnVisibility, visibility);
    QFETCH(QString, written);

    const QStringList path = rootPath("UserSettings.visibleColumns");
    // No row expects any of these starting values, so a field that parse() failed to reset would
    // show up, in failing rows too.
    AlarmViewColumn column(&m_producer, "earlier", 33, Constants::VisibleHistory);
    QCOMPARE(column.parse(path, json(text)), ok);
    QCOMPARE(column.getErrorText(), error);
    QCOMPARE(column.m_title, title);
    QCOMPARE(column.m_width, width);
    QCOMPARE(column.m_visibility, visibility);
    if (!ok)
    {
        return;
    }

    const QJsonValue out = column.toJson(path);
    QCOMPARE(out, json(written));
    AlarmViewColumn again(&m_producer);
    QVERIFY(again.parse(path, out));
    QCOMPARE(again.m_title, column.m_title);
    QCOMPARE(again.m_width, column.m_width);
    QCOMPARE(again.m_visibility, column.m_visibility);
    // Writing the second object again shows that the written form is stable and does not drift
    // with each round.
    QCOMPARE(again.toJson(path), out);
}

void TestColumns::sortingColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("ascending");

    const QString place = "<root>.UserSettings.sortingOrder";
    QTest::newRow("descending") << R"({"columnTitle": "Zeit", "sortAscending": false})" << true << QString()
                                << "Zeit" << false;
    // An absent direction means ascending.
    QTest::newRow("empty object") << "{}" << true << QString() << QString() << true;
    // The key columnTitle sorts before sortAscending, so "A" is kept while the direction stays at
    // its default.
    QTest::newRow("direction as text") << R"({"columnTitle": "A", "sortAscending": "no"})" << false
                                       << "The value of " + place + ".sortAscending is not a boolean." << "A" << true;
    QTest::newRow("title not a string") << R"({"columnTitle": false})" << false
                                        << "the value of " + place + ".columnTitle is not string" << QString() << true;
    QTest::newRow("undeclared key") << R"({"ascending": true})" << false
                                    << "Unexpected key ascending in " + place + ", no writer/parser for such value found"
                                    << QString() << true;
}

void TestColumns::sortingColumn()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(bool, ascending);

    const QStringList path = rootPath("UserSettings.sortingOrder");
    // Starts out descending, the opposite of the default, so a row that expects true proves that
    // parse() put the default back.
    SortingColumn column(&m_producer, "earlier", false);
    QCOMPARE(column.parse(path, json(text)), ok);
    QCOMPARE(column.getErrorText(), error);
    QCOMPARE(column.m_title, title);
    QCOMPARE(column.m_ascending, ascending);
    if (!ok)
    {
        return;
    }

    const QJsonValue out = column.toJson(path);
    // QJsonObject::keys() returns sorted names, so this list has to be alphabetical. Both keys are
    // written even when the parsed text was an empty object.
    QCOMPARE(out.toObject().keys(), (QStringList { "columnTitle", "sortAscending" }));
    SortingColumn again(&m_producer);
    QVERIFY(again.parse(path, out));
    QCOMPARE(again.m_title, column.m_title);
    QCOMPARE(again.m_ascending, column.m_ascending);
    QCOMPARE(again.toJson(path), out);
}

void TestColumns::sortingColumnKeepsBinding()
{
    SortingColumn column(&m_producer, "Prio", true);
    QVERIFY(column.m_modelColumn.isNull());
    column.m_modelColumn = QSharedPointer<AlarmsModelColumn>::create(&m_producer, false);
    QVERIFY(column.parse(QStringList(), json(R"({"columnTitle": "Text"})")));
    // Parsing replaces the title and the direction but leaves the bound model column in place,
    // even though the title now names another column.
    QVERIFY(column.m_modelColumn);
    QCOMPARE(column.toJson(QStringList()), json(R"({"columnTitle": "Text", "sortAscending": true})"));
}

// A configuration can be refused in two ways: with an error text when a key or type is wrong, and
// silently when the colour is empty or the duration is not positive.
void TestColumns::pauseMode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("duration");

    const QString place = "<root>.UserSettings.pauseModeConfiguration";
    QTest::newRow("colour and duration") << R"({"color": "Hellblau_ä", "duration": 30})" << true << QString()
                                         << "Hellblau_ä" << 30;
    // Absent keys are accepted, although the same values written out explicitly are refused in the
    // rows that follow.
    QTest::newRow("empty object") << "{}" << true << QString() << QString() << 0;
    // The colour sorts first and already stops the parse, so the 30 is not read and the duration
    // stays 0.
    QTest::newRow("empty colour") << R"({"color": "", "duration": 30})" << false << QString() << "" << 0;
    QTest::newRow("zero duration") << R"({"color": "red", "duration": 0})" << false << QString() << "red" << 0;
    // As with the width of a view column, the refused number has already been stored.
    QTest::newRow("negative duration") << R"({"color": "red", "duration": -4})" << false << QString() << "red" << -4;
    QTest::newRow("duration as text") << R"({"duration": "30"})" << false
                                      << "The value of " + place + ".duration is not a number." << QString() << 0;
    QTest::newRow("colour not a string") << R"({"color": 5})" << false
                                         << "the value of " + place + ".color is not string" << QString() << 0;
    QTest::newRow("undeclared key") << R"({"colour": "red"})" << false
                                    << "Unexpected key colour in " + place + ", no writer/parser for such value found"
                                    << QString() << 0;
}

void TestColumns::pauseMode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, color);
    QFETCH(int, duration);

    const QStringList path = rootPath("UserSettings.pauseModeConfiguration");
    PauseModeConfiguration config(&m_producer, "earlier", 9);
    QCOMPARE(config.parse(path, json(text)), ok);
    QCOMPARE(config.getErrorText(), error);
    QCOMPARE(config.m_color, color);
    // QString treats null and empty as equal, so QCOMPARE alone could not tell a colour that was
    // not read from one that was read as empty.
    if (color.isNull())
    {
        QVERIFY(config.m_color.isNull());
    }
    QCOMPARE(config.m_duration, duration);
    if (!ok)
    {
        return;
    }

    const QJsonValue out = config.toJson(path);
    QCOMPARE(out.toObject().keys(), (QStringList { "color", "duration" }));
    PauseModeConfiguration again(&m_producer);
    // A written empty object carries an empty colour and duration 0: the silent "off" form.
    QCOMPARE(again.parse(path, out), !color.isEmpty());
    QCOMPARE(again.m_color, config.m_color);
    // When the empty colour stops the second parse, the duration is not read; its reset value of 0
    // still equals the one written.
    QCOMPARE(again.m_duration, config.m_duration);
    // The refusal of the "off" form leaves no text, so only the return value reveals it.
    QVERIFY(again.getErrorText().isEmpty());
}

void TestColumns::pauseModeEnabledFlag()
{
    PauseModeConfiguration config(&m_producer, "red", 10);
    // A colour and a duration do not switch the pause mode on; the flag is set separately.
    QVERIFY(!config.m_enabled);
    QCOMPARE(config.m_color, QString("red"));
    QCOMPARE(config.m_duration, 10);

    PauseModeConfiguration empty(&m_producer);
    // The constructor's default colour is empty but not null, unlike the null colour that reset()
    // leaves behind.
    QVERIFY(!empty.m_color.isNull());
    QVERIFY(empty.m_color.isEmpty());

    config.m_enabled = true;
    // This failing parse leaves an error text for reset() to clear.
    QVERIFY(!config.parse(QStringList(), json(R"({"color": 1})")));
    config.reset();
    // The flag is not among the keys that toJson() writes, so neither a failed parse nor a reset
    // may switch it off.
    QVERIFY(config.m_enabled);
    QVERIFY(config.m_color.isNull());
    QVERIFY(config.getErrorText().isEmpty());

    const PauseModeConfiguration copy(config);
    QVERIFY(copy.m_enabled);
}

// This main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestColumns)
#include "tst_columns.moc"
