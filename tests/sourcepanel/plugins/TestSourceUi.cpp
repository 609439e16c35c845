/*
 * Provides a source part with a single button whose click is passed on as apply, and which marks
 * each filter it fills with a fixed name. The display callbacks are empty.
 */
#include "TestSourceUi.h"

#include <QHBoxLayout>
#include <QToolButton>

TestSourceUi::TestSourceUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : SourceUi(configuration, parent)
{
    setObjectName(QStringLiteral("testSource"));
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("sourceApplyButton"));
    button->setText(QStringLiteral("Apply"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &SourceUi::apply);
}

void TestSourceUi::addToFilter(const SourceAndFilter& filter) const
{
    // The base runs first, so the name set below is the one that remains. The cast requires that
    // the caller's object itself is not const.
    SourceUi::addToFilter(filter);
    // Filled in place, as the base does: the panel hands over its own copy.
    const_cast<SourceAndFilter&>(filter).name = QStringLiteral("<Source part>");
}

void TestSourceUi::compareWithFilter(const SourceAndFilter&, bool) {}

void TestSourceUi::prepareOnlineMode() {}

void TestSourceUi::displayFilterModified(bool) {}

void TestSourceUi::displaySourceState(Constants::SourceState) {}

void TestSourceUi::displaySourceCounts(unsigned int, unsigned int) {}
