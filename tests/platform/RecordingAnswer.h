#ifndef RECORDINGANSWER_H
#define RECORDINGANSWER_H

#include "HotLinkWaitForAnswer.h"

#include <QStringList>
#include <functional>

// An answer object that records what the platform delivers to it: one line per
// answer or change, "answer:<values>" or "group:<values>", the values as text in
// item order (a flagged item followed by "*"), "!<error text>" for a group's error. Counts live instances.
class RecordingAnswer : public HotLinkWaitForAnswer
{
public:
    explicit RecordingAnswer(QStringList* log = nullptr);
    ~RecordingAnswer() override;

    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;

    // Called after each delivery has been recorded.
    std::function<void()> m_onDelivery;
    QStringList* m_log;

    static int m_alive;

private:
    static QString groupText(AnswerGroup& group);
};

#endif // RECORDINGANSWER_H
