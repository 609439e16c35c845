/*
 * Loads the alarm screen's user settings from a datapoint or a JSON text and writes them back as
 * JSON. Reading and writing both go through the table from getAllJsonMethods(), which ties a JSON
 * key to one parse method and one write method. The parse methods store into members and return
 * false on failure, mostly with the reason in m_errorText; the write methods insert their value
 * under the key they are given. fillFromDp() calls reset() first, because the list settings are
 * appended to rather than replaced. The default filter action is the exception: it is not part of
 * the JSON but comes from a second datapoint element.
 */
#include "UserSettings.h"

#include "FilterRuleContainer.h"
#include "MsgLoggingMessage.h"
#include "SynchDpAccess.h"
#include "WildcardConfig.h"

#include <QJsonArray>
#include <QMetaEnum>

namespace {
// Runs parallel to filterViewLocationValues(): the name at an index belongs to the value at the
// same index. A new location has to be added to both lists at the same position, or parseChoice()
// and writeChoice() would pair the wrong entries.
const QStringList& filterViewLocationNames()
{
    static const QStringList names{QStringLiteral("none"), QStringLiteral("left"), QStringLiteral("right"),
                                   QStringLiteral("top"), QStringLiteral("bottom")};
    return names;
}

const QList<int>& filterViewLocationValues()
{
    static const QList<int> values{UserSettings::None, UserSettings::Left, UserSettings::Right, UserSettings::Top,
                                   UserSettings::Bottom};
    return values;
}

// Parallel to severityValues() by index, for example "warning" and MsgLoggerEnums::Warning both at
// index 2. The texts are also what gets stored in the JSON, so renaming one makes settings that
// already hold the old text fail to parse.
const QStringList& severityNames()
{
    static const QStringList names{QStringLiteral("none"), QStringLiteral("critical"), QStringLiteral("warning"),
                                   QStringLiteral("info"), QStringLiteral("debug")};
    return names;
}

const QList<int>& severityValues()
{
    static const QList<int> values{MsgLoggerEnums::Disabled, MsgLoggerEnums::Critical, MsgLoggerEnums::Warning,
                                   MsgLoggerEnums::Info, MsgLoggerEnums::Debug};
    return values;
}

// Finds the enumeration by its name as text, so renaming DravikAreaVisibility still compiles but
// makes the lookup return an invalid QMetaEnum. No visibility text would then be recognised by
// parseDravikAreaVisibility().
QMetaEnum areaVisibilityEnum()
{
    const QMetaObject& meta = UserSettings::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator("DravikAreaVisibility"));
}
}

UserSettings::UserSettings(const MsgLoggingProducer* producer)
    : JsonWriterParser(producer)
    , m_groupingConfig(producer, QString())
    , m_defaultFilter(producer, QString())
    , m_pauseModeConfiguration(producer)
{
    m_formatVersion = 1;
}

// Copies member by member. The visible columns and sorting columns are held by shared pointers, so
// a copy has its own lists but points to the same column objects until it is reset or filled
// again.
UserSettings::UserSettings(const UserSettings& other) = default;

UserSettings& UserSettings::operator=(const UserSettings& other) = default;

UserSettings::~UserSettings() = default;

