#include "views/panel/MenuBarExtra.h"

#include "platform/ui/Activation.h"
#include "platform/ui/StatusItem.h"
#include "platform/ui/WindowSystem.h"
#include "views/components/ScreenFit.h"
#include "views/components/WindowCenterer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// A click lands on the icon, and the icon sits in the middle of its bar: a bar is taken to be at
// least this deep, and a click this far from the top and bottom of the screen to be on a bar at
// its left or right.
constexpr int kThinnestBar = 24;
constexpr int kDeepestBar = 64;
// Between the icon (or its bar) and the panel.
constexpr int kGap = 4;

enum class Edge { top, bottom, left, right };

// The screen edge of the bar that holds `icon`, in `area`: the nearest, a side one only where the
// icon is far from the top and the bottom (trays sit at the ends of horizontal bars, close to a
// side as well).
Edge edgeOf(const QRect& icon, const QRect& area)
{
    const QPoint c = icon.center();
    const int top = c.y() - area.top();
    const int bottom = area.bottom() - c.y();
    const int left = c.x() - area.left();
    const int right = area.right() - c.x();
    if (std::min(left, right) < std::min(top, bottom) && std::min(top, bottom) > kDeepestBar)
        return left <= right ? Edge::left : Edge::right;
    return top <= bottom ? Edge::top : Edge::bottom;
}

// The panel at the icon: a frameless tool window, which assistive tools find (they are not shown
// popups). Like a menu it goes where it is put, past the window manager (which may otherwise
// place a tool window in the middle of the screen), and holds the pointer and the keyboard, so
// that a click outside it, Escape or the icon closes it whether or not the desktop gives it the
// focus (some give a window shown on a click in another program none); and it closes when it
// loses the focus it had, another window having been activated. The second click of a double
// click on the icon that opened it does not close it: a double click opens it once.
class AnchoredPanel : public QWidget {
public:
    explicit AnchoredPanel(std::function<std::optional<QRect>()> iconFrame)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint),
          m_iconFrame(std::move(iconFrame))
    {
        // The hold is taken once the window is on screen, and again after a menu of its own
        // (which takes the hold while it is open) has closed.
        m_hold.setInterval(250);
        QObject::connect(&m_hold, &QTimer::timeout, this, [this] { hold(true); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        m_shown.start();
        m_hadFocus = false;
        QTimer::singleShot(0, this, [this] { hold(true); });
        m_hold.start();
    }
    void hideEvent(QHideEvent* event) override
    {
        m_hold.stop();
        hold(false);
        QWidget::hideEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        if (rect().contains(at)) {
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        const std::optional<QRect> icon = m_iconFrame ? m_iconFrame() : std::nullopt;
        const bool onIcon = icon && icon->contains(event->globalPosition().toPoint());
        if (onIcon && m_shown.isValid()
            && m_shown.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval())
            return;
        hide();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            hide();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::ActivationChange || !isVisible())
            return;
        // Holding the pointer, it hears of a click elsewhere itself: a focus taken away without one
        // is the desktop's doing (a compositor that gives the focus back to its own surface).
        if (isActiveWindow())
            m_hadFocus = true;
        else if (m_hadFocus && !m_holdsPointer && !QApplication::activePopupWidget())
            hide();
    }

private:
    void hold(bool on)
    {
        QWindow* handle = windowHandle();
        if (!handle)
            return;
        if (!on) {
            if (m_held) {
                handle->setMouseGrabEnabled(false);
                handle->setKeyboardGrabEnabled(false);
            }
            m_held = false;
            m_holdsPointer = false;
            return;
        }
        // A menu of the panel's own holds them while it is open.
        if (!isVisible() || QApplication::activePopupWidget() || !WindowSystem::current().holdsInput)
            return;
        // Refused while a tray still holds the pointer from the click that opened the panel:
        // taken again on the next round.
        m_held = true;
        m_holdsPointer = handle->setMouseGrabEnabled(true);
        handle->setKeyboardGrabEnabled(true);
    }

    std::function<std::optional<QRect>()> m_iconFrame;
    QElapsedTimer m_shown;
    QTimer m_hold;
    bool m_held = false; // the pointer and the keyboard were asked for
    bool m_holdsPointer = false; // and the pointer was had
    bool m_hadFocus = false;
};

} // namespace

MenuBarExtra::MenuBarExtra(std::function<QWidget*()> panelContent, QObject* parent)
    : QObject(parent),
      m_item(new StatusItem(this)),
      m_panelContent(std::move(panelContent)),
      m_trayGone(new QTimer(this)),
      m_quit([] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); })
{
    connect(m_item, &StatusItem::clicked, this, [this] {
        // A click on the icon: there is a tray (also when there was none at launch).
        m_inTray = true;
        togglePanel();
    });
    m_trayGone->setSingleShot(true);
    m_trayGone->setInterval(kTrayGoneGraceMs);
    connect(m_trayGone, &QTimer::timeout, this, [this] {
        // Still no tray: the program is in its window again, as on a desktop without one.
        if (isTrayAvailable())
            return;
        m_inTray = false;
        if (m_panel && !m_panelIsWindow)
            m_panel->hide();
        showWindow();
    });
    connect(m_item, &StatusItem::hostedChanged, this, &MenuBarExtra::trayChanged);
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = m_menu->addAction(tr("Open Dustlet"));
    connect(open, &QAction::triggered, this, [this] {
        m_inTray = true; // the menu came from the icon
        showPanel();
    });
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(tr("Quit"));
    connect(quit, &QAction::triggered, this, [this] {
        if (m_quit)
            m_quit();
    });
    m_item->setContextMenu(m_menu);
}

