#ifndef MOUSEPROCESSORCONFIGURATION_H
#define MOUSEPROCESSORCONFIGURATION_H

#include "JsonParser.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

// The "MouseProcessor" object of the basic configuration: mouse events on the
// alarm table go to the panel as widget events or to a CTRL function.
class MouseProcessorConfiguration : public JsonParser
{
public:
    explicit MouseProcessorConfiguration(MsgLoggingProducer const* producer);

    void reset() override;
    bool parse(QStringList const& path, QJsonValue const& value);

    bool isProcessByEwo() const { return m_processByEwo; }
    const QString& getCtrlLib() const { return m_ctrlLib; }
    const QString& getCtrlFunc() const { return m_ctrlFunc; }

private:
    bool parseProcessByEwo(QStringList const& path, QJsonValue const& value);
    bool parseCtrlLib(QStringList const& path, QJsonValue const& value);
    bool parseCtrlFunc(QStringList const& path, QJsonValue const& value);

    // A new object hands events to the panel; a parsed one only when the
    // configuration says so, because reset clears the flag.
    bool m_processByEwo = true;
    QString m_ctrlLib;
    QString m_ctrlFunc;
};

#endif // MOUSEPROCESSORCONFIGURATION_H