// Reads both datapoint elements in one call, parses the JSON first and then checks the filter
// action. The return value and m_valid are separate: an empty name returns true but leaves m_valid
// false from reset(), while a failed read or a failed parse returns false.
bool UserSettings::fillFromDp(const QString& dpName)
{
    reset();
    if (dpName.isEmpty())
        return true;

    // The order fixes the meaning of the result: values.at(0) below is the settings text and
    // values.at(1) the default filter action.
    const QStringList names{QStringLiteral("%1.SettingJSON").arg(dpName), QStringLiteral("%1.DefaultFilter").arg(dpName)};
    SynchDpAccess access(this);
    QVariant result;
    if (!access.dpGet(names, result))
    {
        // After a failed dpGet() the result variant is used as the carrier of the error message,
        // not of any values.
        m_errorText = result.toString();
        MSG_LOG(this, MsgLoggerEnums::Critical)
            << "Reading DPE values of " << dpName << " for UserSettings failed: " << m_errorText;
        return false;
    }

    if (!result.canConvert<QVariantList>())
    {
        m_errorText = result.toString();
        MSG_LOG(this, MsgLoggerEnums::Critical) << "dpGet() failed user settings DP '" << dpName << ": " << m_errorText;
    }
    else
    {
        const QVariantList values = result.toList();
        // One value is expected for each of the two requested elements; the check keeps the at(0)
        // and at(1) calls below within the list.
        if (values.size() != 2)
        {
            m_errorText = QStringLiteral("unexpected size of dpGet() result when reading user settings from '%1': %2")
                              .arg(dpName)
                              .arg(values.size());
            MSG_LOG(this, MsgLoggerEnums::Critical) << m_errorText;
        }
        else
        {
            if (!parseConfigText(values.at(0).toString()))
            {
                // The datapoint name is put in front of the parser's own message. Passing both
                // texts to a single arg() call keeps a percent sign in either of them from being
                // taken for a placeholder.
                m_errorText = QStringLiteral("Parsing user settings from DP %1 failed: %2").arg(dpName, m_errorText);
                m_valid = false;
                return false;
            }
            // Runs only after the JSON was parsed. A number out of range gives Keep and fills
            // m_errorText, which makes m_valid false below although the JSON settings have already
            // been taken over.
            m_defaultFilterAction = checkfilterAction(values.at(1).toInt(), m_errorText);
        }
    }
    m_valid = m_errorText.isEmpty();
    return true;
}

// Leaves m_valid alone, because fillFromDp() can decide on it only after the filter action has
// been checked as well. Text that is to set m_valid by itself goes through parseJsonText().
bool UserSettings::parseConfigText(const QString& text)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "config text: " << text;
    return parseFromText(text, QStringLiteral("the root of user settings JSON configuration is not object"), false);
}

// Does not call reset(), so columns, sorting columns and filter set names from the text are added
// to those already present. Call reset() before it to replace them.
bool UserSettings::parseJsonText(const QString& text)
{
    MSG_LOG(this, MsgLoggerEnums::Debug) << "user settings JSON text text: " << text;
    return parseFromText(text, QStringLiteral("the root of user settings JSON text is not object"), true);
}

// Common part of the two text readers. notObjectText is the message for a text whose root is not
// an object; setValid chooses between parse(), which stores the outcome in m_valid, and the same
// table-driven parsing without touching m_valid.
bool UserSettings::parseFromText(const QString& text, const QString& notObjectText, bool setValid)
{
    // Texts are UTF-8, so that no character turns into the single-character wildcard "?".
    QJsonObject object;
    if (!jsonTextToObject(text, notObjectText, object))
        return false;
    // Stands for the top of the document in error messages that print the path, since the root
    // object has no key of its own.
    const QStringList path{QStringLiteral("<root>")};
    if (setValid)
        return parse(path, object);
    return parseJsonValue(this, path, object, getAllJsonMethods());
}

bool UserSettings::parse(const QStringList& path, const QJsonValue& value)
{
    m_valid = parseJsonValue(this, path, value, getAllJsonMethods());
    return m_valid;
}

// A null value means that writing failed; a written result is an object. The writers for nested
// settings in this class test the results of their children in the same way, with isNull().
QJsonValue UserSettings::toJson(const QStringList& path)
{
    QJsonValue result;
    if (!writeToJsonValue(this, path, result, getAllJsonMethods()))
        return QJsonValue();
    return result;
}

// Emptying the three lists of columns, sorting columns and filter set names is what keeps a second
// load from doubling them, as their parse methods only append. m_valid stays false until a later
// parse or fillFromDp() sets it.
void UserSettings::reset()
{
    // The switches, the table font, the popup severity, the default filter action
    // and the pause mode keep their values.
    m_errorText.clear();
    m_error = false;
    m_filterWidgetVisibility = Expanded;
    m_footerWidgetVisibility = Expanded;
    m_filterViewLocation = None;
    m_visibleColumns.clear();
    m_sortingOrder.clear();
    m_filterSetDps.clear();
    m_autoConnectFilter.clear();
    m_groupingConfig.reset();
    m_alarmScreenBackground.clear();
    m_defaultFilter.clear();
    m_valid = false;
}

