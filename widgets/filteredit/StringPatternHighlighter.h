#ifndef STRINGPATTERNHIGHLIGHTER_H
#define STRINGPATTERNHIGHLIGHTER_H

#include <QPair>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// Marks the separators of a pattern list: every ";" and "," that is not preceded by
// a backslash.
class StringPatternHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit StringPatternHighlighter(QTextDocument* document);
    ~StringPatternHighlighter() override;

protected:
    void highlightBlock(const QString& text) override;

private:
    // The highlighting rules in order: pattern and format of its matches.
    QVector<QPair<QRegularExpression, QTextCharFormat> > m_rules;
};

#endif // STRINGPATTERNHIGHLIGHTER_H
