#ifndef POPUPFRAME_H
#define POPUPFRAME_H

#include <QFrame>

// Base of the small popup panels that open below a button: a frameless popup
// window with a raised box frame.
class PopupFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PopupFrame(QWidget* parent = nullptr);

    // Opens the popup below the anchor (its top-left corner on the anchor's last
    // pixel row, kept on the anchor's screen horizontally) when the popup is closed
    // and the anchor visible; closes it otherwise. A null anchor does nothing.
    virtual void toggleVisibilityBelowWidget(QWidget* anchor);
};

#endif // POPUPFRAME_H
