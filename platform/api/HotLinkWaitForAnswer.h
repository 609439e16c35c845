#ifndef HOTLINKWAITFORANSWER_H
#define HOTLINKWAITFORANSWER_H

#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "WaitForAnswer.h"

// The answer object of a subscription: the first answer (the current values) comes
// to hotLinkCallBack(DpMsgAnswer&), every later change to hotLinkCallBack(DpHLGroup&).
class HotLinkWaitForAnswer : public WaitForAnswer
{
public:
    HotLinkWaitForAnswer() = default;

    virtual void hotLinkCallBack(DpMsgAnswer& answer) = 0;
    virtual void hotLinkCallBack(DpHLGroup& group) = 0;

    void callBack(DpMsgAnswer& answer) override { hotLinkCallBack(answer); }
};

#endif // HOTLINKWAITFORANSWER_H
