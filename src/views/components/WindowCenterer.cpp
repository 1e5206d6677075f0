#include "views/components/WindowCenterer.h"

#include "views/components/ScreenFit.h"

#include <QPointer>
#include <QTimer>

WindowCenterer::WindowCenterer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    QTimer::singleShot(0, this, [this] {
        QWidget* w = window();
        if (w && w != this)
            center(w);
    });
}

void WindowCenterer::center(QWidget* window)
{
    if (!window)
        return;
    const QRect area = ScreenFit::availableArea(window);
    // The frame, title bar included, centred; one taller or wider than the screen keeps its title
    // bar on it.
    ScreenFit::moveFrame(window, centredFrame(ScreenFit::frameGeometry(window).size(), area));
}

QPoint WindowCenterer::centredFrame(const QSize& frame, const QRect& area)
{
    QRect at(QPoint(), frame);
    at.moveCenter(area.center());
    return ScreenFit::inside(at, area);
}