MenuBarExtra::~MenuBarExtra()
{
    m_item->setContextMenu(nullptr);
    delete m_menu;
    delete m_panel.data();
}

bool MenuBarExtra::isTrayAvailable() const { return m_trayAvailable ? m_trayAvailable() : m_item->isHosted(); }

void MenuBarExtra::trayChanged()
{
    if (isTrayAvailable()) {
        // A tray (back): its icon takes over; the panel window, if it shows, only hides on close.
        m_trayGone->stop();
        m_inTray = true;
        return;
    }
    m_trayGone->start();
}

void MenuBarExtra::show(bool trayAvailable)
{
    m_inTray = trayAvailable;
    // Also without a tray: one that comes up later (a session still starting its panel) shows the
    // item then, and its click toggles the panel window.
    m_item->show();
    if (!trayAvailable)
        showWindow();
}

void MenuBarExtra::showWindow()
{
    QWidget* w = ensurePanel(true);
    if (!w->isVisible()) {
        w->adjustSize();
        WindowCenterer::center(w);
    }
    w->show();
    Activation::activate(w);
}

QWidget* MenuBarExtra::ensurePanel(bool asWindow)
{
    if (m_panel && m_panelIsWindow == asWindow)
        return m_panel;
    delete m_panel.data();
    m_panelIsWindow = asWindow;
    QWidget* w = asWindow ? new QWidget(nullptr, Qt::Window) : new AnchoredPanel([this] { return iconFrame(); });
    w->setObjectName(QStringLiteral("menuPanel"));
    w->installEventFilter(this);
    w->setWindowTitle(QCoreApplication::applicationName());
    // Found by name by assistive tools also where the window has no title bar to show it.
    w->setAccessibleName(QCoreApplication::applicationName());
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The content, held to the screen: its list scrolls when the whole panel would not fit.
    m_holder = new ScreenFit::Holder(m_panelContent ? m_panelContent() : nullptr, w);
    layout->addWidget(m_holder);
    // Centred again once on screen: by then it has the size its content takes there (a panel
    // on a short screen lays itself out smaller once it shows) and the frame it got.
    if (asWindow)
        ScreenFit::keep(w, m_holder, [](QWidget* window) { WindowCenterer::center(window); });
    m_panel = w;
    return w;
}

QSize MenuBarExtra::panelRoom(const QRect& icon, const QRect& area)
{
    // Between the icon (kGap away from it) and the far edge of the area.
    switch (edgeOf(icon, area)) {
    case Edge::top: {
        const int top = std::max(area.top(), icon.bottom() + 1 + kGap);
        return QSize(area.width(), std::max(1, area.bottom() - top + 1));
    }
    case Edge::bottom: {
        const int bottom = std::min(area.bottom(), icon.top() - 1 - kGap);
        return QSize(area.width(), std::max(1, bottom - area.top() + 1));
    }
    case Edge::left: {
        const int left = std::max(area.left(), icon.right() + 1 + kGap);
        return QSize(std::max(1, area.right() - left + 1), area.height());
    }
    case Edge::right: {
        const int right = std::min(area.right(), icon.left() - 1 - kGap);
        return QSize(std::max(1, right - area.left() + 1), area.height());
    }
    }
    return area.size();
}

QPoint MenuBarExtra::panelPosition(const QRect& icon, const QSize& size, const QRect& area)
{
    QPoint at(icon.x() + icon.width() / 2 - size.width() / 2, icon.y() + icon.height() / 2 - size.height() / 2);
    switch (edgeOf(icon, area)) {
    case Edge::top: at.setY(icon.y() + icon.height() + kGap); break;
    case Edge::bottom: at.setY(icon.y() - size.height() - kGap); break;
    case Edge::left: at.setX(icon.x() + icon.width() + kGap); break;
    case Edge::right: at.setX(icon.x() - size.width() - kGap); break;
    }
    return ScreenFit::inside(QRect(at, size), area);
}

