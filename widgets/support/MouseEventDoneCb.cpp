/*
 * Ends an asynchronous CTRL call by reading its return value as a menu description and, if that is
 * valid, passing it on together with the arguments kept since the event.
 */
#include "MouseEventDoneCb.h"

MouseEventDoneCb::MouseEventDoneCb(const MsgLoggingProducer* producer, const QString& ctrlFunc,
                                   const QList<QVariant>& args)
    : QObject(nullptr), DoneCB(), MsgLoggingProducer(producer), m_ctrlFunc(ctrlFunc), m_args(args)
{
}

MouseEventDoneCb::MouseEventDoneCb(const MouseEventDoneCb& other)
    : QObject(nullptr), DoneCB(other), MsgLoggingProducer(&other), m_ctrlFunc(other.m_ctrlFunc), m_args(other.m_args)
{
}

MouseEventDoneCb::~MouseEventDoneCb() = default;

DoneCB* MouseEventDoneCb::clone() const
{
    return new MouseEventDoneCb(*this);
}

void MouseEventDoneCb::execute(const Variable* value)
{
    // The description logs its defects through this callback's producer.
    const QSharedPointer<MenuDescription> menu(new MenuDescription(this, m_ctrlFunc, value));
    // An invalid description ends here: no signal goes out and the kept arguments stay unused.
    if (menu->isValid())
        emit menuRequested(menu, m_args);
}
