#include "PopupFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

PopupFrame::PopupFrame(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Raised);
}

void PopupFrame::toggleVisibilityBelowWidget(QWidget* anchor)
{
    if (!anchor)
        return;
    if (!anchor->isVisible() || isVisible()) {
        hide();
        return;
    }
    const QWindow* window = anchor->window()->windowHandle();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect();

    // A popup that was never shown takes its preferred size only when shown; take it
    // now so that the correction below uses the width it will have.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();

    QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height() - 1));
    if (screenRect.isValid()) {
        if (position.x() < screenRect.left())
            position.setX(screenRect.left());
        else if (position.x() + width() > screenRect.right())
            position.setX(screenRect.right() - width());
    }
    move(position);
    show();
}
