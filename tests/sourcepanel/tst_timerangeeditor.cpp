#include "../core/LogCapture.h"
#include "PanelTestSupport.h"
#include "TimeRangeEditor.h"
#include "TimeRangePrivate.h"
#include "ZoneScope.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(TimeRange::RangeType)

// The time range popup, driven as an operator drives it.
class tst_TimeRangeEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialDisplay();
    void chooseKind_data();
    void chooseKind();
    void countStaysWithinLimits();
    void nowButtons_data();
    void nowButtons();
    void nowInRepeatedHour_data();
    void nowInRepeatedHour();
    void skippedTimesShown_data();
    void skippedTimesShown();
    void timeSpecWhileHidden();
    void refusedInput();

private:
    template <class T> T* child(const char* name) const { return PanelTest::child<T>(m_editor, name); }
    const TimeRange& lastEmitted() const { return m_changed.constLast(); }
    // Seconds from the clock time an edit shows to the clock time of a range's time: the
    // edit holds a clock time only, which Qt reads at either occurrence where the hour
    // repeats (a repeated midnight starts the previous month in some zones).
    static qint64 shownSecsTo(const QDateTimeEdit* edit, const QDateTime& time)
    {
        const QDateTime shown = edit->dateTime();
        return QDateTime(shown.date(), shown.time(), Qt::UTC).secsTo(QDateTime(time.date(), time.time(), Qt::UTC));
    }

    LogCapture m_log;
    TimeRangeEditor* m_editor = nullptr;
    // Every range reported by changed(), in order.
    QList<TimeRange> m_changed;
};

void tst_TimeRangeEditor::init()
{
    m_log.clear();
    TimeRange range(&m_log, Qt::LocalTime);
    range.setValueCount(3);
    m_editor = new TimeRangeEditor(range, nullptr);
    m_changed.clear();
    connect(m_editor, &TimeRangeEditor::changed, this, [this](const TimeRange& changed) { m_changed << changed; });
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor, 30000));
}

void tst_TimeRangeEditor::cleanup()
{
    TimeRangePrivate::setFixedCurrentTime(QDateTime());
    delete m_editor;
    m_changed.clear();
}

