/*
 * Makes the splitter create its own clickable handles for its panes.
 */
#include "KavSplitter.h"

#include "KavSplitterHandle.h"

KavSplitter::KavSplitter(QWidget* parent) : QSplitter(parent) {}

QSplitterHandle* KavSplitter::createHandle()
{
    return new KavSplitterHandle(orientation(), this);
}
