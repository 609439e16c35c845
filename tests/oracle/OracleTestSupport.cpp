/*
 * Gives the relational-archive tests a simulated platform with an archive table, the expected text
 * of a whole statement, and a matcher for LIKE patterns. Statements carry running parameter
 * numbers, so renameParameters() maps them to numbers by order of appearance; text and binds can
 * then be compared with fixed strings, such as those of sys1Statement() and bindText().
 * likeMatching() runs likeSelects() over a list of texts, so that a pattern can be judged by what
 * it selects, without a database.
 */
#include "OracleTestSupport.h"

#include "Sim.h"
#include "converterOracle.h"

#include <QRegularExpression>
#include <QtTest>

namespace OracleTestSupport
{
// A failing QVERIFY returns from this helper only: the test is marked as failed, but the calling
// function goes on unless it checks for that itself.
void addArchivedSystems()
{
    sim::reset();
    QVERIFY(sim::addSystem(1, "Sys1", true));
    QVERIFY(sim::addSystem(2, "Sys2"));
    QVERIFY(sim::setConnectedSystems({1}));
    QVERIFY(sim::addType("_RDBArchive", {{"schema", DYNTEXT_VAR}}) != 0);
    QVERIFY(sim::addDp("_RDBArchive", "_RDBArchive") != 0);
}

QString bindText(const QString& name, const QVariant& value)
{
    // The type name keeps apart values that print alike: an int 5 and a text "5" give "=5(int)"
    // and "=5(QString)".
    return QStringLiteral("%1=%2(%3)").arg(name, value.toString(), QString::fromLatin1(value.typeName()));
}

Renamed renameParameters(const QString& text, const QMap<QString, QVariant>& binds)
{
    static const QRegularExpression parameter(QStringLiteral(":Par_[A-Za-z]+_[0-9]+"));
    QMap<QString, QString> names;
    QRegularExpressionMatchIterator it = parameter.globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(0);
        // A repeated name keeps its first number: ":Par_a_7 :Par_b_3 :Par_a_7" becomes ":P1 :P2
        // :P1".
        if (!names.contains(name))
            names.insert(name, QStringLiteral(":P%1").arg(names.size() + 1));
    }
    Renamed renamed;
    renamed.text = text;
    // Longer names first, so that ":Par_x_1" does not eat into ":Par_x_12".
    QStringList original = names.keys();
    std::sort(original.begin(), original.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // The new names hold no "_", so a later round cannot hit a name that an earlier one has put
    // in.
    for (const QString& name : original)
        renamed.text.replace(name, names.value(name));
    // A bind whose name does not occur in the text keeps its own name, so it still shows up in the
    // comparison.
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind)
        renamed.binds << bindText(names.value(bind.key(), bind.key()), bind.value());
    // This is plain character order: ":P10=" comes before ":P1=", because "0" sorts before "=".
    renamed.binds.sort();
    return renamed;
}

