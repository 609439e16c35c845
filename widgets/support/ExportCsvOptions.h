#ifndef EXPORTCSVOPTIONS_H
#define EXPORTCSVOPTIONS_H

#include <QString>

// The choices of the interactive CSV export, kept from one export to the next, and
// the modal dialog in which the operator makes them.
class ExportCsvOptions
{
public:
    ExportCsvOptions();

    // Shows the dialog with the stored choices and the separator; on OK stores the
    // choices and returns true, on Cancel changes nothing and returns false. Without
    // grouping available the grouping choice is disabled and kept as it was. OK with
    // a separator that ExporterCSV does not take (ExporterCSV::isSeparatorValid)
    // shows why and leaves the dialog open.
    bool getOptions(const QString& separator, bool groupingAvailable);

    QString m_separator;
    bool m_allRows;
    bool m_headers;
    bool m_withGrouping;
};

#endif // EXPORTCSVOPTIONS_H
