#ifndef MENUDESCRIPTION_H
#define MENUDESCRIPTION_H

#include "MsgLoggingProducer.h"

#include <Variable.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class MappingVar;
class TextVar;

// A popup menu described by the answer of a CTRL mouse-event function, as a tree:
// the root holds the menu position and the top-level entries, each entry one item
// of the JSON array in the answer's "menu" text (a cascade holding its own items).
// Every node is parsed completely by its constructor; every defect is logged as
// Critical by the node that finds it and leaves that node, its cascades and the
// root invalid.
class MenuDescription : public MsgLoggingProducer
{
public:
    // The root, from the value the CTRL function ctrlFunc returned (null for none).
    MenuDescription(const MsgLoggingProducer* producer, const QString& ctrlFunc, const Variable* value);
    // One item below parent, from one element of a JSON item array.
    MenuDescription(const MenuDescription* parent, const QJsonValue& value);
    ~MenuDescription() override;

    MenuDescription(const MenuDescription&) = delete;
    MenuDescription& operator=(const MenuDescription&) = delete;

    // True when the node and everything below it parsed without a defect.
    bool isValid() const { return m_valid; }

    // The node's short description: "root", "separator" or the type with the label,
    // e.g. "push(Copy)".
    QString toString() const;
    // The descriptions of the node's ancestors from the root down, each followed by " - ".
    QString parentHierarchy() const;

    // The parsing steps of the constructors.
    bool parseMenu(const MappingVar& mapping, const QString& ctrlFunc);
    bool parseMenuPos(const MappingVar& mapping, const QString& ctrlFunc);
    bool parseType(const QJsonObject& object);
    bool parseCommon(const QJsonObject& object);
    void parseForType(const QJsonObject& object);
    void parseValue(const QJsonObject& object);
    void parseForCheckButton(const QJsonObject& object);
    void parseForCascade(const QJsonObject& object);
    bool getStringValue(const QJsonObject& object, const QString& key, QString& value) const;

    // The value under key in the mapping when it has the expected type (a mixed
    // value counts as the value it wraps); null otherwise, with a message for a wrong
    // type and, when required, for a missing key. Instantiated for TextVar and IntegerVar.
    template <class ResultClass>
    const ResultClass* getMapValue(const MappingVar& mapping, const TextVar& key, VariableType type,
                                   bool required, const QString& ctrlFunc);

private:
    friend class tst_MenuDescription;

    const MenuDescription* m_parent = nullptr;
    QVector<QSharedPointer<MenuDescription> > m_items;
    QString m_label;
    int m_type = 0;
    int m_value = 0;
    int m_menuX = 0;
    int m_menuY = 0;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_valid = false;
};

#endif // MENUDESCRIPTION_H
