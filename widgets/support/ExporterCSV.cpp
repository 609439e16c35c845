/*
 * Turns a tree view's model into CSV records in three stages: prepareForExport fixes the model,
 * the columns and the grouping depth in members, writeRecords walks the tree and writes through
 * outEscaped, and finishExport drops that state again. The writing methods read those members, so
 * they need a successful preparation first. Both exportToCsv variants share this path; the one
 * with a file name also chooses, opens and closes the file. Failures travel up as false, with the
 * reason left in m_errorText.
 */
#include "ExporterCSV.h"

#include "MsgLoggingMessage.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

namespace
{
// The title of a column, by which it is written and looked up: the header's edit role
// where the model gives one (a sorted alarm column shows its sort mark before the
// title in the display role), else the display role.
QVariant columnTitle(const QAbstractItemModel* model, int column)
{
    // An empty string is still a valid variant, so an empty title in the edit role is used as it
    // is and does not fall back to the display role.
    const QVariant title = model->headerData(column, Qt::Horizontal, Qt::EditRole);
    return title.isValid() ? title : model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
}
} // namespace

// The separator and its escape text form a pair: outEscaped compares with the one and writes the
// other, so they must change together.
ExporterCSV::ExporterCSV(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
    , m_separator(QLatin1Char(','))
    , m_escapeText(QStringLiteral("\\,"))
    , m_lastDirectory(QDir::homePath())
    , m_model(nullptr)
    , m_groupingLevels(0)
{
}

ExporterCSV::~ExporterCSV()
{
    // openExportFile leaves the file open when it succeeds; if nothing has closed it since, that
    // happens here.
    if (m_exportFile.isOpen())
        m_exportFile.close();
}

void ExporterCSV::setSeparatorCSV(const QString& separator)
{
    QString error;
    // A text of the wrong length is only logged. It neither sets nor lifts an earlier refusal in
    // m_separatorError, so exports go on or stay blocked as before.
    if (!isOneCharacter(separator, error)) {
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
        return;
    }
    if (!isSeparatorReadable(separator.at(0), error)) {
        // The old separator stays, but no export writes until a readable one is set:
        // the caller asked for another file than the old separator would give.
        MSG_LOG(this, MsgLoggerEnums::Warning) << error;
        m_separatorError = error;
        m_errorText = error;
        return;
    }
    // From here the separator is accepted: a semicolon gives the escape text "\;", and clearing
    // the refusal lets exports run again.
    m_separator = separator.at(0);
    m_escapeText = QLatin1Char('\\') + m_separator;
    m_separatorError.clear();
}

bool ExporterCSV::isSeparatorValid(const QString& separator, QString& error)
{
    // The order matters: at(0) needs a text that is not empty, which the first check ensures.
    return isOneCharacter(separator, error) && isSeparatorReadable(separator.at(0), error);
}

bool ExporterCSV::isOneCharacter(const QString& separator, QString& error)
{
    // Half of a character outside the basic plane is no character either.
    if (separator.length() == 1 && !separator.at(0).isSurrogate())
        return true;
    error = QStringLiteral("CSV separator must be exactly 1 character long");
    return false;
}

bool ExporterCSV::isSeparatorReadable(QChar separator, QString& error)
{
    // A value writes a backslash, a carriage return and a line feed as "\\", "\r"
    // and "\n" and the separator as a backslash before it; records end with a
    // line feed. A separator among these characters could not be told apart.
    QString name;
    // With "n" as separator, an escaped separator and an escaped line feed would both be written
    // "\n". A name that stays empty after these tests marks the character as readable.
    if (separator == QLatin1Char('\r'))
        name = tr("carriage return");
    else if (separator == QLatin1Char('\n'))
        name = tr("line feed");
    else if (separator == QLatin1Char('\\') || separator == QLatin1Char('r') || separator == QLatin1Char('n'))
        name = QStringLiteral("'%1'").arg(separator);
    if (name.isEmpty())
        return true;
    error = tr("CSV separator %1 refused: a backslash, a carriage return, a line feed and the letters r and n "
               "escape the values, so the file could not be read back")
                .arg(name);
    return false;
}

bool ExporterCSV::exportToCsv(QTextStream& out, QTreeView* view, int groupingLevels, bool allRows, bool headers,
                              bool withGrouping, const QStringList& columns)
{
    // A failed preparation skips the writing, but finishExport runs either way, so no model
    // pointer outlives the call.
    const bool result = prepareForExport(view, groupingLevels, columns) &&
                        writeRecords(out, view, allRows, headers, withGrouping);
    finishExport();
    return result;
}

bool ExporterCSV::exportToCsv(QTreeView* view, int groupingLevels, const QString& fileName, bool allRows,
                              bool headers, bool withGrouping, const QStringList& columns)
{
    // The checks come first, so a wrong request never creates or empties a file.
    if (!prepareForExport(view, groupingLevels, columns)) {
        finishExport();
        return false;
    }
    QString name = fileName;
    if (name.isEmpty()) {
        const QPointer<QTreeView> guardedView(view);
        if (!selectExportFile(view, name)) {
            finishExport();
            return false;
        }
        // An empty name after a successful return means the dialog was cancelled, which counts as
        // success with nothing written.
        if (name.isEmpty()) {
            finishExport();
            return true;
        }
        // The dialog ran an event loop in which the view, its model or its columns
        // may have changed: prepare again from what the view holds now.
        view = guardedView.data();
        // A view destroyed in the meantime arrives here as null and ends the export with the null
        // view message, before a file is opened.
        if (!prepareForExport(view, groupingLevels, columns)) {
            finishExport();
            return false;
        }
    }
    if (!openFile(name)) {
        finishExport();
        return false;
    }

    bool result = writeRecords(m_fileStream, view, allRows, headers, withGrouping);
    finishExport();
    // A write error has already closed the file in checkOutStreamState, so an open file means that
    // no stream error has been seen so far.
    if (m_exportFile.isOpen()) {
        m_fileStream.flush();
        // The check stands left of the && so that it runs even when writing the records failed for
        // another reason.
        result = checkOutStreamState(m_fileStream) && result;
    }
    // Asked again because the check above closes the file when the last flush failed.
    if (m_exportFile.isOpen()) {
        m_exportFile.close();
        // Closing writes what the file still buffers.
        if (result && m_exportFile.error() != QFileDevice::NoError) {
            m_errorText = tr("writing to file failed: %1").arg(m_exportFile.errorString());
            result = false;
        }
    }
    return result;
}

bool ExporterCSV::prepareForExport(QTreeView* view, int groupingLevels, const QStringList& columns)
{
    if (!view) {
        m_errorText = tr("NULL tree view passed to exportToCsv() method");
        return false;
    }
    if (!view->model()) {
        m_errorText = tr("tree view without model passed to exportToCsv() method");
        return false;
    }
    if (!m_separatorError.isEmpty()) {
        m_errorText = m_separatorError;
        return false;
    }
    m_model = view->model();
    m_errorText.clear();
    // An export of all rows walks with this freshly reset object, so a selection left from an
    // earlier export must not remain in it.
    m_rowSelection = ModelRowSelection();
    m_columns.clear();
    m_groupingLevels = groupingLevels;
    return columns.isEmpty() ? prepareVisibleColumns(view) : prepareSelectedColumns(columns);
}

bool ExporterCSV::prepareVisibleColumns(const QTreeView* view)
{
    // With grouping, column 0 carries the tree and is never written as a column.
    const int count = m_model->columnCount();
    // Columns are collected in the model's order; dragging header sections in the view does not
    // change the order in the file.
    for (int column = m_groupingLevels > 0 ? 1 : 0; column < count; ++column) {
        if (!view->isColumnHidden(column))
            m_columns.append(column);
    }
    return true;
}

bool ExporterCSV::prepareSelectedColumns(const QStringList& columns)
{
    // With grouping, column 0 is left out of the search, so asking for its title ends in the
    // unknown column error.
    const int first = m_groupingLevels > 0 ? 1 : 0;
    const int count = m_model->columnCount();
    for (const QString& title : columns) {
        int found = -1;
        for (int column = first; column < count && found < 0; ++column) {
            // The first column with the title wins when several share it.
            if (columnTitle(m_model, column).toString() == title)
                found = column;
        }
        if (found < 0) {
            m_errorText = tr("unknown column title '%1' for exporting to CSV").arg(title);
            return false;
        }
        // The fields follow the order of the requested titles, and a title given twice is written
        // twice.
        m_columns.append(found);
    }
    return true;
}

bool ExporterCSV::openExportFile(const QString& fileName, QWidget* parent)
{
    QString name = fileName;
    if (name.isEmpty()) {
        if (!selectExportFile(parent, name))
            return false;
        if (name.isEmpty())
            return true;
    }
    return openFile(name);
}

bool ExporterCSV::selectExportFile(QWidget* parent, QString& fileName)
{
    // Cleared first, so that each early return of true below reads as a cancel to the caller.
    fileName.clear();
    // The parent may go while the dialog runs; the dialog then goes with it.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, tr("Please select output CSV file"), m_lastDirectory,
                                                   tr("CSV files (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setViewMode(QFileDialog::Detail);
    const int answer = dialog->exec();
    // The dialog was destroyed along with its parent while it ran; this is treated like a cancel.
    if (!dialog)
        return true;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (answer != QDialog::Accepted)
        return true;
    if (files.isEmpty()) {
        m_errorText = tr("no output file selected for export");
        return false;
    }
    fileName = files.first();
    return true;
}

bool ExporterCSV::openFile(const QString& fileName)
{
    m_exportFile.setFileName(fileName);
    // Text mode translates line ends to the platform's form, "\r\n" on Windows. That touches
    // record ends only, since outEscaped leaves no raw line feed inside a value.
    if (!m_exportFile.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        m_errorText = tr("failed to open file for writing: error %1 for file %2")
                          .arg(m_exportFile.errorString(), fileName);
        return false;
    }
    // Remembered only after a successful open, as the folder in which the next save dialog starts.
    m_lastDirectory = QFileInfo(fileName).absolutePath();
    m_fileStream.setDevice(&m_exportFile);
    // An error status left from an earlier export would make the first checkOutStreamState of this
    // one fail.
    m_fileStream.resetStatus();
    return true;
}

bool ExporterCSV::writeRecords(QTextStream& out, const QTreeView* view, bool allRows, bool headers,
                               bool withGrouping)
{
    if (headers && !exportHeader(out, withGrouping))
        return false;
    if (allRows)
        return exportAllRows(out, &m_rowSelection, withGrouping, 0, QModelIndex());
    const QItemSelectionModel* selection = view->selectionModel();
    // selectedRows(0) lists the rows selected across all columns, each by its index in column 0.
    // Without a selection the export still succeeds, with the header at most.
    return exportSelectedRows(out, selection ? selection->selectedRows(0) : QModelIndexList(), withGrouping);
}

void ExporterCSV::finishExport()
{
    m_rowSelection = ModelRowSelection();
    m_columns.clear();
    m_model = nullptr;
}

bool ExporterCSV::exportHeader(QTextStream& out, bool withGrouping)
{
    // The title of column 0 is repeated for each grouping level: two levels, the title G and the
    // columns A and B give "G,G,A,B".
    if (!addGroupingColumns(out, withGrouping, columnTitle(m_model, 0)))
        return false;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            out << m_separator;
        if (!outEscaped(out, columnTitle(m_model, m_columns.at(i))))
            return false;
    }
    // Qt::endl also flushes, so a device error shows in the check that follows, at the record that
    // caused it.
    out << Qt::endl;
    return checkOutStreamState(out);
}

bool ExporterCSV::exportAllRows(QTextStream& out, const ModelRowSelection* selection, bool withGrouping, int level,
                                const QModelIndex& parent)
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const ModelRowSelection* childSelection = selection->getChildRowSelection(row);
        // A null child selection leaves out the row together with everything below it.
        if (!childSelection)
            continue;
        const QModelIndex index = m_model->index(row, 0, parent);
        if (!index.isValid()) {
            m_errorText = tr("failed to get valid index for row %1").arg(row);
            return false;
        }
        // Levels below m_groupingLevels hold groups. With two levels, 0 and 1 are groups and level
        // 2 holds the rows to write; without grouping, level 0 is written directly.
        if (level >= m_groupingLevels) {
            if (!exportRow(out, withGrouping, parent, row))
                return false;
            continue;
        }
        // Without the grouping part the tree is still walked, but the group titles are left out
        // and the rows follow each other as a flat list. With it, a group P at level 1 becomes the
        // record ",P".
        if (withGrouping) {
            // The group's title, in the field of its level.
            for (int separator = 0; separator < level; ++separator)
                out << m_separator;
            if (!outEscaped(out, index.data(Qt::DisplayRole)))
                return false;
            out << Qt::endl;
            if (!checkOutStreamState(out))
                return false;
        }
        if (!exportAllRows(out, childSelection, withGrouping, level + 1, index))
            return false;
    }
    return checkOutStreamState(out);
}

