#ifndef CUSTOMBUTTON_H
#define CUSTOMBUTTON_H

#include <QString>
#include <QToolButton>

class QIcon;

// A button that a panel script adds to the status bar of the alarm screen. It carries
// the name of a script action in its property "ctrlActionName"; its icon is an image
// file from the "pictures" folders of the project.
class CustomButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CustomButton(QWidget* parent);

    // A new button, a child of parent; null with the error text set when the action
    // name is empty, both label and icon file are empty, or the icon is not found.
    static CustomButton* create(QWidget* parent, const QString& actionName, const QString& label,
                                const QString& iconFile, const QString& toolTip, QString& error);
    // The icon of the file, looked up in the "pictures" folders of the project paths
    // from the last to the first and then of the installation; owned by the caller.
    // Null with the error text set when no folder has a readable file of that name.
    static QIcon* findIcon(const QString& fileName, QString& error);

    QString getActionName() const;
    // "ctrlActionName".
    static const char* getActionNameProperty();
};

#endif // CUSTOMBUTTON_H
