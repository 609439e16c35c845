#include "ExportCsvOptions.h"

#include "ui_DialogCsvOptions.h"

#include <QDialog>
#include <QPointer>

ExportCsvOptions::ExportCsvOptions() : m_allRows(true), m_headers(true), m_withGrouping(true)
{
}

bool ExportCsvOptions::getOptions(const QString& separator, bool groupingAvailable)
{
    QPointer<QDialog> dialog = new QDialog(nullptr);
    Ui_DialogCsvOptions ui;
    ui.setupUi(dialog);
    (m_allRows ? ui.radioButtonAllRows : ui.radioButtonSelectedRows)->setChecked(true);
    ui.checkBoxHeaders->setChecked(m_headers);
    if (groupingAvailable)
        ui.checkBoxGrouping->setChecked(m_withGrouping);
    else
        ui.checkBoxGrouping->setEnabled(false);
    ui.textSeparator->setText(separator);

    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (!dialog)
        return false;
    if (accepted) {
        m_allRows = ui.radioButtonAllRows->isChecked();
        m_headers = ui.checkBoxHeaders->isChecked();
        if (groupingAvailable)
            m_withGrouping = ui.checkBoxGrouping->isChecked();
        m_separator = ui.textSeparator->text();
    }
    dialog->deleteLater();
    return accepted;
}
