#ifndef MOUSEEVENTDONECB_H
#define MOUSEEVENTDONECB_H

#include "MenuDescription.h"
#include "MsgLoggingProducer.h"

#include <DoneCB.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The completion of one CTRL mouse-event call: the function's return value is read as
// a menu description; a valid one is announced with the event's arguments. The
// callback holds no pointer to the processor that started the call: it reaches it only
// through the signal connection, so a call that completes after its processor is gone
// still checks and logs the value and signals no one.
class MouseEventDoneCb : public QObject, public DoneCB, public MsgLoggingProducer
{
    Q_OBJECT

public:
    MouseEventDoneCb(const MsgLoggingProducer* producer, const QString& ctrlFunc, const QList<QVariant>& args);
    // A new callback without parent and connections, with the same function and arguments.
    MouseEventDoneCb(const MouseEventDoneCb& other);
    ~MouseEventDoneCb() override;

    MouseEventDoneCb& operator=(const MouseEventDoneCb&) = delete;

    // A copy made with the copy constructor; the caller owns it.
    DoneCB* clone() const override;
    // The function finished; value is its return value, null when it returned nothing.
    void execute(const Variable* value) override;

signals:
    void menuRequested(const QSharedPointer<MenuDescription>& menuDescr, const QVariantList& args);

private:
    QString m_ctrlFunc;
    QList<QVariant> m_args;
};

#endif // MOUSEEVENTDONECB_H
