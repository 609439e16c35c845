/*
 * Writes random filter rule sets as JSON text, built around sample values so that many filters
 * have a chance to match. roundSets is the entry: it derives the main property, filter kind and
 * include flag from the round number and leaves the rest to chance. element wraps a filter in its
 * plain, fixed or multiple form, definition writes its content, and the text helpers supply
 * patterns, samples and dates. All draws come from one generator, so adding or removing a draw
 * changes what the later ones yield for the same seed.
 */
#include "FilterJsonGenerator.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
}

FilterJsonGenerator::FilterJsonGenerator(QRandomGenerator& random)
    : m_random(random)
{
}

// The list is indexed by the value of the kind, so its order has to follow the enumeration. A
// value beyond the list gives an empty name.
QString FilterJsonGenerator::kindName(Kind kind)
{
    static const QStringList names{"pattern", "single value", "text rules", "numbers", "date", "fixed", "fixed multi"};
    return names.value(kind);
}

QString FilterJsonGenerator::element(Kind kind, const QString& property, const QStringList& samples)
{
    switch (kind) {
    case Fixed: {
        // The draw ends below Fixed, so a fixed filter holds a plain kind and is never nested in
        // another fixed one.
        const Kind inner = static_cast<Kind>(m_random.bounded(int(Fixed)));
        return QStringLiteral(R"({"fixedFilter": {"kind": "K", "include": %1, "filter": %2}})")
            .arg(m_random.bounded(2) ? QStringLiteral("true") : QStringLiteral("false"),
                 definition(inner, property, samples));
    }
    case FixedMulti: {
        // The alternatives of one group are filters on the same property.
        QStringList alternatives;
        // One to three alternatives. Counting down gives each its own label, for example K3, K2,
        // K1, and three in four of them are including on average.
        for (int count = 1 + m_random.bounded(3); count > 0; --count) {
            const Kind inner = static_cast<Kind>(m_random.bounded(int(Fixed)));
            alternatives << QStringLiteral(R"({"fixedFilter": {"kind": "K%1", "include": %2, "filter": %3}})")
                                .arg(count)
                                .arg(m_random.bounded(4) ? QStringLiteral("true") : QStringLiteral("false"),
                                     definition(inner, property, samples));
        }
        return QStringLiteral(R"({"fixedMultiFilter": [%1]})").arg(alternatives.join(QStringLiteral(", ")));
    }
    default:
        return QStringLiteral(R"({"filter": %1})").arg(definition(kind, property, samples));
    }
}

