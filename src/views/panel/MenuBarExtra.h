#pragma once
#include "platform/ui/TrayPresence.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QTimer;
class StatusItem;
namespace ScreenFit {
class Holder;
}

// The menu-bar extra: the status item, and the panel it shows at the icon when clicked (a
// frameless window that closes on a click outside it, Escape, or the icon). Where the desktop has
// no tray at all, or its tray goes away, the panel opens as a normal window instead and is the
// program: closing it quits, unless a tray has come (back) meanwhile, whose icon then takes over.
// Where the desktop places every window (Wayland), or where the icon's place can't be known, the
// icon's panel is a normal window too, which the desktop places and the user can move.
class MenuBarExtra : public QObject {
    Q_OBJECT
public:
    // How long a tray may be gone before the panel window takes its place: a panel that restarts
    // comes back within it.
    static constexpr int kTrayGoneGraceMs = 2000;

    explicit MenuBarExtra(std::function<QWidget*()> panelContent, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    StatusItem& statusItem() const { return *m_item; }
    // The icon's menu: "Open Dustlet" and "Quit" (several trays offer only a menu).
    QMenu* menu() const { return m_menu; }

    // Shows the status item, or with no tray the panel window.
    void show(bool trayAvailable);

    // Shows or hides the panel at the icon (a click on the icon).
    void togglePanel();
    void showPanel();
    QWidget* panel() const { return m_panel; }
    bool isPanelVisible() const { return m_panel && m_panel->isVisible(); }
    // Whether the panel is (or was last) shown at the icon, rather than as a window of its own.
    bool isPanelAtIcon() const { return m_panel && !m_panelIsWindow; }
    // The panel's frame while it is shown as a window of its own (no tray), for windows that
    // open from it to keep clear of.
    std::optional<QRect> panelWindowFrame() const;
    // The panel while it is shown as a window of its own, or nullptr.
    QWidget* panelWindow() const;

    // How the program ends and how a tray is looked for (tests hand in their own).
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    void setTrayAvailable(std::function<bool()> available) { m_trayAvailable = std::move(available); }
    bool isTrayAvailable() const;
    // Where the icon is on screen, as the status item tells it (tests hand in their own).
    void setIconFrame(std::function<std::optional<QRect>()> frame) { m_iconFrame = std::move(frame); }
    // The icon's frame as the tray tells it; else, where it tells only where it was clicked, the
    // bar at that place (see barAt()); none before that.
    std::optional<QRect> iconFrame() const;
    // Whether a tray shows the icon now (one may have come up since launch), where, and whether it
    // shows the text beside it.
    TrayPresence trayPresence() const;

    // Where a panel of `size` goes for an icon at `icon` in the free area `area`: under the icon,
    // centred on it, or above it when the icon is at the bottom; beside it for a bar at the left
    // or right; always inside the area.
    static QPoint panelPosition(const QRect& icon, const QSize& size, const QRect& area);
    // The largest panel that goes there without covering the icon.
    static QSize panelRoom(const QRect& icon, const QRect& area);
    // The part of the bar a click at `click` on the icon tells of, for a screen `screen` whose free
    // area is `available`: as deep as the bar (from the screen's edge to where the free area
    // begins, or, where the desktop leaves the bar in the free area, twice as far as the click
    // from the edge: the icon sits in the middle of its bar) and as wide as deep, centred on the
    // click.
    static QRect barAt(const QPoint& click, const QRect& screen, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ensurePanel(bool asWindow);
    void showWindow();
    void trayChanged();

    StatusItem* m_item;
    QMenu* m_menu;
    std::function<QWidget*()> m_panelContent;
    QPointer<QWidget> m_panel;
    ScreenFit::Holder* m_holder = nullptr; // the panel's content, held to the screen
    bool m_panelIsWindow = false;
    struct Anchor {
        QRect icon;
        QRect area;
    };
    std::optional<Anchor> m_anchor; // where the panel at the icon was put, for its size changes
    bool m_inTray = true;
    QTimer* m_trayGone; // the grace before the panel window stands in for a tray gone
    std::function<void()> m_quit;
    std::function<bool()> m_trayAvailable;
    std::function<std::optional<QRect>()> m_iconFrame;
};
