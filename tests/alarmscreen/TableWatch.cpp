/*
 * Gathers the texts of removed rows through a signal of the screen's model, and those of announced
 * alarms by draining the screen's events on request.
 */
#include "TableWatch.h"

#include "ScreenFixture.h"

#include <QAbstractItemModel>

TableWatch::TableWatch(ScreenFixture& screen) : m_screen(screen)
{
    m_screen.takeEvents(QStringLiteral("newAlarmRaised"));
    follow();
}

TableWatch::~TableWatch()
{
    // The connection's context is the model, so it could outlive this object and call into it.
    QObject::disconnect(m_connection);
}

QStringList TableWatch::removed() const
{
    QStringList texts = m_removed;
    texts.sort();
    return texts;
}

QStringList TableWatch::announced()
{
    // Taking events uses them up, so m_announced keeps earlier texts for later calls.
    for (const ScreenFixture::Event& event : m_screen.takeEvents(QStringLiteral("newAlarmRaised")))
        m_announced << event.args.value(QStringLiteral("mAlarm")).toMap().value(QStringLiteral("Text")).toString();
    QStringList texts = m_announced;
    texts.sort();
    return texts;
}

void TableWatch::follow()
{
    // Without this, following the same model twice would record each removed row twice.
    QObject::disconnect(m_connection);
    QAbstractItemModel* model = m_screen.model();
    // At this signal the rows still exist, so their texts can be read.
    m_connection = QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, model,
                                    [this, model](const QModelIndex& parent, int first, int last) {
                                        for (int row = first; row <= last; ++row)
                                            m_removed << model->index(row, 0, parent).data().toString();
                                    });
}
