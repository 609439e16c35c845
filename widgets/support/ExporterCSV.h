#ifndef EXPORTERCSV_H
#define EXPORTERCSV_H

#include "ModelRowSelection.h"
#include "MsgLoggingProducer.h"

#include <QChar>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;
class QTreeView;
class QWidget;

// Writes what an alarm tree view shows as CSV text: all rows or the selected ones
// (walking the grouping tree when the view groups), the visible columns or those
// named by their titles (never by a sort mark), an optional header record and
// optional leading fields for the grouping levels. Nothing is quoted; inside a value
// the separator, a backslash, a carriage return and a line feed are written as a
// backslash followed by the separator, a backslash, "r" and "n", so every row stays
// one record.
//
// Every export returns false on failure and leaves the reason in the error text.
// GUI thread only.
class ExporterCSV : public MsgLoggingProducer
{
    Q_DECLARE_TR_FUNCTIONS(ExporterCSV)

public:
    explicit ExporterCSV(const MsgLoggingProducer* parent);
    ~ExporterCSV() override;

    ExporterCSV(const ExporterCSV&) = delete;
    ExporterCSV& operator=(const ExporterCSV&) = delete;

    // Takes a text of exactly one character (not half of one outside the basic
    // plane); any other keeps the old separator.
    // A character that would make the file unreadable (see isSeparatorReadable)
    // is refused: the old separator stays, the reason becomes the error text, and
    // every export fails with it until a readable separator is set.
    void setSeparatorCSV(const QString& separator);
    // Whether a file written with this separator can be read back; when not, error
    // says why. Backslash, carriage return, line feed, "r" and "n" are refused.
    static bool isSeparatorReadable(QChar separator, QString& error);
    // Whether setSeparatorCSV takes the text: exactly one character, and a readable
    // one; when not, error says why.
    static bool isSeparatorValid(const QString& separator, QString& error);
    QChar getSeparator() const { return m_separator; }
    // The reason of the last failure; empty after an export that succeeded.
    const QString& getErrorText() const { return m_errorText; }

    bool exportToCsv(QTextStream& out, QTreeView* view, int groupingLevels, bool allRows, bool headers,
                     bool withGrouping, const QStringList& columns);
    // An empty file name asks for the file with a save dialog; cancelling it is no
    // failure and writes nothing.
    bool exportToCsv(QTreeView* view, int groupingLevels, const QString& fileName, bool allRows, bool headers,
                     bool withGrouping, const QStringList& columns);

    bool prepareForExport(QTreeView* view, int groupingLevels, const QStringList& columns);
    bool prepareVisibleColumns(const QTreeView* view);
    bool prepareSelectedColumns(const QStringList& columns);
    // Opens the named file, or the one chosen in a save dialog; true with the file
    // closed when the dialog was cancelled.
    bool openExportFile(const QString& fileName, QWidget* parent);
    bool exportHeader(QTextStream& out, bool withGrouping);
    bool exportAllRows(QTextStream& out, const ModelRowSelection* selection, bool withGrouping, int level,
                       const QModelIndex& parent);
    bool exportSelectedRows(QTextStream& out, const QList<QModelIndex>& rows, bool withGrouping);
    bool exportRow(QTextStream& out, bool withGrouping, const QModelIndex& parent, int row);
    // The leading fields of a record, one per grouping level, each holding the value.
    bool addGroupingColumns(QTextStream& out, bool withGrouping, const QVariant& value);
    bool outEscaped(QTextStream& out, const QVariant& value);
    bool checkOutStreamState(QTextStream& out);

private:
    static bool isOneCharacter(const QString& separator, QString& error);
    // The file name chosen in the save dialog; empty when it was cancelled.
    bool selectExportFile(QWidget* parent, QString& fileName);
    bool openFile(const QString& fileName);
    // The header and the rows of a prepared export.
    bool writeRecords(QTextStream& out, const QTreeView* view, bool allRows, bool headers, bool withGrouping);
    // Forgets the working state of one export.
    void finishExport();
    bool hasGroupingPart(bool withGrouping) const;

    QChar m_separator;
    QString m_escapeText;
    // Why the separator set last was refused; empty while it was taken.
    QString m_separatorError;
    QString m_lastDirectory;
    QFile m_exportFile;
    QTextStream m_fileStream;
    QString m_errorText;
    ModelRowSelection m_rowSelection;
    QVector<int> m_columns;
    QAbstractItemModel* m_model;
    int m_groupingLevels;
};

#endif // EXPORTERCSV_H
