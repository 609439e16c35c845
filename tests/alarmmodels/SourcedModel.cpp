/*
 * Creates a model bound to a chosen source, registering it once its shared pointer exists; a null
 * source is allowed.
 */
#include "SourcedModel.h"

#include "AbstractAlarmSource.h"

QSharedPointer<AlarmsModel> SourcedModel::create(const AlarmModelConfiguration& configuration,
                                                 const QSharedPointer<AbstractAlarmSource>& source)
{
    QSharedPointer<SourcedModel> model(new SourcedModel(configuration));
    model->m_source = source;
    if (source)
        source->addTarget(model);
    return model;
}
