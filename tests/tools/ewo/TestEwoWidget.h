#ifndef TESTEWOWIDGET_H
#define TESTEWOWIDGET_H

#include <QPushButton>

// The visible widget of the test widget plug-in: a button (its text is the property
// "text") with a number and an enumeration as further properties.
class TestEwoWidget : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
    Q_PROPERTY(TimeSpec timeSpec READ timeSpec WRITE setTimeSpec)

public:
    enum TimeSpec
    {
        LocalTime,
        UTC
    };
    Q_ENUM(TimeSpec)

    explicit TestEwoWidget(QWidget* parent);

    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    TimeSpec timeSpec() const { return m_timeSpec; }
    void setTimeSpec(TimeSpec timeSpec) { m_timeSpec = timeSpec; }

private:
    int m_level = 0;
    TimeSpec m_timeSpec = LocalTime;
};

#endif // TESTEWOWIDGET_H
