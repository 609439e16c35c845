#ifndef SYSTEMSELECTIONTABLE_H
#define SYSTEMSELECTIONTABLE_H

#include "MsgLoggingProducer.h"
#include "PopupFrame.h"

#include <QString>
#include <QStringList>

class SystemSelectionModel;
class Ui_SystemSelectionTable;

// The popup in which the operator chooses the systems of an archive query: a grid
// of check boxes, a wildcard filter that highlights matching systems, buttons
// that select or unselect all matching systems, and counters.
class SystemSelectionTable : public PopupFrame, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SystemSelectionTable(const MsgLoggingProducer* producer, QWidget* parent);
    ~SystemSelectionTable() override;

    // An error text, and no change, for a name that is not an archive system.
    QString setSelectedSystems(const QStringList& names);
    // Applies the names on the first call in the popup's life only.
    void setInitial(const QStringList& names);
    int getTotalSystemCount() const;
    QStringList getSelectedSystems() const;

signals:
    void selectionChanged(int nSelected, int nTotal);

public slots:
    void filterTextChanged(const QString& text);
    void buttonClicked();
    void sysSelectionChanged(int nSelected, int nTotal);

private:
    Ui_SystemSelectionTable* m_ui;
    SystemSelectionModel* m_model;
};

#endif // SYSTEMSELECTIONTABLE_H
