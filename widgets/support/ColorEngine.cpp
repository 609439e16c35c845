#include "ColorEngine.h"

#include "MsgLoggerModel.h"
#include "MsgLoggingMessage.h"

#include <FileSys.h>
#include <Resources.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <limits>

namespace
{
// The blink tick.
const int BlinkIntervalMs = 125;

// Blanks (\s) are any white-space character and word characters (\w) letters, digits,
// marks and the underscore, so the patterns use Unicode properties; numbers are the
// decimal digits 0 to 9.
QRegularExpression pattern(const QString& text)
{
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

// Numbers larger than this make a colour item invalid whatever its scale.
const qint64 LargestColorNumber = 65535;

// The colour of a matched {...} or [...] item; its numbers are captured 1 to 4, the
// fourth (alpha) being optional. Each number is multiplied by factor and truncated;
// an invalid colour when a result lies beyond 255.
QColor colorOfItem(const QRegularExpressionMatch& match, qint64 defaultAlpha, double factor)
{
    int components[4] = {0, 0, 0, 0};
    for (int index = 0; index < 4; ++index) {
        const QString text = match.captured(index + 1);
        bool ok = true;
        const qint64 number = text.isEmpty() ? defaultAlpha : text.toLongLong(&ok);
        if (!ok || number > LargestColorNumber)
            return QColor();
        const qint64 component = qint64(double(number) * factor);
        if (component > 255)
            return QColor();
        components[index] = int(component);
    }
    return QColor(components[0], components[1], components[2], components[3]);
}
// Takes an item of the form from the start of rest: true, with the match, when the
// form matches there; the matched text is then removed from rest.
bool takeItem(const QRegularExpression& form, QString& rest, QRegularExpressionMatch& match)
{
    match = form.match(rest);
    if (!match.hasMatch())
        return false;
    ColorEngine::removeProcessedStringPart(match.captured(0), rest);
    return true;
}
} // namespace

QSharedPointer<ColorEngine> ColorEngine::m_instance;

QSharedPointer<ColorEngine> ColorEngine::getInstance(const MsgLoggingProducer* producer)
{
    if (!m_instance) {
        m_instance.reset(new ColorEngine(producer, nullptr));
        m_instance->loadAllColorDbs();
    }
    return m_instance;
}

ColorEngine::ColorEngine(const MsgLoggingProducer* producer, QObject* parent)
    : QObject(parent), ColorUsageCounter(producer), m_blinkTimer(new QTimer(this))
{
    m_blinkTimer->setInterval(BlinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &ColorEngine::blinkingTimeout);
    m_blinkTimer->start();
}

ColorEngine::~ColorEngine() = default;

bool ColorEngine::shouldReportUnresolved(const MsgLoggingProducer* producer, const QString& name)
{
    if (!MsgLoggingMessage::isLoggedBy(producer, MsgLoggerEnums::Warning))
        return false;
    const QSharedPointer<MsgLoggerModel> log = producer->getLogBuffer();
    if (!log)
        return true;
    auto reports = m_unresolvedReports.find(log.data());
    if (reports == m_unresolvedReports.end() || reports->m_log.toStrongRef() != log) {
        // A new log, possibly where one that has gone was: the reports of gone logs go.
        for (auto it = m_unresolvedReports.begin(); it != m_unresolvedReports.end();) {
            if (it->m_log.isNull())
                it = m_unresolvedReports.erase(it);
            else
                ++it;
        }
        reports = m_unresolvedReports.insert(log.data(), UnresolvedReports{log, QSet<QString>()});
    }
    if (reports->m_names.contains(name))
        return false;
    reports->m_names.insert(name);
    return true;
}

void ColorEngine::forgetUnresolvedReports(const MsgLoggingProducer* producer)
{
    const QSharedPointer<MsgLoggerModel> log = producer ? producer->getLogBuffer() : QSharedPointer<MsgLoggerModel>();
    if (log)
        m_unresolvedReports.remove(log.data());
}

QSharedPointer<Color> ColorEngine::getColor(const QString& name) const
{
    const auto found = m_colors.constFind(name);
    if (found != m_colors.constEnd())
        return found.value();
    // Any other name is taken as a colour definition; its failures are logged once,
    // as the result is cached.
    QSharedPointer<Color> color = QSharedPointer<Color>::create(this, name);
    parseColorValue(this, color, name);
    color->ensureNotEmpty();
    m_colors.insert(name, color);
    return color;
}

void ColorEngine::loadAllColorDbs()
{
    const QVector<QString> files = getColorDbs();
    // Without a database every colour name of the project fails; say once where the
    // files were looked for, rather than leaving only the failures of single names.
    if (files.isEmpty()) {
        QStringList folders = colorDbFolders();
        folders.removeDuplicates();
        MSG_LOG(this, MsgLoggerEnums::Warning) << "no color database found, searched: "
                                               << folders.join(QStringLiteral(", "));
    }
    for (const QString& fileName : files)
        addColorDatabase(fileName);
    addApplicationPaletteColors();
    resolveAliases();
}

QVector<QString> ColorEngine::getColorDbs() const
{
    QVector<QString> files;
    const QStringList folders = colorDbFolders();
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (dir.exists())
            addColorDbOfDir(dir, files);
    }
    return files;
}

