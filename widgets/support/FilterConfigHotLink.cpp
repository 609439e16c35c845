/*
 * Turns what the platform delivers for a tab's connection into one call of that tab. Both
 * callbacks stop when the tab is gone or a group carries an error, then collect the group's values
 * in item order and pass them to parseVarList, which checks their number, converts them to text
 * and hands them to newDpData.
 */
#include "FilterConfigHotLink.h"

#include "AnswerGroup.h"
#include "FilterStatisticsTab.h"
#include "MsgLoggingMessage.h"
#include "converter.h"

namespace
{
// Gathers the pointers as getValue returns them, without copying the values, so the list is meant
// for use within the callback that received the group.
QList<Variable*> valuesOf(AnswerGroup& group)
{
    QList<Variable*> values;
    for (AnswerItem* item = group.getFirstItem(); item; item = group.getNextItem())
        values.append(item->getValue());
    return values;
}
} // namespace

FilterConfigHotLink::FilterConfigHotLink(FilterStatisticsTab* tab) : HotLinkWaitForAnswer(), MsgLoggingProducer(), m_tab(tab)
{
}

FilterConfigHotLink::~FilterConfigHotLink() = default;

void FilterConfigHotLink::hotLinkCallBack(DpMsgAnswer& answer)
{
    MSG_LOG(this, MsgLoggerEnums::Info) << "[FilterConfigHotLink] Receiving DpMsgAnswer";
    if (!m_tab)
        return;
    // An error ends the whole loop: groups before it have already reached the tab, those after it
    // are not read.
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getError()) {
            MSG_LOG(this, MsgLoggerEnums::Critical) << "[FilterConfigHotLink] Receiving DpMsgAnswer error: "
                                                    << error->toString().toQString();
            return;
        }
        parseVarList(valuesOf(*group));
    }
}

void FilterConfigHotLink::hotLinkCallBack(DpHLGroup& group)
{
    if (!m_tab)
        return;
    MSG_LOG(this, MsgLoggerEnums::Info) << "[FilterConfigHotLink] Receiving  DpHLGroup";
    if (const ErrClass* error = group.getError()) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "[FilterConfigHotLink] error arrived: "
                                                << error->getErrorText().toQString();
        return;
    }
    parseVarList(valuesOf(group));
}

void FilterConfigHotLink::parseVarList(const QList<Variable*>& values)
{
    // The check keeps at(0) to at(2) in range. With two values, for instance, the count is logged
    // and the tab keeps its present cells.
    if (values.size() != 3) {
        MSG_LOG(this, MsgLoggerEnums::Critical) << "[FilterConfigHotLink]: list of variables contains "
                                                << values.size() << ", while 3 items are expected";
        return;
    }
    const QString setName = converter::anyVariableToVariant(this, values.at(0)).toString();
    const QString configDp = converter::anyVariableToVariant(this, values.at(1)).toString();
    const QString setJson = converter::anyVariableToVariant(this, values.at(2)).toString();
    // Values of a tab that is gone are dropped.
    if (m_tab)
        m_tab->newDpData(setName, configDp, setJson);
}
