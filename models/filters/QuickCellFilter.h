#ifndef QUICKCELLFILTER_H
#define QUICKCELLFILTER_H

#include "MsgLoggingProducer.h"
#include "WildcardConfig.h"

#include <QRegExp>
#include <QString>

// The operator's quick filter above the alarm table: one text, read as plain
// text, as a wildcard pattern with the configured characters or as a regular
// expression, tested against the text of table cells (anywhere in the cell or
// the whole cell, with or without regard to case). The text is compiled once
// per change; matching a cell only runs the compiled expression.
class QuickCellFilter : public MsgLoggingProducer
{
public:
    // Fixed underlying type: a stored value outside the three reads the text as plain text.
    enum Mode : int { String = 0, WildCard = 1, RegExp = 2 };

    explicit QuickCellFilter(const MsgLoggingProducer* producer);
    QuickCellFilter(const QuickCellFilter& other) = default;
    QuickCellFilter& operator=(const QuickCellFilter& other);

    bool operator==(const QuickCellFilter& other) const;

    void setString(const QString& text);
    void setMode(QuickCellFilter::Mode mode);
    void setWildCardConfig(const WildcardConfig& config);
    void setMatchFullColumn(bool matchFullColumn) { m_matchFullColumn = matchFullColumn; }
    void setMatchCase(bool matchCase) { m_matchCase = matchCase; }

    void prepare();

    bool isValid() const;
    bool isEmpty() const { return m_string.isEmpty(); }
    bool matches(const QString& cell) const;

    const QString& getString() const { return m_string; }
    QuickCellFilter::Mode getMode() const { return m_mode; }
    bool isMatchFullColumn() const { return m_matchFullColumn; }
    bool isMatchCase() const { return m_matchCase; }
    const WildcardConfig& getWildCardConfig() const { return m_wildcardConfig; }

private:
    WildcardConfig m_wildcardConfig;
    QString m_string;
    QRegExp m_regExp;
    QuickCellFilter::Mode m_mode = QuickCellFilter::WildCard;
    bool m_matchFullColumn = false;
    bool m_matchCase = false;
};

#endif // QUICKCELLFILTER_H
