#include "OracleTestSupport.h"

#include "FilterRuleContainer.h"
#include "WildcardConfig.h"

#include <QRegularExpression>
#include <QtTest>

namespace OracleTestSupport
{
SourceAndFilter filterFromSets(const MsgLoggingProducer* log, const QString& setsJson, bool matchCase)
{
    const WildcardConfig wildcards(log);
    const QString json = QStringLiteral(R"({"Version": 1, "matchCase": %1, "filterRulesSets": %2})")
                             .arg(matchCase ? QStringLiteral("true") : QStringLiteral("false"), setsJson);
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(wildcards, json, QStringLiteral("test"), error);
    if (!error.isEmpty() || filter.isNull())
        qWarning("filter JSON not read: %s (%s)", qPrintable(error), qPrintable(json));
    return filter;
}

QString ruleSet(const QStringList& filters, bool include)
{
    return QStringLiteral(R"({"include": %1, "filters": [%2]})")
        .arg(include ? QStringLiteral("true") : QStringLiteral("false"), filters.join(QStringLiteral(", ")));
}

QString bindText(const QString& name, const QVariant& value)
{
    return QStringLiteral("%1=%2(%3)").arg(name, value.toString(), QString::fromLatin1(value.typeName()));
}

Renamed renameParameters(const QString& text, const QMap<QString, QVariant>& binds)
{
    static const QRegularExpression parameter(QStringLiteral(":Par_[A-Za-z]+_[0-9]+"));
    QMap<QString, QString> names;
    QRegularExpressionMatchIterator it = parameter.globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(0);
        if (!names.contains(name))
            names.insert(name, QStringLiteral(":P%1").arg(names.size() + 1));
    }
    Renamed renamed;
    renamed.text = text;
    // Longer names first, so that ":Par_x_1" does not eat into ":Par_x_12".
    QStringList original = names.keys();
    std::sort(original.begin(), original.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : original)
        renamed.text.replace(name, names.value(name));
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind)
        renamed.binds << bindText(names.value(bind.key(), bind.key()), bind.value());
    renamed.binds.sort();
    return renamed;
}
}
