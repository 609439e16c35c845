#ifndef TESTEWO_H
#define TESTEWO_H

#include "BaseExternWidget.h"

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

class TestEwoWidget;

// The object of the test widget plug-in. Its methods:
//   echo(text): the text; add(a, b): the sum, "Invalid argument" for values that are
//   no numbers; requestAction(action) and requestPassword(encoded) raise
//   "ctrlActionRequested" as the alarm screen does; raiseValue(number, text) raises
//   "valueChanged" with two values; raiseUndeclared() raises an undeclared event and
//   returns what signal gave; the three getForAcknowledgement methods return the rows
//   of the property "ackRows" and note their name in "lastAckRequest";
//   setOracleRdbPass and sysConnectDist keep their argument in "lastPass" and
//   "lastSysConnect". A click on the button raises "ctrlActionRequested" with "ackAll".
class TestEwo : public BaseExternWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariantList ackRows MEMBER m_ackRows)
    Q_PROPERTY(QString lastAckRequest READ lastAckRequest)
    Q_PROPERTY(QString lastPass READ lastPass)
    Q_PROPERTY(QVariantMap lastSysConnect READ lastSysConnect)

public:
    explicit TestEwo(QWidget* parent);

    QWidget* widget() override;
    QStringList signalList() override;
    QStringList methodList() override;
    Q_INVOKABLE QVariant invokeMethod(const QString& name, QList<QVariant>& values, QString& error) override;

    QString lastAckRequest() const { return m_lastAckRequest; }
    QString lastPass() const { return m_lastPass; }
    QVariantMap lastSysConnect() const { return m_lastSysConnect; }

private:
    void requestAction(const QVariantMap& arguments);

    QPointer<TestEwoWidget> m_widget;
    QVariantList m_ackRows;
    QString m_lastAckRequest;
    QString m_lastPass;
    QVariantMap m_lastSysConnect;
};

#endif // TESTEWO_H
