#ifndef EWOLIBRARY_H
#define EWOLIBRARY_H

#include "BaseExternWidget.h"

#include <QLibrary>
#include <QString>

class QWidget;

// One widget plug-in file, loaded as the user-interface manager loads it: the file's
// getVersionString must name the interface version this host implements, and its
// createExternWidget makes the object of each placement. A loaded file stays loaded
// for the life of the process.
class EwoLibrary
{
public:
    // The widget interface version the host implements.
    static const QString interfaceVersion;

    // A plain file name ("DRAVIK.ewo", or "DRAVIK" without the suffix) is looked up in
    // widgetDir; a name with a folder part is taken as it is.
    static QString resolve(const QString& nameOrPath, const QString& widgetDir);

    explicit EwoLibrary(const QString& fileName);

    // Loads the file and checks its entry points; false with an error text.
    bool load(QString& error);
    // A new object of the loaded file, a Qt child of parent; null with an error text.
    BaseExternWidget* create(QWidget* parent, QString& error);

    QString fileName() const { return m_fileName; }
    // The version the file gave; empty before loading.
    QString version() const { return m_version; }

private:
    QString m_fileName;
    QLibrary m_library;
    QString m_version;
    CreateExternWidgetFunction m_create = nullptr;
};

#endif // EWOLIBRARY_H