bool ExporterCSV::exportSelectedRows(QTextStream& out, const QList<QModelIndex>& rows, bool withGrouping)
{
    if (rows.isEmpty())
        return true;
    // The walk goes through the model and only asks this object which rows to enter, so the
    // records come in model order, whatever the order of the indexes in the list.
    m_rowSelection.init(rows);
    return exportAllRows(out, &m_rowSelection, withGrouping, 0, QModelIndex());
}

bool ExporterCSV::exportRow(QTextStream& out, bool withGrouping, const QModelIndex& parent, int row)
{
    // An invalid variant gives empty leading fields: with two levels and the values a and b, the
    // record is ",,a,b".
    if (!addGroupingColumns(out, withGrouping, QVariant()))
        return false;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QModelIndex cell = m_model->index(row, m_columns.at(i), parent);
        if (!cell.isValid()) {
            m_errorText = tr("model returned invalid index for row %1").arg(row);
            return false;
        }
        if (i > 0)
            out << m_separator;
        if (!outEscaped(out, cell.data(Qt::DisplayRole)))
            return false;
    }
    out << Qt::endl;
    return checkOutStreamState(out);
}

bool ExporterCSV::hasGroupingPart(bool withGrouping) const
{
    return withGrouping && m_groupingLevels > 0;
}

