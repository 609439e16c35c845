#include "TimeRangeEditor.h"

#include "MsgLoggingMessage.h"
#include "ui_TimeRangeEditor.h"

#include <QMetaEnum>
#include <QSignalBlocker>

TimeRangeEditor::TimeRangeEditor(const TimeRange& range, QWidget* parent)
    : PopupFrame(parent)
    , m_ui(new Ui_TimeRangeEditor)
    , m_timeRange(range)
{
    m_ui->setupUi(this);

    const QMetaEnum types = QMetaEnum::fromType<TimeRange::RangeType>();
    for (int index = 0; index < types.keyCount(); ++index)
        m_ui->comboBoxRangeType->addItem(QString::fromLatin1(types.key(index)), types.value(index));
    m_ui->comboBoxRangeType->setCurrentText(QString::fromLatin1(types.valueToKey(m_timeRange.getType())));
    connect(m_ui->comboBoxRangeType, &QComboBox::textActivated, this, &TimeRangeEditor::typeSelected);

    m_ui->dateTimeEditFrom->setDisplayFormat(TimeRange::getDateTimeFormat());
    m_ui->dateTimeEditTo->setDisplayFormat(TimeRange::getDateTimeFormat());
    setTimeSpec(m_timeRange.getTimeSpec());

    connect(m_ui->spinBoxRangeValue, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TimeRangeEditor::spinValueChanged);
    connect(m_ui->dateTimeEditFrom, &QDateTimeEdit::dateTimeChanged, this, &TimeRangeEditor::startTimeChanged);
    connect(m_ui->dateTimeEditTo, &QDateTimeEdit::dateTimeChanged, this, &TimeRangeEditor::endTimeChanged);
    connect(m_ui->buttonFromNow, &QToolButton::clicked, this, &TimeRangeEditor::nowButtonClicked);
    connect(m_ui->buttonToNow, &QToolButton::clicked, this, &TimeRangeEditor::nowButtonClicked);
}

TimeRangeEditor::~TimeRangeEditor()
{
    delete m_ui;
}

void TimeRangeEditor::setTimeSpec(Qt::TimeSpec spec)
{
    m_ui->dateTimeEditFrom->setTimeSpec(spec);
    m_ui->dateTimeEditTo->setTimeSpec(spec);
    m_ui->textTimeZone->setText(QString::fromLatin1(QMetaEnum::fromType<Qt::TimeSpec>().valueToKey(spec)));
    if (m_timeRange.getTimeSpec() != spec)
        m_timeRange.setTimeSpec(spec);
    displayTimeRange(true);
}

void TimeRangeEditor::displayTimeRange(bool forced)
{
    if (!forced && !isVisible())
        return;
    // Writing the child widgets makes them signal back into this editor; its own
    // changed() stays silent meanwhile. The blocker restores the previous state,
    // so a display nested in one of those reactions does not unblock too early.
    const QSignalBlocker blocker(this);

    const QString label = m_timeRange.getValueLabel();
    if (!label.isEmpty())
    {
        m_ui->spinBoxRangeValue->setSuffix(label);
        m_ui->spinBoxRangeValue->setValue(m_timeRange.getValueCount());
        m_ui->spinBoxRangeValue->show();
    }
    else
    {
        m_ui->spinBoxRangeValue->hide();
    }

    // A start or end whose local clock time the clocks skipped (a range keeps the clock
    // time when its time spec changes) is shown as the range reads it: the moment they
    // were put forward.
    m_ui->dateTimeEditFrom->setDateTime(m_timeRange.getStartInstant());
    m_ui->dateTimeEditTo->setDateTime(m_timeRange.getEndInstant());

    const bool arbitrary = m_timeRange.getType() == TimeRange::Arbitrary;
    m_ui->dateTimeEditFrom->setEnabled(arbitrary);
    m_ui->dateTimeEditTo->setEnabled(arbitrary);
    m_ui->buttonFromNow->setEnabled(arbitrary);
    m_ui->buttonToNow->setEnabled(arbitrary);
}

void TimeRangeEditor::typeSelected(const QString& text)
{
    MSG_LOG(&m_timeRange, MsgLoggerEnums::Debug) << "type selected " << text;
    bool converted = false;
    const int value = QMetaEnum::fromType<TimeRange::RangeType>().keyToValue(text.toLatin1().constData(), &converted);
    if (!converted)
    {
        MSG_LOG(&m_timeRange, MsgLoggerEnums::Critical)
            << "conversion to enum value (RangeType) failed for string: " << text;
        return;
    }
    m_timeRange.setType(static_cast<TimeRange::RangeType>(value));
    displayTimeRange(false);
    emit changed(m_timeRange);
}

void TimeRangeEditor::spinValueChanged(int value)
{
    m_timeRange.setValueCount(value);
    displayTimeRange(false);
    emit changed(m_timeRange);
}

void TimeRangeEditor::startTimeChanged(const QDateTime& dateTime)
{
    m_timeRange.setStartTime(dateTime);
    emit changed(m_timeRange);
}

void TimeRangeEditor::endTimeChanged(const QDateTime& dateTime)
{
    m_timeRange.setEndTime(dateTime);
    emit changed(m_timeRange);
}

void TimeRangeEditor::nowButtonClicked()
{
    // Now as the range reads it, keeping its instant: read back from its clock time, a now
    // in an hour that occurs twice would start a range at the first occurrence and end
    // it at the last.
    const QDateTime now = m_timeRange.getCurrentTime();

    const QObject* source = sender();
    if (source != nullptr && source == m_ui->buttonFromNow)
    {
        m_ui->dateTimeEditFrom->setDateTime(now);
        m_timeRange.setStartTime(now);
    }
    else if (source != nullptr && source == m_ui->buttonToNow)
    {
        m_ui->dateTimeEditTo->setDateTime(now);
        m_timeRange.setEndTime(now);
    }
    else
    {
        MSG_LOG(&m_timeRange, MsgLoggerEnums::Warning)
            << "nowButtonClicked() from unexpected source: "
            << (source != nullptr ? source->objectName() : QStringLiteral("NULL"));
        return;
    }
    emit changed(m_timeRange);
}