QString sys1Statement(const QString& schema, const QString& link, const QString& extraColumns,
                      const QString& alertJoins, const QString& where)
{
    // The link counts only together with a schema: "dpt" becomes "ARC.dpt@L" for schema ARC and
    // link L, "ARC.dpt" without a link, and stays "dpt" without a schema.
    const auto qualified = [&](const QString& name) -> QString {
        if (schema.isEmpty())
            return name;
        return schema + '.' + name + (link.isEmpty() ? QString() : '@' + link);
    };
    const QString format = "YYYY.MM.DD HH24:MI:SS.FF3";
    const QString text = qualified("ls.setAsVarchar2");
    // Blanks and line breaks are part of the expected text. The rows are sorted inside and limited
    // outside, so that rownum counts them in time order.
    return "SELECT * FROM\n(\nSELECT * FROM\n(\nSELECT * FROM\n(\n"
           "  WITH ElementIdQuery AS\n  (\n     SELECT /*+ MATERIALIZE */\n"
           "       el.sys_id as sys_id,\n       el.element_id as element_id,\n"
           "       el.element_name as element_name,\n       el.type_ as type_,\n"
           "       el.valid_since as valid_since,\n       el.valid_till as valid_till,\n"
           "       dpt.dptname as dpt_name,\n       dpt.dpt_id as dpt_id\n"
           "     FROM " + qualified("elements_all") + " el\n     INNER JOIN " + qualified("dpt") + " dpt\n"
           "         ON el.dpt_id = dpt.dpt_id\n         AND el.sys_id = dpt.sys_id\n"
           "     INNER JOIN " + qualified("systems") + " syst\n         ON el.sys_id = syst.sys_id\n"
           "\n     WHERE\n       el.valid_since < to_timestamp(:tEnd, '" + format + "')\n"
           "         AND NVL(el.valid_till, to_timestamp('3099.12.31 23:59:59.999', '" + format + "')) >= "
           "to_timestamp(:tStart, '" + format + "')\n"
           " AND ((el.element_name like :sysName1 ESCAPE '\\'))"
           "\n  )\n  SELECT\n"
           "      to_char(ah.ts, '" + format + "') as atime_ts\n"
           ",      TO_NUMBER(SUBSTR(TO_CHAR(ah.TS,'FF'),4)) as atime_idx\n"
           ",      el.element_name as element_name\n,      el.dpt_name as dpt_name\n"
           ",      to_char(ah.element_id, 'TM9') as atime_dpe_id\n,      ah.detail as detail\n"
           ",      el.dpt_id as dpt_id\n,      ah.ts as ts_full\n,      el.type_ as value_type\n"
           ",      to_char(ah.value_number, 'TM9') as value_number\n,      ah.value_string as value_string\n"
           ",      to_char(ah.value_timestamp, '" + format + "') as value_timestamp\n"
           ",      ah.dest as alarm_dest\n,      ah.direction as alarm_direction\n"
           ",      to_char(ah.partner, '" + format + "') as partner_time\n,      ah.partn_idx as partner_idx\n"
           ",      " + text + "(ah.abbr) as abbr\n,      ah.ack_state as ack_state\n"
           ",      to_char(ah.ack_time, '" + format + "') as ack_time\n,      ah.prio as prio\n"
           ",      " + text + "(ah.text) as alarm_text\n,      ah.alert_color as alert_color\n"
           ",      ah.alert_fore_color as alert_fore_color\n,      ah.alert_font_style as alert_font_style\n"
           ",      ah.panel as panel\n,      ah.comment_ as alarm_comment" + extraColumns +
           "\n  FROM ElementIdQuery el\n  INNER JOIN " + qualified("alerthistory") + " ah\n"
           "    ON el.element_id = ah.element_id\n"
           "      AND ah.ts >= to_timestamp(:tStart, '" + format + "')\n"
           "      AND ah.ts < to_timestamp(:tEnd, '" + format + "')\n" + alertJoins +
           "\n  WHERE 1 = 1\n" + where + "\n)\n)\nORDER BY ts_full\n)\nWHERE rownum <= :rowLimit";
}

// Reads the pattern into pieces, then tracks the set of text positions that the pieces so far can
// reach. The flag invalid is only ever set here, so the caller must clear it first.
bool likeSelects(const QString& like, const QString& text, bool& invalid)
{
    // The pattern's pieces: a character, or "%" (any run) and "_" (one) as 0 and 1.
    struct Piece
    {
        int wildcard;
        QChar c;
    };
    QVector<Piece> pieces;
    for (int i = 0; i < like.size(); ++i) {
        const QChar c = like.at(i);
        if (c == '\\') {
            if (i + 1 == like.size() || !QStringLiteral("%_\\").contains(like.at(i + 1))) {
                invalid = true;
                return false;
            }
            // The escaped character is taken as itself and skipped by the loop: "a\%" gives the
            // two plain pieces "a" and "%".
            pieces.append(Piece{-1, like.at(++i)});
        } else {
            pieces.append(Piece{c == '%' ? 0 : c == '_' ? 1 : -1, c});
        }
    }
    // reached[j]: the pieces read so far can take the first j characters.
    QVector<bool> reached(text.size() + 1, false);
    // No pieces take no characters, so an empty pattern selects only the empty text.
    reached[0] = true;
    for (const Piece& piece : pieces) {
        QVector<bool> next(text.size() + 1, false);
        for (int j = 0; j <= text.size(); ++j) {
            if (!reached.at(j))
                continue;
            if (piece.wildcard == 0) {
                for (int k = j; k <= text.size(); ++k)
                    next[k] = true;
                // The smallest reachable position already opens all later ones. For "a%" on "abc",
                // "a" reaches position 1, then "%" reaches 1, 2 and 3, and 3 is the end of the
                // text.
                break;
            }
            if (j < text.size() && (piece.wildcard == 1 || text.at(j) == piece.c))
                next[j + 1] = true;
        }
        reached = next;
    }
    return reached.at(text.size());
}

QStringList likeMatching(const QString& like, const QStringList& texts)
{
    QStringList matching;
    bool invalid = false;
    for (const QString& text : texts) {
        if (likeSelects(like, text, invalid))
            matching << text;
        // Matches found so far are dropped, so the marker stands alone in the result.
        if (invalid)
            return QStringList{QStringLiteral("<invalid LIKE pattern>")};
    }
    return matching;
}

}
