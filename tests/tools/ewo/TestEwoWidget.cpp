/*
 * Builds the button with a fixed caption under the given parent.
 */
#include "TestEwoWidget.h"

TestEwoWidget::TestEwoWidget(QWidget* parent) : QPushButton(QStringLiteral("Acknowledge all"), parent) {}
