#ifndef REGISTEREDSOURCE_H
#define REGISTEREDSOURCE_H

#include "AbstractAlarmSource.h"

#include <QSharedPointer>

class AlarmsModel;

namespace RegisteredSource
{
// The registered source of the kind that serves the model, or null.
template <class Source>
QSharedPointer<Source> serving(const QSharedPointer<AlarmsModel>& model)
{
    for (const QWeakPointer<AbstractAlarmSource>& entry : AbstractAlarmSource::getAllInstances()) {
        const QSharedPointer<AbstractAlarmSource> source = entry.toStrongRef();
        if (source && source->findTarget(model.data()))
            return qSharedPointerDynamicCast<Source>(source);
    }
    return QSharedPointer<Source>();
}
}

#endif // REGISTEREDSOURCE_H
