#ifndef SQLCONDITIONREFERENCE_H
#define SQLCONDITIONREFERENCE_H

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

// Decides a condition of the relational-archive statement for one row as the
// database does, with SQL's three-valued logic: a comparison with NULL is
// unknown, NOT unknown is unknown, unknown AND false is false, unknown OR true
// is true, and a row is selected only when its condition is true. As in Oracle,
// an empty text is NULL.
//
// It reads what the statements hold: AND, OR, NOT, parentheses, IS [NOT] NULL,
// [COLLATE BINARY_CI] [NOT] LIKE with an optional ESCAPE character, =, !=, <>,
// <, >, <=, >=, [NOT] BETWEEN ... AND ..., [NOT] IN (list), bind parameters,
// text literals, numbers, TO_TIMESTAMP(text, format) and LTRIM and RTRIM of a
// text with an optional set of characters. Every other name is a column, looked up in the
// row by its text as the statement writes it, a function call included (e.g.
// "ls.setAsVarchar2(ah.text)", "to_char(ah.element_id, 'TM9')"); a column
// missing from the row is NULL. A LIKE on a time column is an error: the
// database would match the session's own text of the time. So is COLLATE on an
// operand without character data, which the database refuses: a number, or a
// column that holds numbers or times (in the row, or in any of the rows that
// selectedRows reads).
class SqlConditionReference
{
public:
    enum Truth
    {
        False,
        True,
        Unknown
    };

    // nonCharacterColumns: columns known to hold numbers or times, also where the
    // row holds NULL.
    SqlConditionReference(const QMap<QString, QVariant>& binds, const QMap<QString, QVariant>& row,
                          const QSet<QString>& nonCharacterColumns = QSet<QString>());

    // The truth of the condition for the row; on an error (a text that is not
    // read, a bind without value, a text compared with a number that it does not
    // hold, a LIKE pattern with a misplaced escape character) Unknown with the
    // reason in error.
    Truth evaluate(const QString& condition, QString& error);

    // The conditions of the alert query of a relational-archive statement, from
    // its "WHERE 1 = 1" to the end of its sub-statement; empty when it has none.
    static QString alertConditions(const QString& statement);
    // The indexes of the rows for which the condition is true; on an error the
    // reason in error and the rows decided up to it.
    static QList<int> selectedRows(const QString& condition, const QMap<QString, QVariant>& binds,
                                   const QVector<QMap<QString, QVariant>>& rows, QString& error);

private:
    struct Token
    {
        enum Kind
        {
            Word,
            Bind,
            Text,
            Number,
            Symbol,
            End
        };
        Kind kind;
        QString text;
        // Where the token stands in the condition: [start, end).
        int start = 0;
        int end = 0;
    };

    void tokenize(const QString& condition);
    // The truth of the condition read last for the row, from its first token.
    Truth decide(QString& error);
    const Token& peek() const;
    Token take();
    bool takeWord(const char* word);
    bool takeSymbol(const char* symbol);
    void fail(const QString& reason);

    Truth parseOr();
    Truth parseAnd();
    Truth parseNot();
    Truth parsePredicate();
    QVariant parseOperand();

    Truth compare(const QVariant& left, const QString& op, const QVariant& right);
    Truth like(const QVariant& value, const QVariant& pattern, const QString& escape, bool caseInsensitive);
    static bool isNull(const QVariant& value);
    // Whether the operand holds characters: neither a number nor a time, nor read
    // from a column of them.
    bool holdsCharacters(const QVariant& value, const QString& column) const;

    QMap<QString, QVariant> m_binds;
    QMap<QString, QVariant> m_row;
    QSet<QString> m_nonCharacterColumns;
    // The column that the last operand was read from; empty for anything else.
    QString m_operandColumn;
    QString m_condition;
    QList<Token> m_tokens;
    int m_next = 0;
    QString m_error;
};

#endif // SQLCONDITIONREFERENCE_H