// Accepts the whole range from Keep to Clear, both included, so the enumerators between them must
// have no gaps. error is written only on failure and never cleared here; fillFromDp() relies on
// that when it derives m_valid from m_errorText.
UserSettings::DefaultFilterAction UserSettings::checkfilterAction(int value, QString& error)
{
    if (value >= Keep && value <= Clear)
        return static_cast<DefaultFilterAction>(value);
    error = QStringLiteral("unexpected value %1 for DefaultFilterAction").arg(value);
    return Keep;
}

// The single place where keys are bound to methods: a setting without an entry here is neither
// read nor written. Since one key serves both directions, changing its spelling cuts the link to
// settings already stored under the old one. The keys are case-sensitive, and a few start with a
// capital letter.
QMap<QString, UserSettings::Methods> UserSettings::getAllJsonMethods()
{
    QMap<QString, Methods> methods;
    // The version pair comes from the base classes, while the other entries are methods of this
    // class.
    methods.insert(QStringLiteral("Version"), Methods(&JsonParser::parseVersion, &JsonWriterParser::writeVersion));
    methods.insert(QStringLiteral("showFilterWidget"),
                   Methods(&UserSettings::parseFilterWidgetVisibility, &UserSettings::writeFilterWidgetVisibility));
    methods.insert(QStringLiteral("showFooterWidget"),
                   Methods(&UserSettings::parseFooterWidgetVisibility, &UserSettings::writeFooterWidgetVisibility));
    methods.insert(QStringLiteral("showFilterView"),
                   Methods(&UserSettings::parseShowFilterView, &UserSettings::writeShowFilterView));
    methods.insert(QStringLiteral("showExportCsv"),
                   Methods(&UserSettings::parseShowExportCsv, &UserSettings::writeShowExportCsv));
    methods.insert(QStringLiteral("showSourceModeSelector"),
                   Methods(&UserSettings::parseShowSourceModeSelector, &UserSettings::writeSourceModeSelector));
    methods.insert(QStringLiteral("filterSetDps"),
                   Methods(&UserSettings::parseFilterSetDps, &UserSettings::writeFilterSetDps));
    methods.insert(QStringLiteral("visibleColumns"), Methods(&UserSettings::parseColumns, &UserSettings::writeColumns));
    methods.insert(QStringLiteral("sortingOrder"),
                   Methods(&UserSettings::parseSortingOrder, &UserSettings::writeSortingOrder));
    methods.insert(QStringLiteral("GroupingConfiguration"),
                   Methods(&UserSettings::parseGroupConfig, &UserSettings::writeGroupConfig));
    methods.insert(QStringLiteral("singleRowPerPair"),
                   Methods(&UserSettings::parseSingleRowPerPair, &UserSettings::writeSingleRowPerPair));
    methods.insert(QStringLiteral("allowSwitchPairMode"),
                   Methods(&UserSettings::parseAllowSwitchPairMode, &UserSettings::writeAllowSwitchPairMode));
    methods.insert(QStringLiteral("showConnectMap"),
                   Methods(&UserSettings::parseShowConnectMap, &UserSettings::writeShowConnectMap));
    methods.insert(QStringLiteral("useSystemConnectDialog"),
                   Methods(&UserSettings::parseUseSystemConnectDialog, &UserSettings::writeUseSystemConnectDialog));
    methods.insert(QStringLiteral("tableFont"), Methods(&UserSettings::parseTableFont, &UserSettings::writeTableFont));
    methods.insert(QStringLiteral("defaultFilter"),
                   Methods(&UserSettings::parseDefaultFilter, &UserSettings::writeDefaultFilter));
    methods.insert(QStringLiteral("overrideDefaultAutoConnectRules"),
                   Methods(&UserSettings::parseOverrideDefaultAutoConnectRules,
                           &UserSettings::writeOverrideDefaultAutoConnectRules));
    methods.insert(QStringLiteral("autoConnectIncludes"),
                   Methods(&UserSettings::parseAutoConnectIncludes, &UserSettings::writeAutoConnectIncludes));
    methods.insert(QStringLiteral("autoConnectExcludes"),
                   Methods(&UserSettings::parseAutoConnectExcludes, &UserSettings::writeAutoConnectExcludes));
    methods.insert(QStringLiteral("useSpoilerForFilter"),
                   Methods(&UserSettings::parseUseSpoilerForFilter, &UserSettings::writeUseSpoilerForFilter));
    methods.insert(QStringLiteral("useSpoilerForStatusBar"),
                   Methods(&UserSettings::parseUseSpoilerForStatusBar, &UserSettings::writeUseSpoilerForStatusBar));
    methods.insert(QStringLiteral("useSpoilerForFilterView"),
                   Methods(&UserSettings::parseUseSpoilerForFilterView, &UserSettings::writeUseSpoilerForFilterView));
    methods.insert(QStringLiteral("backgroundColor"),
                   Methods(&UserSettings::parseAlarmScreenBackgroundCss, &UserSettings::writeAlarmScreenBackgroundCss));
    methods.insert(QStringLiteral("pauseModeConfiguration"),
                   Methods(&UserSettings::parsePauseModeConfiguration, &UserSettings::writePauseModeConfiguration));
    methods.insert(QStringLiteral("popupLogSeverity"),
                   Methods(&UserSettings::parsePopupLogSeverity, &UserSettings::writePopupLogSeverity));
    return methods;
}

