/*
 * Collects the placeholder names of a template once and then substitutes the values name by name.
 */
#include "RegexParser.h"

RegexParser::RegexParser(const QString& inputString)
    : m_regex(QStringLiteral("\\{\\{\\s*(\\w+)\\s*\\}\\}"))
    , m_inputString(inputString)
{
    parse();
}

void RegexParser::setInputString(const QString& inputString)
{
    m_inputString = inputString;
    // parse only appends, so the names of the former template have to go first.
    m_names.clear();
    parse();
}

void RegexParser::parse()
{
    // Capture 1 is the bare name: "{{ n }} of {{n}}" lists n twice, and with n = 3 format returns
    // "3 of 3".
    QRegularExpressionMatchIterator it = m_regex.globalMatch(m_inputString);
    while (it.hasNext())
        m_names.append(it.next().captured(1));
}

QString RegexParser::format(QMap<QString, QVariant>& values)
{
    QString text = m_inputString;
    for (const QString& name : qAsConst(m_names))
    {
        const QString valueText = values[name].toString();
        // The name consists of word characters only, so it needs no escaping in the pattern.
        const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*") + name + QStringLiteral("\\s*\\}\\}"));

        // Insert the value literally: no backslash sequence of the value is interpreted.
        QString replaced;
        int copiedUpTo = 0;
        QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
        while (it.hasNext())
        {
            const QRegularExpressionMatch match = it.next();
            replaced += text.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
            replaced += valueText;
            copiedUpTo = match.capturedEnd();
        }
        // Adds the text after the last match, or the whole text when nothing matched.
        replaced += text.midRef(copiedUpTo);
        text = replaced;
    }
    return text;
}
