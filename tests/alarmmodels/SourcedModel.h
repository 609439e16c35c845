#ifndef SOURCEDMODEL_H
#define SOURCEDMODEL_H

#include "AlarmsModel.h"

// An alarm model fed by a source of the test's choice, registered as its target.
class SourcedModel : public AlarmsModel
{
public:
    static QSharedPointer<AlarmsModel> create(const AlarmModelConfiguration& configuration,
                                              const QSharedPointer<AbstractAlarmSource>& source);

private:
    explicit SourcedModel(const AlarmModelConfiguration& configuration) : AlarmsModel(configuration, nullptr) {}
};

#endif // SOURCEDMODEL_H