// Shared by the writers of the on/off settings. It cannot fail; the constant true is there to
// match the result type of the write methods in the table.
bool UserSettings::writeBoolean(const QString& key, QJsonObject& object, bool value)
{
    object.insert(key, value);
    return true;
}

// Turns a text into a number through two parallel lists. For "right" with the filter view lists,
// indexOf() gives 2 and values.at(2) is UserSettings::Right. The match is exact and
// case-sensitive, so "Right" is refused. target is changed only on success, and expected serves
// only the error message.
bool UserSettings::parseChoice(const QStringList& path, const QJsonValue& value, const QStringList& names,
                               const QList<int>& values, const QString& expected, int& target)
{
    QString text;
    if (!jsonValueToNative(path, value, text))
        return false;
    const int index = names.indexOf(text);
    if (index < 0)
    {
        m_errorText = QStringLiteral("unexpected value %1 for %2, expected one of: %3")
                          .arg(text, jsonHierarchyToString(path), expected);
        return false;
    }
    target = values.at(index);
    return true;
}

// The reverse of parseChoice(): the value is searched first and its index picks the name.
bool UserSettings::writeChoice(const QString& key, QJsonObject& object, const QStringList& names,
                               const QList<int>& values, int value)
{
    const int index = values.indexOf(value);
    // A value missing from the list gives index -1, which must not reach names.at(); the write
    // still succeeds in that case.
    object.insert(key, index < 0 ? QString(QStringLiteral("")) : names.at(index));
    return true;
}

// Accepts two notations: a boolean, where true means Expanded and false means Hidden, or the name
// of an enumerator. Collapsed can be given only by name. target keeps its value when the text is
// not recognised.
bool UserSettings::parseDravikAreaVisibility(const QStringList& path, const QJsonValue& value,
                                             DravikAreaVisibility& target)
{
    if (value.isBool())
    {
        target = value.toBool() ? Expanded : Hidden;
        return true;
    }
    QString text;
    if (!jsonValueToNative(path, value, text))
        return false;
    const QMetaEnum visibility = areaVisibilityEnum();
    bool found = false;
    // The found flag decides, not the number, because the number returned for an unknown key
    // cannot be told apart from an enumerator with the same value.
    const int number = visibility.keyToValue(text.toLatin1().constData(), &found);
    if (!found)
    {
        m_errorText = QStringLiteral("unexpected value '%1' for %2, expected values are: %3, %4, %5")
                          .arg(text, jsonHierarchyToString(path), QString::fromLatin1(visibility.valueToKey(Expanded)),
                               QString::fromLatin1(visibility.valueToKey(Collapsed)),
                               QString::fromLatin1(visibility.valueToKey(Hidden)));
        return false;
    }
    target = static_cast<DravikAreaVisibility>(number);
    return true;
}

