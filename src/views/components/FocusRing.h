#pragma once
#include <QColor>
#include <QWidget>

// A keyboard focus ring for a control whose style draws none or a faint one (an unlabelled
// checkbox, a flat tool button, a button drawn by hand): a 2-pixel ring in Style::focusRing()
// around the control, or around a checkbox's box, shown while the control has focus that came
// from the keyboard (Tab, Shift+Tab, a shortcut), not after a click.
namespace FocusRing {

struct Look {
    // Pixels between the control's edge and the ring, outside it (the ring is drawn over the
    // control's parent, which must leave that much room). 0: on the control's own edge.
    int outset = 0;
    // The corner radius of the ring's inner edge.
    qreal radius = 4;
    // The ring's colour; none: Style::focusRing() of the control's palette.
    QColor color;
};

// Gives `control` a ring; on a control that has one, changes how it looks.
void attach(QWidget* control, const Look& look = {});
// Whether the control's ring is showing now.
bool isShown(const QWidget* control);
// The ring's colour as it is drawn for `control` (invalid when it has no ring).
QColor color(const QWidget* control);

} // namespace FocusRing
