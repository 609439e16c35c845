#include "ExportCsvOptions.h"

#include "ExporterCSV.h"
#include "ui_DialogCsvOptions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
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
    // A separator that the exporter would not take (none, more than one character, or
    // one that would make the file unreadable) is refused while the dialog is open, so
    // the operator can choose another one.
    QDialog* shown = dialog;
    QObject::disconnect(ui.buttonBox, &QDialogButtonBox::accepted, shown, nullptr);
    const auto acceptReadable = [shown, &ui]() {
        QString error;
        if (!ExporterCSV::isSeparatorValid(ui.textSeparator->text(), error)) {
            QMessageBox::warning(shown, shown->windowTitle(), error, QMessageBox::Ok);
            ui.textSeparator->setFocus();
            ui.textSeparator->selectAll();
            return;
        }
        shown->accept();
    };
    const QMetaObject::Connection checkOnOk =
        QObject::connect(ui.buttonBox, &QDialogButtonBox::accepted, shown, acceptReadable);

    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    // The form goes with this call; the dialog itself only later.
    QObject::disconnect(checkOnOk);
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
