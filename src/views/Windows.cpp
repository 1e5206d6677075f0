#include "views/Windows.h"

#include "platform/ui/Activation.h"
#include "platform/ui/WindowSystem.h"
#include "views/components/ScreenFit.h"
#include "views/components/Style.h"
#include "views/components/WindowCenterer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {
// A scene's window; it tells when it has accepted a close, before its deferred deletion.
class SceneWindow : public QWidget {
public:
    std::function<void()> onClosed;
    SceneWindow() : QWidget(nullptr, Qt::Window) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClosed)
            onClosed();
    }
};
} // namespace

Windows::Windows(QObject* parent) : QObject(parent) {}

Windows::~Windows()
{
    const auto open = std::exchange(m_open, {});
    for (const auto& w : open)
        delete w.data();
}

void Windows::registerScene(const Scene& scene)
{
    const QString id = scene.id;
    m_scenes.insert(id, scene);
}

bool Windows::isRegistered(const QString& id) const { return m_scenes.contains(id); }

QStringList Windows::registeredIds() const { return m_scenes.keys(); }

QWidget* Windows::window(const QString& id) const
{
    const auto it = m_open.constFind(id);
    return it == m_open.constEnd() ? nullptr : it->data();
}

QWidget* Windows::open(const QString& id)
{
    if (QWidget* existing = window(id)) {
        existing->show();
        Activation::activate(existing);
        return existing;
    }
    const auto it = m_scenes.constFind(id);
    if (it == m_scenes.constEnd() || !it->content)
        return nullptr;
    const Scene& scene = *it;

    auto* w = new SceneWindow;
    w->setObjectName(id);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(scene.title);

    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Where the desktop places every window, it goes with the panel window instead (below).
    const bool placed = WindowSystem::current().placesWindows;
    if (scene.centred && placed) {
        // Behind the content: centres the window once it is on screen.
        auto* centerer = new WindowCenterer(w);
        centerer->lower();
    }
    // The content, held to what fits on the screen with the window's frame.
    auto* holder = new ScreenFit::Holder(scene.content(), w);
    layout->addWidget(holder);
    holder->setLimit(ScreenFit::largestSize(w, ScreenFit::availableArea(w)));

    if (scene.defaultSize) {
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        w->resize(scene.defaultSize->expandedTo(w->minimumSizeHint()).boundedTo(holder->limit()));
    } else {
        // The window follows its content: no smaller than its minimum, no larger than its maximum.
        layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        w->adjustSize();
    }
    // Every window first appears in the middle of the screen, clear of the panel window, and
    // stays on the screen, placed so again once it is on screen with the frame it got. Where the
    // desktop places the windows, it goes with the panel window instead.
    const auto place = [this](QWidget* window) {
        WindowCenterer::center(window);
        keepClear(window);
    };
    if (placed) {
        place(w);
        ScreenFit::keep(w, holder, place);
    } else {
        if (QWidget* parent = m_parentWindow ? m_parentWindow() : nullptr) {
            w->winId();
            w->windowHandle()->setTransientParent(parent->windowHandle());
        }
        ScreenFit::keep(w, holder);
    }

    m_open.insert(id, w);
    const QPointer<QWidget> guard(w);
    w->onClosed = [this, id, guard] {
        if (m_open.value(id) == guard) {
            m_open.remove(id);
            Q_EMIT closed(id);
        }
    };
    connect(w, &QObject::destroyed, this, [this, id] {
        if (m_open.contains(id) && m_open.value(id).isNull()) {
            m_open.remove(id);
            Q_EMIT closed(id);
        }
    });

    w->show();
    Activation::activate(w);
    Q_EMIT opened(id);
    return w;
}

QPoint Windows::placeClear(const QRect& window, const KeepClear& keep, const QRect& area, int minTitleHeight)
{
    const QRect& panel = keep.frame;
    if (!window.intersects(panel))
        return window.topLeft();
    constexpr int gap = 12;
    auto clampY = [&](int y) {
        return std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - window.height()));
    };
    auto clampX = [&](int x) {
        return std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - window.width()));
    };
    const bool rightFirst = area.right() - panel.right() >= panel.left() - area.left();
    const QPoint right(panel.right() + 1 + gap, clampY(window.top()));
    const QPoint left(panel.left() - gap - window.width(), clampY(window.top()));
    const QList<QPoint> candidates = {
        rightFirst ? right : left,
        rightFirst ? left : right,
        {clampX(window.left()), panel.bottom() + 1 + gap},
        {clampX(window.left()), panel.top() - gap - window.height()},
    };
    for (const QPoint& at : candidates)
        if (area.contains(QRect(at, window.size())))
            return at;
    // It covers the panel in part whatever happens: as little as the roomier side allows, and
    // never its title bar, so that the panel can still be seen and moved.
    const int x = rightFirst ? clampX(area.right() + 1 - window.width()) : area.left();
    const QRect title(panel.left(), panel.top(), panel.width(), std::max(keep.titleHeight, minTitleHeight));
    int y = clampY(window.top());
    if (QRect(QPoint(x, y), window.size()).intersects(title))
        y = title.bottom() + 1;
    return {x, y};
}

void Windows::keepClear(QWidget* w) const
{
    const std::optional<KeepClear> keep = m_keepClear ? m_keepClear() : std::nullopt;
    if (!keep || w->isMaximized() || w->isFullScreen())
        return;
    const QRect frame = ScreenFit::frameGeometry(w);
    const QRect area = ScreenFit::availableArea(w);
    // A desktop that reports no title bar still shows the panel's own header at its top.
    const QPoint at = placeClear(frame, *keep, area, keep->titleHeight > 0 ? 0 : Style::metric(32));
    // Put below the panel's title bar, a window taller than the room left there gives way, as far
    // as its content allows, rather than be pushed back up over it.
    const int over = frame.height() - (area.bottom() + 1 - at.y());
    if (over > 0) {
        // Its content is held to the room there (what does not fit scrolls inside).
        if (auto* holder = dynamic_cast<ScreenFit::Holder*>(
                w->findChild<QWidget*>(QStringLiteral("screenFit"), Qt::FindDirectChildrenOnly))) {
            // No lower than the content can go with its scroll areas at their least.
            const int least = holder->content() ? holder->content()->minimumSizeHint().height() : 1;
            holder->setLimit(QSize(holder->limit().width(), std::max(least, holder->height() - over)));
            if (w->layout())
                w->layout()->activate();
        }
        w->resize(w->width(), std::max(w->minimumHeight(), w->height() - over));
    }
    if (at != frame.topLeft())
        ScreenFit::moveFrame(w, at);
}

void Windows::close(const QString& id)
{
    if (QWidget* w = window(id))
        w->close();
}
