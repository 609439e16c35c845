#include "ModelCheck.h"
#include "ScreenFixture.h"

#include "AlertPlayer.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {
// Three pending alerts whose colour names the colour database resolves, does not know,
// or knows as an alias of a colour that does not exist; a statistics set with a tile
// for the first alarm and one for the other two, coloured by their worst alarm.
const char* const Project = R"({
    "systems": [{"number": 1, "name": "Sys1", "own": true}],
    "types": {"Cfg": {"ConfigJSON": "string"}, "Plant": {"a": "bool"},
              "Set": [{"SetName": "string"}, {"ConfigDp": "string"}, {"SetJSON": "string"}],
              "Filter": [{"FilterName": "string"}, {"FilterJSON": "string"}]},
    "dps": [{"name": "ColourCfg", "type": "Cfg", "values": {"ConfigJSON": {
                "Version": 1,
                "ProxyModelConfiguration": {
                    "AlarmModelConfiguration": {"AlarmSourceConfiguration": {"autoConnectIncludes": ["*"]}},
                    "columns": [{"id": "Priority", "title": "Prio", "backColor": {"id": "AlertColor"},
                                 "foreColor": {"id": "AlertForeColor"}},
                                {"id": "Text", "title": "Text"}]}}}},
            {"name": "TileSet", "type": "Set", "values": {"SetName": "Tiles", "ConfigDp": "ColourCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total}",
                                                   "itemBackColorSource": "totalBg",
                                                   "filters": [{"filterDp": "HighFilter", "row": 0, "column": 0},
                                                               {"filterDp": "LowFilter", "row": 0, "column": 1}]}}}},
            {"name": "TextTileSet", "type": "Set", "values": {"SetName": "Text tiles", "ConfigDp": "ColourCfg",
                "SetJSON": {"Version": 1, "grid": {"itemTextFormat": "%{name}: %{total} %{totalBg}",
                                                   "filters": [{"filterDp": "HighFilter", "row": 0, "column": 0}]}}}},
            {"name": "HighFilter", "type": "Filter", "values": {"FilterName": "high", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": ">80"}}]}]}}},
            {"name": "LowFilter", "type": "Filter", "values": {"FilterName": "low", "FilterJSON": {
                "Version": 1, "matchCase": false, "filterRulesSets": [{"include": true, "filters": [
                    {"filter": {"valueId": "Priority", "numbers": "<80"}}]}]}}},
            {"name": "p1", "type": "Plant"}, {"name": "p2", "type": "Plant"}, {"name": "p3", "type": "Plant"}],
    "alerts": [
        {"dpe": "p1.a", "came": -50, "attributes": {"_text": "unknown", "_prior": 90,
            "_alert_color": "NoSuchColour", "_alert_fore_color": "NoSuchColour"}},
        {"dpe": "p2.a", "came": -40, "attributes": {"_text": "known", "_prior": 50,
            "_alert_color": "Known", "_alert_fore_color": "KnownText"}},
        {"dpe": "p3.a", "came": -30, "attributes": {"_text": "dangling", "_prior": 30,
            "_alert_color": "Dangling", "_alert_fore_color": "{1,2,3}"}}]
})";

const char* const ColorDatabase = "\"Known\" N {0,128,0}\n"
                                  "\"KnownText\" N {250,250,250}\n"
                                  "\"Dangling\" \"Missing\"\n";

// A long pause in a colour nobody defined, and the tile that writes the colour of its
// worst alarm into its text.
const char* const UnresolvedSettings = R"({"Version": 1, "showFilterView": "top", "filterSetDps": ["TextTileSet"],
                                          "pauseModeConfiguration": {"color": "NoSuchPause", "duration": 3600}})";
const char* const PauseReport = "Invalid color name 'NoSuchPause' for pause mode overlay color";
const char* const PlaceHolderReport = "invalid color NoSuchColour for placeHolder %{totalBg}";
} // namespace

// Colour names that the colour engine cannot resolve leave the palette's colours in
// place, in the alarm table and in the statistics tiles, so an alarm stays readable;
// each is reported once per screen and configuration, however often it is used.
class ScreenColoursTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cellColours_data();
    void cellColours();
    void statisticsTiles();
    void unresolvedColoursReportedOnce();

private:
    // The reports of the screen's log that contain the text.
    static int reports(const ScreenFixture& screen, const char* text);
    // The number of alarms the tile of the text set counts; -1 without the tile.
    static int textTileCount(const ScreenFixture& screen);
    // An alarm of the high tile comes, in the colour nobody defined; the tile counts it.
    void addHighAlarm(int count);

    // The tile of the filter, once it counts the alarms given.
    QLabel* tile(const QString& filterDp, const QString& text) const;

    std::unique_ptr<ScreenFixture> m_screen;
};

void ScreenColoursTest::initTestCase()
{
    QVERIFY(ScreenFixture::writeColorDatabase(ColorDatabase));
    QString error;
    QVERIFY2(ScreenFixture::setUpProject(Project, error), qPrintable(error));
    m_screen = std::make_unique<ScreenFixture>();
    QVERIFY2(m_screen->place(error), qPrintable(error));
    QVERIFY(m_screen->showAlarms(QStringLiteral("ColourCfg"), 3));
}

void ScreenColoursTest::cleanupTestCase()
{
    m_screen.reset();
}

void ScreenColoursTest::cellColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("background");
    QTest::addColumn<QVariant>("foreground");
    QTest::newRow("unknown colour name") << "unknown" << QVariant() << QVariant();
    QTest::newRow("database colours") << "known" << QVariant(QBrush(QColor(0, 128, 0)))
                                      << QVariant(QColor(250, 250, 250));
    QTest::newRow("alias of a missing colour, colour definition")
        << "dangling" << QVariant() << QVariant(QColor(1, 2, 3));
}

