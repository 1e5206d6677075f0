#include "platform/ui/Compositing.h"

#include "platform/ui/X11.h"

namespace Compositing {

bool translucentWindowsWork()
{
    // On X11 a compositing manager owns the selection _NET_WM_CM_S<screen>; elsewhere the
    // compositor is the display server.
    return X11::screenSelectionOwned("_NET_WM_CM_S").value_or(true);
}

} // namespace Compositing
