#include "views/components/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ScreenFit {

namespace {

std::optional<QMargins>& fakeMargins()
{
    static std::optional<QMargins> margins;
    return margins;
}

bool isFrameless(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Popup || type == Qt::ToolTip
        || type == Qt::SplashScreen;
}

// The frame the window manager has told for a shown window; none before it has.
std::optional<QMargins> toldMargins(const QWidget* window)
{
    if (!window->isVisible() || !window->windowHandle())
        return std::nullopt;
    if (fakeMargins())
        return fakeMargins();
    // Read from the window itself: the widget's own copy lags until the window next moves.
    const QMargins m = window->windowHandle()->frameMargins();
    return m.isNull() ? std::nullopt : std::optional<QMargins>(m);
}

// Watches one window: fits its holder to the screen when it shows and when its frame or screen
// changes, and moves it back inside when it grows. Until the window is on screen its frame is a
// guess and its position not yet the window manager's: it is placed again once it is mapped.
class Keeper : public QObject {
public:
    Keeper(QWidget* window, Holder* holder, std::function<void(QWidget*)> place)
        : QObject(window), m_window(window), m_holder(holder), m_place(std::move(place))
    {
        window->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_handle) {
            // Exposed: mapped, and framed by now where there is a window manager.
            if (event->type() == QEvent::Expose && !m_mapped && m_handle->isExposed())
                QTimer::singleShot(0, this, [this] { mapped(); });
            return false;
        }
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_mapped = false;
            watchHandle();
            fit();
            break;
        case QEvent::Hide: m_mapped = false; break;
        case QEvent::Resize:
            if (m_mapped)
                moveInside();
            break;
        case QEvent::Move:
            // A move by the user is left alone; a new frame or another screen is not.
            if (m_mapped)
                refitIfChanged();
            break;
        default: break;
        }
        return false;
    }

private:
    void watchHandle()
    {
        QWindow* handle = m_window->windowHandle();
        if (handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (m_handle)
            m_handle->installEventFilter(this);
    }

    void mapped()
    {
        if (m_mapped || !m_window->isVisible())
            return;
        m_mapped = true;
        fit();
        if (!m_placed && m_place)
            m_place(m_window);
        m_placed = true;
        moveInside();
    }

    void fit()
    {
        m_margins = frameMargins(m_window);
        m_screen = m_window->screen();
        const QSize limit = largestSize(m_window, availableArea(m_window));
        if (m_holder)
            m_holder->setLimit(limit);
        // A window sized by hand (not by its content's layout) is held to the screen too.
        if (QLayout* layout = m_window->layout(); layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint)
            m_window->setMaximumSize(limit);
    }

    void refitIfChanged()
    {
        if (frameMargins(m_window) == m_margins && m_window->screen() == m_screen)
            return;
        fit();
        moveInside();
    }

    void moveInside()
    {
        if (m_window->isMaximized() || m_window->isFullScreen())
            return;
        const QRect frame = frameGeometry(m_window);
        const QPoint at = inside(frame, availableArea(m_window));
        if (at != frame.topLeft())
            moveFrame(m_window, at);
    }

    QWidget* m_window;
    QPointer<Holder> m_holder;
    std::function<void(QWidget*)> m_place;
    QPointer<QWindow> m_handle;
    QMargins m_margins;
    QScreen* m_screen = nullptr;
    bool m_mapped = false;
    bool m_placed = false;
};

} // namespace

QRect availableArea(const QWidget* window) { return availableArea(window ? window->screen() : nullptr); }

QRect availableArea(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1024, 768);
    QRect area = screen->availableGeometry();
    if (!qFuzzyCompare(screen->devicePixelRatio(), 1.0))
        area.adjust(0, 0, -1, -1);
    return area;
}

QMargins frameMargins(const QWidget* window)
{
    if (!window || !window->isWindow() || isFrameless(window))
        return {};
    if (const std::optional<QMargins> told = toldMargins(window))
        return *told;
    // Not framed yet: the desktop will put a title bar above it.
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0};
}

bool isFramed(const QWidget* window)
{
    return window && window->isWindow() && !isFrameless(window) && toldMargins(window).has_value();
}

QRect frameGeometry(const QWidget* window)
{
    const QMargins m = frameMargins(window);
    if (window->isVisible())
        return window->geometry().marginsAdded(m);
    // Before it shows: where it was put (a window's position is its frame's), as large as it will be.
    return QRect(window->pos(), window->size().expandedTo(window->sizeHint()).grownBy(m));
}

void moveFrame(QWidget* window, const QPoint& topLeft)
{
    if (!window->isVisible() || !window->windowHandle()) {
        // Not on screen: the frame goes there when it shows.
        window->move(topLeft);
    } else if (!isFramed(window)) {
        // Shown but not framed yet: the window manager puts the frame there, whatever it will be.
        window->windowHandle()->setFramePosition(topLeft);
    } else {
        const QMargins m = frameMargins(window);
        window->setGeometry(QRect(topLeft + QPoint(m.left(), m.top()), window->size()));
    }
}

void setFrameMarginsForTesting(std::optional<QMargins> margins) { fakeMargins() = margins; }

QSize largestSize(const QWidget* window, const QRect& area)
{
    const QMargins m = frameMargins(window);
    return QSize(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom()).expandedTo(QSize(1, 1));
}

QPoint inside(const QRect& frame, const QRect& area)
{
    const int x = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

Holder::Holder(QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content), m_limit(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)
{
    setObjectName(QStringLiteral("screenFit"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}

void Holder::setLimit(const QSize& limit)
{
    const bool changed = limit != m_limit;
    m_limit = limit;
    apply();
    if (changed)
        Q_EMIT limitChanged(limit);
}

bool Holder::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The content's limits may have changed with its layout.
    if (event->type() == QEvent::LayoutRequest)
        apply();
    return handled;
}

void Holder::apply()
{
    // No larger than the content allows, nor than the limit.
    setMaximumSize(layout()->maximumSize().boundedTo(m_limit));
    // A minimum the content set itself would hold it whatever its holder allows: it gives way too.
    if (m_content)
        m_content->setMinimumSize(m_content->minimumSize().boundedTo(m_limit));
}

void keep(QWidget* window, Holder* holder, std::function<void(QWidget*)> place)
{
    new Keeper(window, holder, std::move(place));
}

} // namespace ScreenFit