// Writes the enumerator's name even if the setting was read from a boolean, so a stored true comes
// back as "Expanded".
bool UserSettings::writeDravikAreaVisibility(const QStringList& /*path*/, const QString& key, QJsonObject& object,
                                             DravikAreaVisibility value)
{
    const char* name = areaVisibilityEnum().valueToKey(value);
    object.insert(key, name != nullptr ? QString::fromLatin1(name) : QString(QStringLiteral("")));
    return true;
}

bool UserSettings::parseFilterWidgetVisibility(const QStringList& path, const QJsonValue& value)
{
    return parseDravikAreaVisibility(path, value, m_filterWidgetVisibility);
}

bool UserSettings::writeFilterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& object)
{
    return writeDravikAreaVisibility(path, key, object, m_filterWidgetVisibility);
}

bool UserSettings::parseFooterWidgetVisibility(const QStringList& path, const QJsonValue& value)
{
    return parseDravikAreaVisibility(path, value, m_footerWidgetVisibility);
}

bool UserSettings::writeFooterWidgetVisibility(const QStringList& path, const QString& key, QJsonObject& object)
{
    return writeDravikAreaVisibility(path, key, object, m_footerWidgetVisibility);
}

// parseChoice() works on int, so the location passes through a local variable. The member is
// assigned only after success, and a bad text leaves the earlier location in place.
bool UserSettings::parseShowFilterView(const QStringList& path, const QJsonValue& value)
{
    int location = m_filterViewLocation;
    if (!parseChoice(path, value, filterViewLocationNames(), filterViewLocationValues(),
                     filterViewLocationNames().join(QStringLiteral(", ")), location))
        return false;
    m_filterViewLocation = static_cast<FilterViewLocation>(location);
    return true;
}

bool UserSettings::writeShowFilterView(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeChoice(key, object, filterViewLocationNames(), filterViewLocationValues(), m_filterViewLocation);
}

// Same route as parseShowFilterView(), with the severity lists: "none" selects
// MsgLoggerEnums::Disabled, and only the five listed names are accepted. reset() does not touch
// this setting, so a failed parse leaves the severity that was set before.
bool UserSettings::parsePopupLogSeverity(const QStringList& path, const QJsonValue& value)
{
    int severity = m_popupLogSeverity;
    if (!parseChoice(path, value, severityNames(), severityValues(), severityNames().join(QStringLiteral(", ")),
                     severity))
        return false;
    m_popupLogSeverity = static_cast<MsgLoggerEnums::LogSeverity>(severity);
    return true;
}

bool UserSettings::writePopupLogSeverity(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeChoice(key, object, severityNames(), severityValues(), m_popupLogSeverity);
}

// The on/off settings from here on hand their member straight to jsonValueToBool() and return its
// result. They have no checks of their own and keep no copy of the old value.
bool UserSettings::parseShowExportCsv(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_showExportCsv);
}

bool UserSettings::writeShowExportCsv(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_showExportCsv);
}

bool UserSettings::parseShowSourceModeSelector(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_showSourceModeSelector);
}

bool UserSettings::writeSourceModeSelector(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_showSourceModeSelector);
}

bool UserSettings::parseSingleRowPerPair(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_singleRowPerPair);
}

bool UserSettings::writeSingleRowPerPair(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_singleRowPerPair);
}

// Read independently of singleRowPerPair; neither parser looks at the other's member, so any
// combination of the two is accepted and the order of the keys does not matter.
bool UserSettings::parseAllowSwitchPairMode(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_allowSwitchPairMode);
}

bool UserSettings::writeAllowSwitchPairMode(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_allowSwitchPairMode);
}

bool UserSettings::parseShowConnectMap(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_showConnectMap);
}

bool UserSettings::writeShowConnectMap(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_showConnectMap);
}

bool UserSettings::parseUseSystemConnectDialog(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_useSystemConnectDialog);
}

bool UserSettings::writeUseSystemConnectDialog(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_useSystemConnectDialog);
}