void tst_TimeRangeEditor::initialDisplay()
{
    auto* combo = child<QComboBox>("comboBoxRangeType");
    QCOMPARE(combo->count(), 11);
    QCOMPARE(combo->itemText(0), QStringLiteral("LastHours"));
    QCOMPARE(combo->itemText(10), QStringLiteral("Arbitrary"));
    QCOMPARE(combo->itemData(7).toInt(), int(TimeRange::PreviousDay));
    QCOMPARE(combo->currentText(), QStringLiteral("LastHours"));
    QCOMPARE(child<QSpinBox>("spinBoxRangeValue")->value(), 3);
    QCOMPARE(child<QSpinBox>("spinBoxRangeValue")->suffix(), QStringLiteral(" hour(s)"));
    QCOMPARE(child<QDateTimeEdit>("dateTimeEditFrom")->displayFormat(), QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    QCOMPARE(child<QLineEdit>("textTimeZone")->text(), QStringLiteral("LocalTime"));
    QCOMPARE(m_changed.count(), 0);
}

void tst_TimeRangeEditor::chooseKind_data()
{
    QTest::addColumn<TimeRange::RangeType>("type");
    QTest::addColumn<QString>("suffix"); // empty: the count is hidden

    QTest::newRow("last hours") << TimeRange::LastHours << " hour(s)";
    QTest::newRow("last days") << TimeRange::LastDays << " day(s)";
    QTest::newRow("last weeks") << TimeRange::LastWeeks << " week(s)";
    QTest::newRow("last months") << TimeRange::LastMonths << " month(s)";
    QTest::newRow("this day") << TimeRange::ThisDay << "";
    QTest::newRow("this week") << TimeRange::ThisWeek << "";
    QTest::newRow("this month") << TimeRange::ThisMonth << "";
    QTest::newRow("previous day") << TimeRange::PreviousDay << "";
    QTest::newRow("previous week") << TimeRange::PreviousWeek << "";
    QTest::newRow("previous month") << TimeRange::PreviousMonth << "";
    QTest::newRow("arbitrary") << TimeRange::Arbitrary << "";
}

void tst_TimeRangeEditor::chooseKind()
{
    QFETCH(TimeRange::RangeType, type);
    QFETCH(QString, suffix);

    // From a kind with a count, so that every row changes the kind.
    const QString key = QString::fromLatin1(QMetaEnum::fromType<TimeRange::RangeType>().valueToKey(type));
    if (type == TimeRange::LastHours)
        PanelTest::chooseComboItem(child<QComboBox>("comboBoxRangeType"), QStringLiteral("ThisDay"));
    m_changed.clear();
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxRangeType"), key);

    QCOMPARE(m_changed.count(), 1);
    const TimeRange emitted = lastEmitted();
    QCOMPARE(emitted.getType(), type);
    QCOMPARE(emitted.getTimeSpec(), Qt::LocalTime);

    // The range the editor reports is the one the range computes for the kind.
    TimeRange expected(&m_log, Qt::LocalTime);
    expected.setValueCount(3);
    expected.setType(type);
    QVERIFY(qAbs(emitted.getStartTime().secsTo(expected.getStartTime())) <= 1);
    QVERIFY(qAbs(emitted.getEndTime().secsTo(expected.getEndTime())) <= 1);
    if (type != TimeRange::Arbitrary)
        QCOMPARE(emitted.getValueCount(), 3);

    auto* spin = child<QSpinBox>("spinBoxRangeValue");
    QCOMPARE(spin->isVisible(), !suffix.isEmpty());
    if (!suffix.isEmpty())
    {
        QCOMPARE(spin->suffix(), suffix);
        QCOMPARE(spin->value(), 3);
    }
    // The edits show the computed interval; only an arbitrary one can be edited.
    auto* from = child<QDateTimeEdit>("dateTimeEditFrom");
    auto* to = child<QDateTimeEdit>("dateTimeEditTo");
    QVERIFY(qAbs(shownSecsTo(from, emitted.getStartTime())) <= 1);
    QVERIFY(qAbs(shownSecsTo(to, emitted.getEndTime())) <= 1);
    const bool arbitrary = type == TimeRange::Arbitrary;
    QCOMPARE(from->isEnabled(), arbitrary);
    QCOMPARE(to->isEnabled(), arbitrary);
    QCOMPARE(child<QToolButton>("buttonFromNow")->isEnabled(), arbitrary);
    QCOMPARE(child<QToolButton>("buttonToNow")->isEnabled(), arbitrary);
}

void tst_TimeRangeEditor::countStaysWithinLimits()
{
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxRangeType"), QStringLiteral("LastDays"));
    auto* spin = child<QSpinBox>("spinBoxRangeValue");
    spin->setFocus();
    m_changed.clear();

    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(m_changed.count(), 1);
    QCOMPARE(lastEmitted().getValueCount(), 4);
    QCOMPARE(lastEmitted().getType(), TimeRange::LastDays);

    for (int step = 0; step < 25; ++step)
        QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(lastEmitted().getValueCount(), 20);
    QCOMPARE(m_changed.count(), 17);

    for (int step = 0; step < 25; ++step)
        QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(lastEmitted().getValueCount(), 1);
    QCOMPARE(spin->value(), 1);
    QCOMPARE(m_changed.count(), 36);
    // Every count the operator reached was accepted by the range: no warning.
    QVERIFY(m_log.messages().filter(QRegularExpression(QStringLiteral("^[23]\\|"))).isEmpty());
}

void tst_TimeRangeEditor::nowButtons_data()
{
    QTest::addColumn<Qt::TimeSpec>("spec");
    QTest::addColumn<QString>("zone");
    QTest::newRow("local time") << Qt::LocalTime << "LocalTime";
    QTest::newRow("UTC") << Qt::UTC << "UTC";
}

void tst_TimeRangeEditor::nowButtons()
{
    QFETCH(Qt::TimeSpec, spec);
    QFETCH(QString, zone);

    m_editor->setTimeSpec(spec);
    QCOMPARE(child<QLineEdit>("textTimeZone")->text(), zone);
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxRangeType"), QStringLiteral("Arbitrary"));
    QCOMPARE(lastEmitted().getTimeSpec(), spec);

    // Move the start away, then take it back to now.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto* from = child<QDateTimeEdit>("dateTimeEditFrom");
    from->setDateTime(from->dateTime().addDays(-2));
    QVERIFY(lastEmitted().getStartTime() < before.addDays(-1));

    m_changed.clear();
    QTest::mouseClick(child<QToolButton>("buttonFromNow"), Qt::LeftButton);
    QVERIFY(m_changed.count() >= 1);
    const QDateTime start = lastEmitted().getStartTime();
    QVERIFY(start >= before && start <= QDateTime::currentDateTime());
    QCOMPARE(from->dateTime().timeSpec(), spec);
    // The edit shows the clock time of the time spec.
    const QDateTime shownNow = spec == Qt::UTC ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    QVERIFY(qAbs(from->dateTime().time().secsTo(shownNow.time())) <= 2);

    m_changed.clear();
    QTest::mouseClick(child<QToolButton>("buttonToNow"), Qt::LeftButton);
    QVERIFY(m_changed.count() >= 1);
    QVERIFY(lastEmitted().getEndTime() >= start);
    QCOMPARE(lastEmitted().getType(), TimeRange::Arbitrary);
}

void tst_TimeRangeEditor::nowInRepeatedHour_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QDateTime>("now");
    // Berlin puts its clocks back from 03:00 summer time to 02:00 at 01:00 UTC: 02:30
    // occurs at 00:30 UTC and again at 01:30 UTC.
    QTest::newRow("start at the second 02:30") << QByteArrayLiteral("buttonFromNow")
                                               << QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC);
    QTest::newRow("end at the first 02:30") << QByteArrayLiteral("buttonToNow")
                                            << QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
}