QStringList ColorEngine::colorDbFolders() const
{
    QVector<CharString> paths;
    for (size_t index = Resources::getNumberOfProjectPaths(); index-- > 0;)
        paths.append(Resources::getProjectPath(index));
    paths.append(Resources::getInstallationPath());
    QStringList folders;
    for (const CharString& path : qAsConst(paths)) {
        const QString pathText = path.toQString();
        if (!pathText.isEmpty())
            folders.append(pathText + QStringLiteral("colorDB") + QLatin1Char(FileSys::PATH_CHAR));
    }
    return folders;
}

void ColorEngine::addColorDbOfDir(const QDir& dir, QVector<QString>& files) const
{
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QFileInfoList fileInfos = dir.entryInfoList(QDir::Files | QDir::Readable, order);
    for (const QFileInfo& info : fileInfos)
        files.append(info.absoluteFilePath());
    // Links to folders are not followed: a link to a folder above would never end.
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, order);
    for (const QFileInfo& info : folders)
        addColorDbOfDir(QDir(info.absoluteFilePath()), files);
}

void ColorEngine::addColorDatabase(const QString& fileName)
{
    const QMap<QString, QSharedPointer<Color> > colors = parseColorDatabaseFile(this, fileName);
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        m_colors.insert(it.key(), it.value());
}

void ColorEngine::addApplicationPaletteColors()
{
    addApplicationPaletteColor(QStringLiteral("_3DFace"), QPalette::Window);
    addApplicationPaletteColor(QStringLiteral("_3DText"), QPalette::WindowText);
    addApplicationPaletteColor(QStringLiteral("_Button"), QPalette::Button);
    addApplicationPaletteColor(QStringLiteral("_ButtonText"), QPalette::ButtonText);
    addApplicationPaletteColor(QStringLiteral("_ButtonShadow"), QPalette::Shadow);
    addApplicationPaletteColor(QStringLiteral("_Window"), QPalette::Base);
    addApplicationPaletteColor(QStringLiteral("_WindowText"), QPalette::Text);
    addApplicationPaletteColor(QStringLiteral("_ToolTip"), QPalette::ToolTipBase);
    addApplicationPaletteColor(QStringLiteral("_ToolTipText"), QPalette::ToolTipText);
    const QString transparent = QStringLiteral("_Transparent");
    m_colors.insert(transparent, QSharedPointer<Color>::create(this, transparent, QColor(0, 0, 0, 0)));
}

void ColorEngine::addApplicationPaletteColor(const QString& name, QPalette::ColorRole role)
{
    const QColor color = QGuiApplication::palette().color(QPalette::Active, role);
    m_colors.insert(name, QSharedPointer<Color>::create(this, name, color));
}

void ColorEngine::resolveAliases()
{
    for (const QSharedPointer<Color>& color : qAsConst(m_colors))
        color->resolveAliases(m_colors);
}

QMap<QString, QSharedPointer<Color> > ColorEngine::parseColorDatabaseFile(const MsgLoggingProducer* producer,
                                                                         const QString& fileName)
{
    QMap<QString, QSharedPointer<Color> > colors;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return colors;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        const QSharedPointer<Color> color = parseColorLine(producer, line);
        if (color)
            colors.insert(color->getName(), color);
    }
    return colors;
}

QSharedPointer<Color> ColorEngine::parseColorLine(const MsgLoggingProducer* producer, QString line)
{
    // A quoted text takes as much as the rest of the form allows (greedy).
    static const QRegularExpression definitionLine = pattern(QStringLiteral("^\\s*(\".+\")\\s+N\\s+(.*)$"));
    static const QRegularExpression aliasLine = pattern(QStringLiteral("^\\s*(\".+\")\\s+(\".+\")\\s*$"));
    // Only numbers and blanks: the form (\s*\d+\s*)+ written without nested repetition.
    static const QRegularExpression numberLine = pattern(QStringLiteral("^\\s*[0-9][\\s0-9]*$"));

    QRegularExpressionMatch match = definitionLine.match(line);
    if (!match.hasMatch())
        match = aliasLine.match(line);
    if (!match.hasMatch()) {
        if (!numberLine.match(line).hasMatch()) {
            MSG_LOG(producer, MsgLoggerEnums::Warning) << "the syntax of color line was not recognized: " << line;
        }
        return QSharedPointer<Color>();
    }
    const QString name = match.captured(1).trimmed().remove(QLatin1Char('"'));
    const QString definition = match.captured(2).trimmed();
    QSharedPointer<Color> color = QSharedPointer<Color>::create(producer, name);
    if (!parseColorValue(producer, color, definition))
        return QSharedPointer<Color>();
    return color;
}

