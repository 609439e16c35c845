// The host program: runs a widget plug-in on the simulated platform, as the
// platform's user-interface manager and a panel script would, on one panel or on two.

#include "EwoLibrary.h"
#include "HostScript.h"
#include "PanelHost.h"
#include "SimProject.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <memory>

namespace {
// A project of one own system, for runs without a description.
const char* const defaultProject = R"({"systems": [{"number": 1, "name": "System1", "own": true}]})";
}

// Exit code 2 stands for a wrong command line or a failed set-up, both found before the event loop
// starts. After that the code is whatever the event loop returns, which is the script's own code
// when finished ends the program.
int main(int argc, char* argv[])
{
    // Without a display the panel runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plug-in from the environment, so the variable above has
    // to be set before this line.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ewohost"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs a widget plug-in on the simulated platform: sets up the project, places the widget on a panel, "
        "runs the command script and prints every event. Offscreen (no display, or QT_QPA_PLATFORM=offscreen) "
        "it exits when the script ends; in a window it stays until the window is closed or the script quits."));
    parser.addHelpOption();
    const QCommandLineOption projectOption({QStringLiteral("p"), QStringLiteral("project")},
                                           QStringLiteral("The project description (JSON)."), QStringLiteral("file"));
    const QCommandLineOption scriptOption({QStringLiteral("s"), QStringLiteral("script")},
                                          QStringLiteral("The command script."), QStringLiteral("file"));
    const QCommandLineOption screensOption(
        QStringLiteral("screens"),
        QStringLiteral("How many screens of the plug-in to place, each on a panel of its own: 1 (default) or 2."),
        QStringLiteral("count"), QStringLiteral("1"));
    parser.addOption(projectOption);
    parser.addOption(scriptOption);
    parser.addOption(screensOption);
    parser.addPositionalArgument(QStringLiteral("widget"),
                                 QStringLiteral("The widget plug-in: a file of the widgets folder beside the host "
                                                "(DRAVIK.ewo, Hovrin.ewo) or a path."));
    // On --help or an unknown option, process() prints its text and ends the program itself, so
    // the code below sees only options that parsed.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1) {
        err << "ewohost: name one widget plug-in\n" << parser.helpText();
        return 2;
    }
    bool screensRead = false;
    // The flag tells a failed conversion from a number: "2x" gives 0 with screensRead false, while
    // "0" converts and is then refused by the range check.
    const int screens = parser.value(screensOption).toInt(&screensRead);
    if (!screensRead || screens < 1 || screens > PanelHost::maxScreens) {
        err << "ewohost: --screens takes 1 or " << PanelHost::maxScreens << ", not \"" << parser.value(screensOption)
            << "\"\n";
        return 2;
    }

    // The host lives in the bin folder of the installation.
    const QDir binDir(QApplication::applicationDirPath());
    SimProject project;
    // With the program in /opt/sim/bin this gives /opt/sim; cleanPath() removes the "bin/.." that
    // absoluteFilePath() leaves in.
    project.setDefaultInstallationPath(QDir::cleanPath(binDir.absoluteFilePath(QStringLiteral(".."))));
    HostScript script;
    QString error;
    // The chain stops at the first failure, so error still holds the message of the step that
    // failed. The project is set up before the plug-in is loaded and placed, so the widget finds
    // its data points from the start.
    const bool ready =
        (parser.isSet(projectOption) ? project.load(parser.value(projectOption), error)
                                     : project.read(defaultProject, QDir::currentPath(), error)) &&
        project.setUp(error) && (!parser.isSet(scriptOption) || script.load(parser.value(scriptOption), error));
    EwoLibrary library(EwoLibrary::resolve(parser.positionalArguments().at(0),
                                           binDir.absoluteFilePath(QStringLiteral("widgets"))));
    // Created after the library, so on an early return the panels are destroyed first, while the
    // library object still exists. The pointer also allows the host to be destroyed by hand before
    // main() ends.
    auto hostOwner = std::make_unique<PanelHost>(out);
    PanelHost& host = *hostOwner;
    if (!ready || !library.load(error) || !host.place(library, error, screens)) {
        err << "ewohost: " << error << '\n';
        return 2;
    }
    QObject::connect(&project, &SimProject::stepFailed, &host, &PanelHost::reportError);

    // Asks the platform really in use, which covers both the fallback above and a value the user
    // has set.
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                           QGuiApplication::platformName() == QLatin1String("minimal");
    QObject::connect(&host, &PanelHost::finished, &app, [&](int exitCode) {
        if (offscreen || host.quitRequested())
            QApplication::exit(exitCode);
        else
            out << "the script has ended; close the window to quit" << Qt::endl;
    });
    // Started only after finished is connected, so the end of the script reaches the handler.
    // Without --script the command list is that of a HostScript that loaded nothing.
    host.run(script.commands());
    const int exitCode = QApplication::exec();
    // The screens go before the program ends, and with them what they left to be deleted
    // later: the sources they held stop their worker threads while the program still runs.
    hostOwner.reset();
    // The event loop has ended, so deleteLater() requests would stay queued without this; the null
    // receiver takes in every object of this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}
