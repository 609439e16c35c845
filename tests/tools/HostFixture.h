#ifndef HOSTFIXTURE_H
#define HOSTFIXTURE_H

#include "EwoLibrary.h"
#include "PanelHost.h"
#include "SimProject.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

// The test widget plug-in, loaded through the host's loading code and placed on a
// panel of the host, over a small project: systems Sys1 (own) and Sys2, data points
// pump (Sys1) and pump2 (Sys2) of type T with a bool element "a" and a string element
// "text". The host's output is collected.
class HostFixture
{
public:
    HostFixture();

    // The path of a test widget plug-in file.
    static QString widgetFile(const QString& name);
    // The description of the small project.
    static QByteArray project();

    // Sets up the project and places the plug-in on that many screens; false with the
    // error.
    bool setUp(QString& error, int screens = 1);

    PanelHost& host() { return m_host; }
    // The output lines printed since the last call.
    QStringList takeLines();
    // Runs one script line through the host; false with the error.
    bool command(const QString& line, QString& error);
    // A property of the test plug-in's object.
    QVariant objectProperty(const char* name) const;
    // The value of an element as the platform answers a read; "<not read>" when the
    // read fails.
    static QVariant value(const QString& dpe);

private:
    QString m_output;
    QTextStream m_stream;
    SimProject m_project;
    EwoLibrary m_library;
    PanelHost m_host;
};

#endif // HOSTFIXTURE_H
