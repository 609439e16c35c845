#ifndef CTRLFUNCTIONSPEC_H
#define CTRLFUNCTIONSPEC_H

#include "JsonParser.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

// One handler of the "EwoEventsProcessing" object: the CTRL library and
// function offered to the panel's script with one widget event.
class CtrlFunctionSpec : public JsonParser
{
public:
    explicit CtrlFunctionSpec(MsgLoggingProducer const* producer);

    void reset() override;
    bool parse(QStringList const& path, QJsonValue const& value);

    const QString& getCtrlLib() const { return m_ctrlLib; }
    const QString& getCtrlFunc() const { return m_ctrlFunc; }

private:
    bool parseCtrlLib(QStringList const& path, QJsonValue const& value);
    bool parseCtrlFunc(QStringList const& path, QJsonValue const& value);

    QString m_ctrlLib;
    QString m_ctrlFunc;
};

#endif // CTRLFUNCTIONSPEC_H