void ScreenColoursTest::cellColours()
{
    QFETCH(QString, text);
    QFETCH(QVariant, background);
    QFETCH(QVariant, foreground);
    QAbstractItemModel* model = m_screen->model();
    QAbstractItemModelTester tester(model, ModelCheck::reporting());
    int row = 0;
    while (row < model->rowCount() && model->data(model->index(row, 1)).toString() != text)
        ++row;
    QVERIFY(row < model->rowCount());
    const QModelIndex cell = model->index(row, 0);
    QCOMPARE(model->data(cell, Qt::BackgroundRole), background);
    QCOMPARE(model->data(cell, Qt::ForegroundRole), foreground);
}

QLabel* ScreenColoursTest::tile(const QString& filterDp, const QString& text) const
{
    for (QLabel* label : m_screen->widget()->findChildren<QLabel*>()) {
        if (label->property("filterDpName") == filterDp && label->text() == text)
            return label;
    }
    return nullptr;
}

void ScreenColoursTest::statisticsTiles()
{
    QVERIFY(m_screen->setProperty("showFilterView", QStringLiteral("Top")));
    QVERIFY(m_screen->setProperty("filterSetDps", QStringList{QStringLiteral("TileSet")}));
    QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("HighFilter"), QStringLiteral("high: 1")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(tile(QStringLiteral("LowFilter"), QStringLiteral("low: 2")), 30000);
    // The worst alarm of the first tile has a colour nobody defined: the tile keeps the
    // palette's background, the second shows its worst alarm's colour.
    QLabel* unknown = tile(QStringLiteral("HighFilter"), QStringLiteral("high: 1"));
    QVERIFY(!unknown->autoFillBackground());
    QVERIFY(unknown->palette().color(unknown->backgroundRole()) != QColor(Qt::black));
    QLabel* known = tile(QStringLiteral("LowFilter"), QStringLiteral("low: 2"));
    QVERIFY(known->autoFillBackground());
    QCOMPARE(known->palette().color(known->backgroundRole()), QColor(0, 128, 0));
}

int ScreenColoursTest::reports(const ScreenFixture& screen, const char* text)
{
    return screen.logTexts(MsgLoggerEnums::Warning).filter(QString::fromLatin1(text)).size();
}

int ScreenColoursTest::textTileCount(const ScreenFixture& screen)
{
    for (QLabel* label : screen.widget()->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (label->property("filterDpName") == QLatin1String("HighFilter") && text.startsWith(QLatin1String("high: ")))
            return text.mid(6).section(QLatin1Char(' '), 0, 0).toInt();
    }
    return -1;
}

void ScreenColoursTest::addHighAlarm(int count)
{
    int index = 0;
    QString error;
    QVERIFY2(AlertPlayer::came(QStringLiteral("p1.a"),
                               {{QStringLiteral("_text"), QStringLiteral("more")}, {QStringLiteral("_prior"), 95},
                                {QStringLiteral("_alert_color"), QStringLiteral("NoSuchColour")}},
                               QDateTime::currentDateTime(), index, error),
             qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(textTileCount(*m_screen), count, 30000);
}

void ScreenColoursTest::unresolvedColoursReportedOnce()
{
    QString error;
    m_screen->clearLog();
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(UnresolvedSettings)}, error),
             QVariant(QString()));
    QTRY_COMPARE_WITH_TIMEOUT(textTileCount(*m_screen), 1, 30000);

    // The pause button blinks in the pause colour every half second; the tile's text
    // is rendered again with every alarm of its filter.
    QTest::mouseClick(m_screen->child<QAbstractButton>("pauseButton"), Qt::LeftButton);
    const auto remaining = [this] {
        return m_screen->child<QLabel>("lblRunningState")->text().section(QLatin1Char(' '), -1).toInt();
    };
    const int start = remaining();
    QVERIFY(start > 3500);
    for (int alarm = 1; alarm <= 3; ++alarm)
        addHighAlarm(1 + alarm);
    // At least six blinks.
    QTRY_VERIFY_WITH_TIMEOUT(remaining() <= start - 3, 30000);
    QCOMPARE(reports(*m_screen, PauseReport), 1);
    QCOMPARE(reports(*m_screen, PlaceHolderReport), 1);

    // The configuration applied again: each is reported once more.
    QCOMPARE(m_screen->call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(UnresolvedSettings)}, error),
             QVariant(QString()));
    addHighAlarm(5);
    QCOMPARE(reports(*m_screen, PlaceHolderReport), 2);
    const int again = remaining();
    QTRY_VERIFY_WITH_TIMEOUT(remaining() <= again - 2, 30000);
    QCOMPARE(reports(*m_screen, PauseReport), 2);
    QTest::mouseClick(m_screen->child<QAbstractButton>("resumeButton"), Qt::LeftButton);

    // Another screen reports in its own log.
    ScreenFixture second;
    QVERIFY2(second.place(error), qPrintable(error));
    QVERIFY(second.showAlarms(QStringLiteral("ColourCfg"), 7));
    QCOMPARE(second.call(QStringLiteral("applyUserSettings"), {QString::fromLatin1(UnresolvedSettings)}, error),
             QVariant(QString()));
    QTRY_COMPARE_WITH_TIMEOUT(reports(second, PlaceHolderReport), 1, 30000);
    QCOMPARE(reports(second, PauseReport), 1);
    QCOMPARE(reports(*m_screen, PlaceHolderReport), 2);
}

QTEST_MAIN(ScreenColoursTest)
#include "tst_screencolours.moc"
