#include "TestPanel.h"

#include <QFrame>

TestPanel::TestPanel(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceAndFiltersUi(configuration, parent)
    , m_group(new QFrame(this))
{
    setObjectName(QStringLiteral("testPanel"));
}

QList<QWidget*> TestPanel::getTabGroups() const
{
    return QList<QWidget*>{m_group};
}