bool ExporterCSV::addGroupingColumns(QTextStream& out, bool withGrouping, const QVariant& value)
{
    // Nothing is written in this case, not even a separator, so the record starts with its first
    // column.
    if (!hasGroupingPart(withGrouping))
        return true;
    for (int level = 0; level < m_groupingLevels; ++level) {
        if (level > 0)
            out << m_separator;
        if (!outEscaped(out, value))
            return false;
    }
    // The part is followed by the record's first column.
    if (!m_columns.isEmpty())
        out << m_separator;
    return true;
}

bool ExporterCSV::outEscaped(QTextStream& out, const QVariant& value)
{
    if (value.isValid()) {
        const QString text = value.toString();
        QString field;
        field.reserve(text.size());
        // Replacing character by character in one pass keeps the added backslashes from being
        // escaped again. With a comma as separator, the value a,b\c becomes a\,b\\c.
        for (const QChar character : text) {
            if (character == QLatin1Char('\\'))
                field += QStringLiteral("\\\\");
            else if (character == m_separator)
                field += m_escapeText;
            else if (character == QLatin1Char('\r'))
                field += QStringLiteral("\\r");
            else if (character == QLatin1Char('\n'))
                field += QStringLiteral("\\n");
            else
                field += character;
        }
        out << field;
    }
    return checkOutStreamState(out);
}

bool ExporterCSV::checkOutStreamState(QTextStream& out)
{
    if (out.status() == QTextStream::Ok)
        return true;
    const QIODevice* device = out.device();
    // The reason is read before the file is closed, because closing resets the device's error
    // text. A stream without a device falls back to the export file's text.
    m_errorText = tr("writing to file failed: %1").arg(device ? device->errorString() : m_exportFile.errorString());
    // The closed file also tells exportToCsv that the failure has been reported, so it does not
    // flush or close again.
    if (m_exportFile.isOpen())
        m_exportFile.close();
    return false;
}