QRect MenuBarExtra::barAt(const QPoint& click, const QRect& screen, const QRect& available)
{
    // The edge the free area leaves out at the click, else the nearest.
    Edge edge;
    if (click.y() < available.top())
        edge = Edge::top;
    else if (click.y() > available.bottom())
        edge = Edge::bottom;
    else if (click.x() < available.left())
        edge = Edge::left;
    else if (click.x() > available.right())
        edge = Edge::right;
    else
        edge = edgeOf(QRect(click, QSize(1, 1)), screen);

    // How far the click is from that edge, and where the free area begins beyond it.
    int fromEdge = 0;
    int freeFrom = 0;
    switch (edge) {
    case Edge::top:
        fromEdge = click.y() - screen.top();
        freeFrom = available.top() - screen.top();
        break;
    case Edge::bottom:
        fromEdge = screen.bottom() - click.y();
        freeFrom = screen.bottom() - available.bottom();
        break;
    case Edge::left:
        fromEdge = click.x() - screen.left();
        freeFrom = available.left() - screen.left();
        break;
    case Edge::right:
        fromEdge = screen.right() - click.x();
        freeFrom = screen.right() - available.right();
        break;
    }
    const int depth = fromEdge < freeFrom ? freeFrom : std::max(kThinnestBar, 2 * fromEdge + 1);
    switch (edge) {
    case Edge::top: return QRect(click.x() - depth / 2, screen.top(), depth, depth);
    case Edge::bottom: return QRect(click.x() - depth / 2, screen.bottom() + 1 - depth, depth, depth);
    case Edge::left: return QRect(screen.left(), click.y() - depth / 2, depth, depth);
    case Edge::right: return QRect(screen.right() + 1 - depth, click.y() - depth / 2, depth, depth);
    }
    return QRect(click, QSize(1, 1));
}

void MenuBarExtra::showPanel()
{
    // At the icon in the tray; a normal window without a tray, where the desktop places every
    // window (it would put a frameless one anywhere and leave it immovable), and where the icon's
    // place is not known (rather than at a guessed corner, perhaps far from it or under a bar).
    const std::optional<QRect> icon = m_inTray ? iconFrame() : std::nullopt;
    if (!m_inTray || !WindowSystem::current().placesWindows || !icon) {
        showWindow();
        return;
    }
    QWidget* w = ensurePanel(false);
    QScreen* screen = QGuiApplication::screenAt(icon->center());
    const QRect area = ScreenFit::availableArea(screen);
    // No larger than the room beside the icon, so that it never covers the icon.
    m_anchor = Anchor{*icon, area};
    m_holder->setLimit(panelRoom(*icon, area));
    w->adjustSize();
    w->move(panelPosition(*icon, w->size(), area));
    w->show();
    Activation::activate(w);
}

std::optional<QRect> MenuBarExtra::iconFrame() const
{
    if (m_iconFrame)
        return m_iconFrame();
    if (const std::optional<QRect> frame = m_item->frame())
        return frame;
    const std::optional<QPoint> click = m_item->lastClick();
    if (!click)
        return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(*click);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return barAt(*click, screen->geometry(), screen->availableGeometry());
}

TrayPresence MenuBarExtra::trayPresence() const { return {isTrayAvailable(), iconFrame(), m_item->textShown()}; }

std::optional<QRect> MenuBarExtra::panelWindowFrame() const
{
    if (QWidget* w = panelWindow())
        return ScreenFit::frameGeometry(w);
    return std::nullopt;
}

QWidget* MenuBarExtra::panelWindow() const
{
    if (!m_panel || !m_panelIsWindow || !m_panel->isVisible())
        return nullptr;
    return m_panel;
}

bool MenuBarExtra::eventFilter(QObject* watched, QEvent* event)
{
    // The panel at the icon keeps to it when its content changes its size (a layout that follows
    // the room it was given, a message coming or going): above an icon at the bottom it would
    // otherwise grow down over the bar, or end short of it.
    if (watched == m_panel && !m_panelIsWindow && event->type() == QEvent::Resize && m_anchor)
        m_panel->move(panelPosition(m_anchor->icon, m_panel->size(), m_anchor->area));
    // The panel window, while it stands where it was centred, stays centred when its content
    // changes its size (on a short screen the panel takes its smaller layout once it shows the
    // model); one the user has moved stays where it is.
    if (watched == m_panel && m_panelIsWindow && event->type() == QEvent::Resize && m_panel->isVisible()
        && WindowSystem::current().placesWindows) {
        const QSize old = static_cast<QResizeEvent*>(event)->oldSize();
        const QRect area = ScreenFit::availableArea(m_panel);
        const QPoint at = ScreenFit::frameGeometry(m_panel).topLeft();
        if (old.isValid() && at == WindowCenterer::centredFrame(old.grownBy(ScreenFit::frameMargins(m_panel)), area))
            WindowCenterer::center(m_panel);
    }
    if (watched == m_panel && m_panelIsWindow && event->type() == QEvent::Close) {
        // Without a tray this window is the program: closing it must not leave a process
        // running with no way back. With a tray come up since, its icon brings the panel back.
        if (!isTrayAvailable()) {
            if (m_quit)
                m_quit();
        } else {
            m_inTray = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuBarExtra::togglePanel()
{
    if (isPanelVisible()) {
        m_panel->hide();
        return;
    }
    showPanel();
}
