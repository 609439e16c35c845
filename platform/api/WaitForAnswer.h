#ifndef WAITFORANSWER_H
#define WAITFORANSWER_H

class DpMsgAnswer;

// The answer object of a request: the platform calls callBack with the answer from
// its dispatch on the GUI thread. A destroyed answer object is forgotten by the
// platform, so nothing is delivered to it afterwards.
class WaitForAnswer
{
public:
    WaitForAnswer() = default;
    WaitForAnswer(const WaitForAnswer&) = delete;
    WaitForAnswer& operator=(const WaitForAnswer&) = delete;
    virtual ~WaitForAnswer();

    virtual void callBack(DpMsgAnswer& answer) = 0;
};

#endif // WAITFORANSWER_H
