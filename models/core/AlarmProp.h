#ifndef ALARMPROP_H
#define ALARMPROP_H

#include "Constants.h"

#include <QString>
#include <QVariant>
#include <QVector>

class MsgLoggingProducer;
class Variable;

// The descriptor of one alarm property: where its value comes from (the alarm
// identity, a platform alert attribute or a computation), how a platform value is
// converted, and in which source modes the property exists.
class AlarmProp
{
public:
    typedef QVariant (*Converter)(const MsgLoggingProducer* producer, const Variable* value);

    AlarmProp();
    AlarmProp(const QString& id, bool isIdent, const QString& alertAttribute, Converter converter,
              bool notInOracle, bool notInValarch);
    AlarmProp(const QString& id, bool isOld);
    virtual ~AlarmProp();

    bool isAvailableForMode(Constants::SourceMode mode) const;
    QVariant fromVariable(const MsgLoggingProducer* producer, const Variable* value) const;
    QString toString() const;

    // Display format of alarm times: "yyyy.MM.dd HH:mm:ss.zzz".
    static const QString& getDateTimeFormat();
    // The built-in descriptors, in their fixed order.
    static const QVector<AlarmProp>& getAll();

    QString m_id;
    QString m_alertAttribute;
    bool m_isIdent;
    bool m_isOld;
    bool m_notInOracle;
    bool m_notInValarch;
    Converter m_converter;
};

#endif // ALARMPROP_H