// Only stores the switch. The include and exclude patterns are parsed and written whether it is on
// or off, so turning it off does not lose them.
bool UserSettings::parseOverrideDefaultAutoConnectRules(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_overrideDefaultAutoConnectRules);
}

bool UserSettings::writeOverrideDefaultAutoConnectRules(const QStringList& /*path*/, const QString& key,
                                                        QJsonObject& object)
{
    return writeBoolean(key, object, m_overrideDefaultAutoConnectRules);
}

bool UserSettings::parseUseSpoilerForFilter(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_useSpoilerForFilter);
}

bool UserSettings::writeUseSpoilerForFilter(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_useSpoilerForFilter);
}

bool UserSettings::parseUseSpoilerForStatusBar(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_useSpoilerForStatusBar);
}

bool UserSettings::writeUseSpoilerForStatusBar(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_useSpoilerForStatusBar);
}

bool UserSettings::parseUseSpoilerForFilterView(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToBool(path, value, m_useSpoilerForFilterView);
}

bool UserSettings::writeUseSpoilerForFilterView(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writeBoolean(key, object, m_useSpoilerForFilterView);
}

// Taken over as plain text without checking that it describes a usable font. Unlike the background
// text, it survives reset().
bool UserSettings::parseTableFont(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_tableFont);
}

bool UserSettings::writeTableFont(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    object.insert(key, m_tableFont);
    return true;
}

// Stored under the key "backgroundColor" as plain text, and its content is not examined here.
// reset() empties it, so a background does not carry over from one datapoint to the next.
bool UserSettings::parseAlarmScreenBackgroundCss(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_alarmScreenBackground);
}

bool UserSettings::writeAlarmScreenBackgroundCss(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    object.insert(key, m_alarmScreenBackground);
    return true;
}

// Items are added one by one in the order of the array. If the third of four items cannot be read,
// the first two are already in the list when false is returned.
bool UserSettings::parseFilterSetDps(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (const QJsonValue& item : qAsConst(array))
    {
        QString dpName;
        if (!jsonValueToNative(path, item, dpName))
            return false;
        m_filterSetDps.append(dpName);
    }
    return true;
}

bool UserSettings::writeFilterSetDps(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    object.insert(key, QJsonArray::fromStringList(m_filterSetDps));
    return true;
}

// Each array element is parsed by a column object of its own, which joins the list only after it
// was read completely. Columns before a bad one stay in the list, and the array order is kept.
bool UserSettings::parseColumns(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index)
    {
        QSharedPointer<AlarmViewColumn> column(new AlarmViewColumn(this));
        if (!column->parse(path, array.at(index)))
        {
            // The column has its own error text, so it is copied into this object's message with
            // the position. Counting starts at 0: a bad third column is reported as "# 2".
            m_errorText = QStringLiteral("error parsing column # %1 at %2: %3")
                              .arg(QString::number(index), jsonHierarchyToString(path), column->getErrorText());
            return false;
        }
        m_visibleColumns.append(column);
    }
    return true;
}

// Columns are written in list order, so the order survives a write followed by a read.
bool UserSettings::writeColumns(const QStringList& path, const QString& key, QJsonObject& object)
{
    QJsonArray array;
    for (const QSharedPointer<AlarmViewColumn>& column : qAsConst(m_visibleColumns))
        array.append(column->toJson(path));
    object.insert(key, array);
    return true;
}

// Works like parseColumns() with SortingColumn objects. The sequence in the array is preserved in
// m_sortingOrder, and columns are not checked for duplicates or compared with the visible columns.
bool UserSettings::parseSortingOrder(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    for (int index = 0; index < array.size(); ++index)
    {
        QSharedPointer<SortingColumn> column(new SortingColumn(this));
        if (!column->parse(path, array.at(index)))
        {
            m_errorText = QStringLiteral("error parsing column # %1 for %2: %3")
                              .arg(QString::number(index), jsonHierarchyToString(path), column->getErrorText());
            return false;
        }
        m_sortingOrder.append(column);
    }
    return true;
}

bool UserSettings::writeSortingOrder(const QStringList& path, const QString& key, QJsonObject& object)
{
    QJsonArray array;
    for (const QSharedPointer<SortingColumn>& column : qAsConst(m_sortingOrder))
        array.append(column->toJson(path));
    object.insert(key, array);
    return true;
}