void tst_TimeRangeEditor::nowInRepeatedHour()
{
    QFETCH(QByteArray, button);
    QFETCH(QDateTime, now);

    const ZoneScope zone("Europe/Berlin");
    TimeRangePrivate::setFixedCurrentTime(now);
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxRangeType"), QStringLiteral("Arbitrary"));
    m_changed.clear();
    QTest::mouseClick(child<QToolButton>(button.constData()), Qt::LeftButton);
    QVERIFY(!m_changed.isEmpty());
    // The range takes the instant of now, which the edit shows as its clock time.
    const bool start = button == "buttonFromNow";
    QCOMPARE(start ? lastEmitted().getStartInstant() : lastEmitted().getEndInstant(), now);
    const auto* edit = child<QDateTimeEdit>(start ? "dateTimeEditFrom" : "dateTimeEditTo");
    QCOMPARE(edit->dateTime().toString(TimeRange::getDateTimeFormat()), QStringLiteral("2024.10.27 02:30:00"));
}

void tst_TimeRangeEditor::skippedTimesShown_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start"); // in UTC, its clock time one that the zone's clocks skipped
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("shown");
    // Berlin puts its clocks forward from 02:00 to 03:00 at 01:00 UTC.
    QTest::newRow("Berlin") << QByteArrayLiteral("Europe/Berlin")
                            << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)
                            << QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC) << "2024.03.31 03:00:00";
    // Apia went from the end of 29 December 2011 to the start of 31 December, at 10:00 UTC.
    QTest::newRow("Apia") << QByteArrayLiteral("Pacific/Apia")
                          << QDateTime(QDate(2011, 12, 30), QTime(11, 15), Qt::UTC)
                          << QDateTime(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC) << "2011.12.31 00:00:00";
}

void tst_TimeRangeEditor::skippedTimesShown()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, instant);
    QFETCH(QString, shown);

    const ZoneScope zoneOfRow(zone);
    m_editor->setTimeSpec(Qt::UTC);
    PanelTest::chooseComboItem(child<QComboBox>("comboBoxRangeType"), QStringLiteral("Arbitrary"));
    auto* from = child<QDateTimeEdit>("dateTimeEditFrom");
    child<QDateTimeEdit>("dateTimeEditTo")->setDateTime(start.addDays(1));
    from->setDateTime(start);
    QCOMPARE(lastEmitted().getStartTime(), start);

    // The range keeps the clock time in local time, where the clocks skipped it: the edit
    // shows the start the range reads, the moment they were put forward.
    m_changed.clear();
    m_editor->setTimeSpec(Qt::LocalTime);
    QCOMPARE(from->text(), shown);
    QCOMPARE(from->dateTime(), instant);
    QCOMPARE(m_changed.count(), 0);
}

void tst_TimeRangeEditor::timeSpecWhileHidden()
{
    m_editor->hide();
    m_changed.clear();
    m_editor->setTimeSpec(Qt::UTC);
    QCOMPARE(m_changed.count(), 0);
    QCOMPARE(child<QLineEdit>("textTimeZone")->text(), QStringLiteral("UTC"));
    QCOMPARE(child<QDateTimeEdit>("dateTimeEditFrom")->timeSpec(), Qt::UTC);
    QCOMPARE(child<QDateTimeEdit>("dateTimeEditTo")->dateTime().timeSpec(), Qt::UTC);
    // The display was refreshed even though the popup is hidden.
    TimeRange expected(&m_log, Qt::UTC);
    expected.setValueCount(3);
    QVERIFY(qAbs(child<QDateTimeEdit>("dateTimeEditFrom")->dateTime().secsTo(expected.getStartTime())) <= 1);
}

void tst_TimeRangeEditor::refusedInput()
{
    m_log.clear();
    m_editor->typeSelected(QStringLiteral("Yesterday"));
    QCOMPARE(m_changed.count(), 0);
    QVERIFY(m_log.messages().contains(
        QStringLiteral("3|typeSelected: conversion to enum value (RangeType) failed for string: Yesterday")));

    // The slot run without a sender button.
    m_editor->nowButtonClicked();
    QCOMPARE(m_changed.count(), 0);
    QVERIFY(m_log.messages().contains(QStringLiteral("2|nowButtonClicked: nowButtonClicked() from unexpected source: NULL")));
}

QTEST_MAIN(tst_TimeRangeEditor)
#include "tst_timerangeeditor.moc"
