#ifndef SORTVALUE_H
#define SORTVALUE_H

#include <QDateTime>
#include <QString>
#include <QVariant>

// A value made ready for the system's order of two values of possibly different
// types: texts by UTF-16 code units, date-times by time, every other value as a
// number, and texts after everything that is not a text. The conversion is done once,
// when the value is made, so that comparing two values converts and copies nothing.
class SortValue
{
public:
    SortValue();
    explicit SortValue(const QVariant& value);

    // Whether this value orders before the other.
    bool isLessThan(const SortValue& other) const;

private:
    enum Kind : quint8
    {
        Number,
        DateTime,
        Text
    };

    QString m_text;
    QDateTime m_time;
    // The value as a number (0 for anything that is no number); not used for texts.
    double m_number;
    Kind m_kind;
};

#endif // SORTVALUE_H
