#ifndef KAVSPLITTER_H
#define KAVSPLITTER_H

#include <QSplitter>

class QSplitterHandle;

// The splitter that stacks the areas of the alarm screen. Its handles collapse or
// restore the area next to them when clicked (KavSplitterHandle).
class KavSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit KavSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

#endif // KAVSPLITTER_H
