/*
 * Formats pattern separators by running each rule over a text block when Qt asks for it to be
 * highlighted.
 */
#include "StringPatternHighlighter.h"

StringPatternHighlighter::StringPatternHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    QTextCharFormat separator;
    separator.setForeground(QBrush(Qt::red));
    separator.setFontPointSize(11.0);
    separator.setFontWeight(75);
    // The lookbehind tests just the character before: in a;b\;c the first semicolon matches and
    // the second does not.
    m_rules.append(qMakePair(QRegularExpression(QStringLiteral("(?<!\\\\)[;,]")), separator));
}

StringPatternHighlighter::~StringPatternHighlighter() = default;

void StringPatternHighlighter::highlightBlock(const QString& text)
{
    for (const auto& rule : qAsConst(m_rules)) {
        QRegularExpressionMatchIterator matches = rule.first.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Where matches of several rules overlap, the later rule wins.
            setFormat(match.capturedStart(), match.capturedLength(), rule.second);
        }
    }
}
