/*
 * Gives the tests a host with the test plug-in placed on it, and short ways to drive and inspect
 * it. The host prints into a stream over m_output, which takeLines empties, so each batch of lines
 * can be checked alone. setUp has to succeed before commands are run or properties are read from
 * the placed object. value reads through the platform's dpGet rather than from the host.
 */
#include "HostFixture.h"

#include "AnswerGroup.h"
#include "DpMsgAnswer.h"
#include "HostScript.h"
#include "Manager.h"
#include "Sim.h"
#include "SimValues.h"
#include "WaitForAnswer.h"

#include <QDir>

namespace {
// Keeps the first value of an answer.
class ValueAnswer : public WaitForAnswer
{
public:
    void callBack(DpMsgAnswer& answer) override
    {
        // The group or its first item may be null; m_read then stays false and value reports the
        // read as failed.
        AnswerGroup* group = answer.getFirstGroup();
        AnswerItem* item = group ? group->getFirstItem() : nullptr;
        if (item) {
            m_value = SimValues::toVariant(item->getValue());
            m_read = true;
        }
    }
    QVariant m_value;
    bool m_read = false;
};
}

HostFixture::HostFixture() : m_stream(&m_output), m_library(widgetFile(QStringLiteral("TestEwo"))), m_host(m_stream)
{
}

QString HostFixture::widgetFile(const QString& name)
{
    return EwoLibrary::resolve(name, QStringLiteral(TEST_WIDGET_DIR));
}

QByteArray HostFixture::project()
{
    return R"({"systems": [{"number": 1, "name": "Sys1"}, {"number": 2, "name": "Sys2"}],
               "types": {"T": {"a": "bool", "text": "string"}},
               "dps": [{"name": "pump", "type": "T"}, {"name": "pump2", "type": "T", "system": "Sys2"}]})";
}

bool HostFixture::setUp(QString& error, int screens)
{
    // Each step needs the one before, and the first failure skips the rest, so error holds the
    // reason of the step that failed.
    return m_project.read(project(), QDir::currentPath(), error) && m_project.setUp(error) && m_library.load(error) &&
           m_host.place(m_library, error, screens);
}

QStringList HostFixture::takeLines()
{
    // The stream buffers its text, so without the flush the last lines could be missing from
    // m_output and turn up in the next call.
    m_stream.flush();
    const QStringList lines = m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_output.clear();
    return lines;
}

bool HostFixture::command(const QString& line, QString& error)
{
    HostScript script;
    // Only the first command of the line runs; value(0) yields a default-made command instead of
    // asserting when the list is empty.
    return script.parse(line, error) && m_host.execute(script.commands().value(0), error);
}

QVariant HostFixture::objectProperty(const char* name) const
{
    return m_host.object() ? m_host.object()->property(name) : QVariant();
}

QVariant HostFixture::value(const QString& dpe)
{
    ValueAnswer answer;
    DpIdentList ids;
    ids.append(sim::id(dpe));
    if (!Manager::dpGet(ids, &answer, false) || !sim::waitForIdle() || !answer.m_read)
        return QStringLiteral("<not read>");
    return answer.m_value;
}
