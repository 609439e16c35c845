#ifndef FILTERJSONGENERATOR_H
#define FILTERJSONGENERATOR_H

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>

// Random value filters in their JSON form, for the seeded comparisons of the
// archives with the in-memory filter: every kind that the filter JSON accepts,
// on any property (also kinds that no editor would offer for it), with texts
// taken from samples of the values that the alarms show, so that the filters
// pass some alarms and not others.
class FilterJsonGenerator
{
public:
    enum Kind
    {
        Pattern,
        SingleValue,
        TextRules,
        Numbers,
        Date,
        Fixed,
        FixedMulti,
        KindCount
    };

    explicit FilterJsonGenerator(QRandomGenerator& random);

    static QString kindName(Kind kind);

    // A filter element of the kind on the property: {"filter": {...}}, or a fixed
    // or fixed-multi element around such filters.
    QString element(Kind kind, const QString& property, const QStringList& samples);

    // The rule sets of a round of a comparison, as a JSON array text: the rounds
    // take every property with every kind, in include and exclude sets, in turn;
    // now and then the set gets a second filter, or a second set follows.
    // description tells the round's property, kind and set.
    // samplesOf gives the values that the alarms show for a property.
    QString roundSets(int round, const QStringList& properties,
                      const std::function<QStringList(const QString& property)>& samplesOf, QString& description);

private:
    // {"valueId": <property>, "<kind>": <value>} of a plain kind.
    QString definition(Kind kind, const QString& property, const QStringList& samples);
    // A pattern made from a sample: the sample, a beginning or an end of it with
    // "*", "?" in place of a character, a bracket expression, the sample in
    // another case, a run of stars, or two such patterns.
    QString patternText(const QStringList& samples);
    // A sample, or now and then a text of its own.
    QString sampleText(const QStringList& samples);
    // The text with the characters that a pattern reads as wildcards,
    // separators or escapes replaced by "?".
    static QString asLiteral(const QString& text);
    QString dateText();

    QRandomGenerator& m_random;
};

#endif // FILTERJSONGENERATOR_H