// Parses into the existing member instead of a temporary, so a failure may leave it partly
// changed. Its error is held by the child object and has to be passed up through
// propagateChildErrors().
bool UserSettings::parseGroupConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_groupingConfig.parse(path, value))
        return propagateChildErrors(m_groupingConfig);
    return true;
}

bool UserSettings::writeGroupConfig(const QStringList& path, const QString& key, QJsonObject& object)
{
    // A null value is the child's sign of failure. It is caught here so that no null is stored
    // under the key and the reason reaches this object's m_errorText.
    const QJsonValue grouping = m_groupingConfig.toJson(path);
    if (grouping.isNull())
    {
        m_errorText = QStringLiteral("error writing grouping configuration %1: %2")
                          .arg(jsonHierarchyToString(path), m_groupingConfig.getErrorText());
        return false;
    }
    object.insert(key, grouping);
    return true;
}

// Parses into a new container and replaces m_defaultFilter only after success, so a faulty filter
// leaves the previous one in use. The container is handed to the local selection before parsing,
// so the early return needs no delete.
bool UserSettings::parseDefaultFilter(const QStringList& path, const QJsonValue& value)
{
    FilterRuleContainer* container = new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), false);
    // The selection owns the container from here on.
    const SourceAndFilter filter(container, QString());
    if (!container->parse(path, value))
        return propagateChildErrors(*container);
    m_defaultFilter = filter;
    return true;
}

bool UserSettings::writeDefaultFilter(const QStringList& path, const QString& key, QJsonObject& object)
{
    // Having no default filter is a normal state, not an error: the key is still written, with an
    // empty object, and m_defaultFilter is not dereferenced.
    if (m_defaultFilter.isNull())
    {
        object.insert(key, QJsonObject());
        return true;
    }
    const QJsonValue filter = m_defaultFilter->toJson(path);
    // A null value from an existing filter, in contrast, does mean failure; the filter's own
    // message becomes the message of this object.
    if (filter.isNull())
    {
        m_errorText = m_defaultFilter->getErrorText();
        return false;
    }
    object.insert(key, filter);
    return true;
}

// Includes and excludes are two separate keys that fill the two halves of m_autoConnectFilter, so
// either can be given without the other.
bool UserSettings::parseAutoConnectIncludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectFilter.m_includes);
}

// Stores the pattern text only. Case sensitivity and pattern syntax, which a QRegExp also carries,
// are not written, so the reading side has to supply them. An empty list gives an empty array.
bool UserSettings::writePatterns(const QString& key, QJsonObject& object, const QList<QRegExp>& patterns)
{
    QJsonArray array;
    for (const QRegExp& pattern : patterns)
        array.append(pattern.pattern());
    object.insert(key, array);
    return true;
}

bool UserSettings::writeAutoConnectIncludes(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writePatterns(key, object, m_autoConnectFilter.m_includes);
}

bool UserSettings::parseAutoConnectExcludes(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_autoConnectFilter.m_excludes);
}

bool UserSettings::writeAutoConnectExcludes(const QStringList& /*path*/, const QString& key, QJsonObject& object)
{
    return writePatterns(key, object, m_autoConnectFilter.m_excludes);
}

bool UserSettings::parsePauseModeConfiguration(const QStringList& path, const QJsonValue& value)
{
    if (m_pauseModeConfiguration.parse(path, value))
    {
        // Set here and not taken from the JSON by this method: a configuration that reads without
        // error counts as enabled.
        m_pauseModeConfiguration.m_enabled = true;
        return true;
    }
    // A pause mode that does not read means "no pause mode" unless one was enabled before.
    if (m_pauseModeConfiguration.m_enabled)
        return propagateChildErrors(m_pauseModeConfiguration);
    return true;
}

// Writes the configuration whether or not it is enabled, and a reader that parses it successfully
// will then switch it on.
bool UserSettings::writePauseModeConfiguration(const QStringList& path, const QString& key, QJsonObject& object)
{
    object.insert(key, m_pauseModeConfiguration.toJson(path));
    return true;
}
