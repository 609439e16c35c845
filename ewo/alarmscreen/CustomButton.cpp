/*
 * Builds tool buttons from a label, an icon file or both. create checks its input and lets
 * findIcon load the image before it allocates the button, so a refusal leaves no half-built widget
 * under the parent. The action name is kept as a dynamic property, which getActionName reads back
 * under the same key.
 */
#include "CustomButton.h"

#include "FileSys.h"
#include "Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QScopedPointer>
#include <QStringList>
#include <QVariant>

CustomButton::CustomButton(QWidget* parent) : QToolButton(parent) {}

CustomButton* CustomButton::create(QWidget* parent, const QString& actionName, const QString& label,
                                   const QString& iconFile, const QString& toolTip, QString& error)
{
    if (actionName.isEmpty()) {
        error = tr("action name for custom button must be non-empty");
        return nullptr;
    }
    if (label.isEmpty() && iconFile.isEmpty()) {
        error = tr("Either label or icon file must be non-empty for custom button");
        return nullptr;
    }
    // The scoped pointer frees the icon from findIcon on every way out; the button keeps its own
    // copy.
    QScopedPointer<QIcon> icon;
    if (!iconFile.isEmpty()) {
        icon.reset(findIcon(iconFile, error));
        if (!icon)
            return nullptr;
    }
    CustomButton* button = new CustomButton(parent);
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (icon) {
        button->setIcon(*icon);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setToolTip(toolTip);
    button->setProperty(getActionNameProperty(), actionName);
    return button;
}

QIcon* CustomButton::findIcon(const QString& fileName, QString& error)
{
    QStringList folders;
    const QString pictures = QStringLiteral("pictures") + QLatin1Char(FileSys::PATH_CHAR);
    // An unsigned index cannot go below zero, so it is tested first and lowered afterwards: 3
    // paths give 2, 1, 0, and 0 paths skip the loop.
    for (size_t index = Resources::getNumberOfProjectPaths(); index-- > 0;)
        folders.append(Resources::getProjectPath(index).toQString() + pictures);
    const QString installation = Resources::getInstallationPath().toQString();
    if (!installation.isEmpty())
        folders.append(installation + pictures);

    // The first hit wins, so a later project path hides a file of the same name in an earlier one.
    for (const QString& folder : qAsConst(folders)) {
        const QFileInfo file(QDir(folder), fileName);
        if (file.isFile() && file.isReadable())
            return new QIcon(file.absoluteFilePath());
    }
    error = tr("file '%1' is not found in: %2").arg(fileName, folders.join(QLatin1Char(' ')));
    return nullptr;
}

QString CustomButton::getActionName() const
{
    return property(getActionNameProperty()).toString();
}

const char* CustomButton::getActionNameProperty()
{
    static const char* const name = "ctrlActionName";
    return name;
}