// The properties must not be empty, as their number is a divisor. The property changes with each
// round, the kind after a pass over all properties, and the include flag after all pairs. With 3
// properties, round 7 takes property 1 (7 % 3) and kind 2 (7 / 3). Every combination therefore
// needs 2 * 3 * KindCount rounds.
QString FilterJsonGenerator::roundSets(int round, const QStringList& properties,
                                       const std::function<QStringList(const QString& property)>& samplesOf,
                                       QString& description)
{
    const QString property = properties.at(round % properties.size());
    const auto kind = static_cast<Kind>((round / properties.size()) % KindCount);
    const bool include = (round / (properties.size() * KindCount)) % 2 == 0;
    const auto anyElement = [&](Kind kind) {
        const QString property = properties.at(m_random.bounded(properties.size()));
        return element(kind, property, samplesOf(property));
    };
    QStringList filters{element(kind, property, samplesOf(property))};
    // One round in three, on average, adds a second filter to the set, with a random kind and
    // property. The description names only the first filter, so the JSON is needed to see what
    // else took part.
    if (m_random.bounded(3) == 0)
        filters << anyElement(static_cast<Kind>(m_random.bounded(int(KindCount))));
    const auto ruleSet = [](const QStringList& filters, bool include) {
        return QStringLiteral(R"({"include": %1, "filters": [%2]})")
            .arg(include ? QStringLiteral("true") : QStringLiteral("false"), filters.join(QStringLiteral(", ")));
    };
    QStringList sets{ruleSet(filters, include)};
    if (m_random.bounded(4) == 0)
        sets << ruleSet({anyElement(Pattern)}, m_random.bounded(2) == 0);
    description = QStringLiteral("%1 filter on %2 in an %3 set")
                      .arg(kindName(kind), property, include ? QStringLiteral("include") : QStringLiteral("exclude"));
    return QLatin1Char('[') + sets.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString FilterJsonGenerator::definition(Kind kind, const QString& property, const QStringList& samples)
{
    QJsonObject object{{"valueId", property}};
    switch (kind) {
    case Pattern: object.insert(QStringLiteral("pattern"), patternText(samples)); break;
    case SingleValue:
        // About one value in five is an integer from 0 to 99, the others are texts. The key names
        // the type of the value.
        if (m_random.bounded(5) == 0)
            object.insert(QStringLiteral("singleValue"), QJsonObject{{"int", m_random.bounded(100)}});
        else
            object.insert(QStringLiteral("singleValue"), QJsonObject{{"QString", sampleText(samples)}});
        break;
    case TextRules: {
        static const QStringList methods{"exact", "wildcard", "regex"};
        QJsonArray rules;
        for (int count = 1 + m_random.bounded(2); count > 0; --count) {
            const QString method = methods.at(m_random.bounded(methods.size()));
            QString text = method == QLatin1String("wildcard") ? patternText(samples) : sampleText(samples);
            // The sample is escaped before ".*" is added, so its own characters stay literal:
            // "100%" becomes "100\%.*", which matches any text starting with 100%.
            if (method == QLatin1String("regex"))
                text = m_random.bounded(3) == 0 ? QStringLiteral(".*") : QRegularExpression::escape(text) + ".*";
            rules.append(QJsonObject{{"text", text}, {"method", method}, {"negate", m_random.bounded(3) == 0}});
        }
        object.insert(QStringLiteral("textRules"), rules);
        break;
    }
    case Numbers: {
        static const QStringList rules{">5", "<60", "40-49", "!1", "1", "90-255", ">0,!45"};
        object.insert(QStringLiteral("numbers"), rules.at(m_random.bounded(rules.size())));
        break;
    }
    // Serves the date kind. The fixed kinds do not arrive here, because element handles them
    // itself and passes on only kinds below Fixed.
    default: {
        static const QStringList methods{"before", "after", "between"};
        const QString method = methods.at(m_random.bounded(methods.size()));
        QJsonObject date{{"date1", dateText()}, {"method", method}};
        // The second date is drawn independently, so it can lie before the first.
        if (method == QLatin1String("between"))
            date.insert(QStringLiteral("date2"), dateText());
        object.insert(QStringLiteral("date"), date);
        break;
    }
    }
    return compact(object);
}

// Wildcards are added only after asLiteral has replaced those of the sample, so the shape of the
// pattern is decided here alone. The added 1 in the draws allows a cut at the very end: for "PLC1"
// the prefix form runs from "*" to "PLC1*", and an empty sample still gives a valid range.
QString FilterJsonGenerator::patternText(const QStringList& samples)
{
    const QString sample = asLiteral(sampleText(samples));
    QString pattern;
    switch (m_random.bounded(9)) {
    case 0: pattern = sample; break;
    case 1: pattern = sample.left(m_random.bounded(sample.size() + 1)) + QLatin1Char('*'); break;
    case 2: pattern = QLatin1Char('*') + sample.mid(m_random.bounded(sample.size() + 1)); break;
    case 3:
        pattern = sample;
        // An empty sample has no character to replace.
        if (!pattern.isEmpty())
            pattern[m_random.bounded(pattern.size())] = QLatin1Char('?');
        break;
    case 4: pattern = m_random.bounded(2) ? sample.toLower() : sample.toUpper(); break;
    case 5: pattern = m_random.bounded(2) ? QStringLiteral("*") : QStringLiteral("**"); break;
    case 6: pattern = QLatin1Char('*') + sample + QLatin1Char('*'); break;
    case 7:
        // A bracket expression, which LIKE cannot express.
        pattern = sample.isEmpty() ? QStringLiteral("[AP]*")
                                   : QStringLiteral("[%1x]").arg(sample.at(0)) + sample.mid(1) + QLatin1Char('*');
        break;
    // Two alternatives separated by a semicolon, such as "x;PL*".
    default: pattern = asLiteral(sampleText(samples)) + QLatin1Char(';') + sample.left(2) + QLatin1Char('*'); break;
    }
    // A pattern that is empty once trimmed is no filter.
    return pattern.trimmed().isEmpty() ? QStringLiteral("?*") : pattern;
}

// Without samples the choice falls on the list here, otherwise about once in six draws. "A_B" and
// "100%" contain the characters that LIKE reads as wildcards.
QString FilterJsonGenerator::sampleText(const QStringList& samples)
{
    static const QStringList own{"PLC1", "x", "-", "~", "A_B", "100%", "WATER-PUMP", "Local", "Global"};
    if (samples.isEmpty() || m_random.bounded(6) == 0)
        return own.at(m_random.bounded(own.size()));
    return samples.at(m_random.bounded(samples.size()));
}

QString FilterJsonGenerator::asLiteral(const QString& text)
{
    // The value archive reads a backslash in a pattern as a character of its own,
    // where the in-memory filter reads an escape; the comparisons keep patterns
    // free of it.
    static const QString special = QStringLiteral("*?[]\\;,");
    // Works on a copy of the same length. The question mark stands for any one character, so the
    // result still matches the original text: "a;b" becomes "a?b".
    QString literal = text;
    for (QChar& c : literal) {
        if (special.contains(c))
            c = QLatin1Char('?');
    }
    return literal;
}

QString FilterJsonGenerator::dateText()
{
    const QDateTime base(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    // The draw of 0 to 7199 seconds less 1800 gives times from 09:30:00 to 11:29:59. A draw of
    // 3600 gives exactly 10:30:00, the time of the compared alerts, so rules can also meet their
    // own boundary.
    return base.addSecs(m_random.bounded(3600 * 2) - 1800).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
}