bool ColorEngine::parseColorValue(const MsgLoggingProducer* producer, QSharedPointer<Color>& color,
                                  const QString& definition)
{
    static const QRegularExpression blinkingDefinition = pattern(QStringLiteral("^<.+>$"));
    if (!color)
        return false;
    const bool blinking = blinkingDefinition.match(definition).hasMatch();
    QString rest = blinking ? definition.mid(1, definition.size() - 2) : definition;
    while (!rest.isEmpty()) {
        if (!parseNextColorDef(producer, rest, blinking, color)) {
            MSG_LOG(producer, MsgLoggerEnums::Warning)
                << "failed to parse color definition: " << definition << ", stopped on: " << rest;
            return false;
        }
    }
    return true;
}

bool ColorEngine::parseNextColorDef(const MsgLoggingProducer* producer, QString& rest, bool blinking,
                                    QSharedPointer<Color>& color)
{
    static const QRegularExpression duration = pattern(QStringLiteral("^[0-9]+"));
    QColor value = takeColor255Based(producer, rest);
    if (!value.isValid())
        value = takeColor100Based(producer, rest);
    QString alias;
    if (!value.isValid())
        alias = takeColorAlias(producer, rest);
    if (!value.isValid() && alias.isEmpty()) {
        MSG_LOG(producer, MsgLoggerEnums::Warning)
            << "unexpected syntax: don't known how to take next color from: " << rest;
        return false;
    }

    int ticks = 0;
    if (blinking) {
        const QRegularExpressionMatch match = duration.match(rest);
        // An item without a duration is skipped.
        if (!match.hasMatch())
            return true;
        const QString number = match.captured(0);
        removeProcessedStringPart(number, rest);
        bool ok = false;
        ticks = number.toInt(&ok);
        if (!ok)
            ticks = std::numeric_limits<int>::max();
        // A zero duration ends the definition.
        if (ticks < 1) {
            rest.clear();
            return true;
        }
    }
    if (value.isValid())
        color->addEntry(QSharedPointer<Color::ColorEntry>::create(color.data(), value, ticks));
    else
        color->addEntry(QSharedPointer<Color::ColorEntry>::create(color.data(), alias, ticks));
    return true;
}

QColor ColorEngine::takeColor255Based(const MsgLoggingProducer* producer, QString& rest)
{
    static const QRegularExpression item =
        pattern(QStringLiteral("^\\{\\s*([0-9]+)\\s*,\\s*([0-9]+)\\s*,\\s*([0-9]+)(?:\\s*,\\s*([0-9]+))?\\s*\\}"));
    QRegularExpressionMatch match;
    if (!takeItem(item, rest, match))
        return QColor();
    MSG_LOG(producer, MsgLoggerEnums::Debug) << "255 based: " << match.captured(0);
    return colorOfItem(match, 255, 1.0);
}

QColor ColorEngine::takeColor100Based(const MsgLoggingProducer* producer, QString& rest)
{
    static const QRegularExpression item =
        pattern(QStringLiteral("^\\[\\s*([0-9]+)\\s*,\\s*([0-9]+)\\s*,\\s*([0-9]+)(?:\\s*,\\s*([0-9]+))?\\s*\\]"));
    QRegularExpressionMatch match;
    if (!takeItem(item, rest, match))
        return QColor();
    MSG_LOG(producer, MsgLoggerEnums::Debug) << "100 based: " << match.captured(0);
    // Percent: 100 gives 254, as 2.55 is slightly less in double precision.
    return colorOfItem(match, 100, 2.55);
}

QString ColorEngine::takeColorAlias(const MsgLoggingProducer* producer, QString& rest)
{
    // Runs of word characters with blanks around them, (\s*\w+\s*)+, written without
    // nested repetition.
    static const QRegularExpression item = pattern(QStringLiteral("^\"\\s*\\w[\\s\\w]*\""));
    QRegularExpressionMatch match;
    if (!takeItem(item, rest, match))
        return QString();
    MSG_LOG(producer, MsgLoggerEnums::Debug) << "alias: " << match.captured(0);
    return match.captured(0).remove(QLatin1Char('"'));
}

void ColorEngine::removeProcessedStringPart(const QString& processed, QString& rest)
{
    rest = rest.mid(processed.size()).trimmed();
    if (rest.startsWith(QLatin1Char(','))) {
        rest.remove(0, 1);
        rest = rest.trimmed();
    }
}

void ColorEngine::blinkingTimeout()
{
    // A receiver of colorChanged may add colours to the table: the walk goes over the
    // table as it was when the tick began.
    const QMap<QString, QSharedPointer<Color> > colors = m_colors;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        if (it.value()->blinkTick() && isColorUsed(it.key()))
            emit colorChanged(it.key(), it.value()->getCurrentColor());
    }
}
