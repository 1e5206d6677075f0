#pragma once
#include "models/DiskNode.h"
#include "services/Treemap.h"
#include "views/diskmap/DiskMapStyle.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class DiskMapModel;
class QMenu;
class QThreadPool;
class QTimer;

// The treemap of the folder shown: one painted surface (no widget per tile). The layout is made
// again only when the size, the folder shown or its children change, never for a hover or a
// selection; tiles are found under the pointer by their laid-out rectangles.
//
// The live root of a running scan, or the folded items of a finished one, can hold a million
// children: a folder of many items, scanning or not, is laid out and drawn on a background thread
// each time it is drawn anew (it grew, the size or the colouring changed), and the window goes on
// showing (and finding tiles in) the last picture of that folder until the next one is ready, so
// the main thread only ever puts a finished picture on screen. A picture is put on screen only
// while the model's generation is the one it was made in: one of a folder the user has left, or
// of a scan that has since stopped or ended, is dropped, and the folder shown is drawn instead.
// The map never shows a picture of another folder than the one shown: on a move to a large
// folder it stays empty (and finds no tiles) until that folder's picture is in.
//
// A click selects the tile under the pointer (after the double-click time has passed without a
// second click), a double click zooms into it; the arrow keys move the selection (up, down) or go
// up a level (left, like Escape), Return zooms into the selected folder.
class DiskMapCanvas : public QWidget {
    Q_OBJECT
public:
    using MenuBuilder = std::function<void(QMenu& menu, const DiskNode& node)>;

    explicit DiskMapCanvas(DiskMapModel& model, QWidget* parent = nullptr);
    // Waits for a picture being drawn aside, which stops at its next tile.
    ~DiskMapCanvas() override;

    void setColorMode(DiskColorMode mode);
    DiskColorMode colorMode() const { return m_mode; }
    // Fills the context menu for a node (the window's node menu).
    void setMenuBuilder(MenuBuilder builder) { m_menuBuilder = std::move(builder); }
    // The time age colours are measured from (tests and pictures fix it).
    void setNow(std::function<QDateTime()> now);
    void setReduceTransparency(bool on);
    // Where pictures are made aside (the user-initiated pool unless set; tests hold one).
    void setPicturePool(QThreadPool* pool) { m_pool = pool; }

    // The node under the pointer and where the pointer is, in the map's own coordinates.
    const std::optional<DiskNode>& hovered() const { return m_hovered; }
    const std::optional<QPointF>& hoverPoint() const { return m_hoverPoint; }
    // Sets both, as pointer movement does (pictures show a tooltip this way).
    void hoverAt(const QPointF& point);

    // The tiles on screen: those of the folder shown, laid out for the current size, made now
    // when that is quick; for a large folder, those of its last picture (for tests and pictures).
    QList<Treemap::Tile> tiles() const;
    // The child (of those shown) whose laid-out rectangle holds `point`; -1 for none.
    int tileIndexAt(const QPointF& point) const;
    // Folders of at least this many children are laid out and drawn aside. What a folder costs
    // on the main thread grows with the window more than with its items (dustlet-bench
    // diskmap-draw, on a loaded 8-core machine, processor time): in the default window no count
    // up to 250,000 passed 25 ms, but in a map of 1680 × 1094 points 61 items (the most a
    // finished folder shows) took 25-33 ms, 125 items 36-45 ms, 250 items 50-61 ms and 2,000
    // items 90-120 ms. Beyond about 100 items a large window passes the 50 ms budget.
    static constexpr qsizetype kDrawnAside = 100;
    // Another count (for measuring what a folder costs on the main thread).
    void setDrawnAsideFrom(qsizetype count) { m_asideFrom = count; }
    // Whether the map on screen is the folder shown as it is now, in the size and colours asked
    // for: no picture is on its way or still to be asked for.
    bool isUpToDate() const;
    // How many times the layout has been made (it must not follow hovers or selections).
    int layoutCount() const { return m_layoutCount; }
    // Where the tiles' labels (name and size lines) are drawn: for measuring them.
    QList<QRectF> labelRects() const;
    // The node the context menu is for: the hovered one, else the selection.
    std::optional<DiskNode> menuTarget() const;

Q_SIGNALS:
    void hoverChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void folderChanged();
    void selectionChanged();
    qsizetype indexOf(const std::optional<DiskNode>& node) const;
    // The layout in use: made now when out of date, unless it is drawn aside (then the last one).
    const Treemap::Layout& layout() const;
    void makeLayout() const;
    bool drawsAside() const;
    void drawAside();
    struct Picture;
    void pictureDrawn(const std::shared_ptr<Picture>& picture);
    // Stops the picture on its way, if any; it is not put on screen.
    void dropPicture();
    // Empties the map: what it showed is of another folder.
    void clearShown();
    // The folder shown's child that is the same item as `node`, whatever its size is now.
    std::optional<DiskNode> shownNow(const DiskNode& node) const;
    void setHover(const std::optional<DiskNode>& node, const std::optional<QPointF>& point);
    void updatePlaceholder();
    void updateAccessibleText();
    struct PaintStyle {
        QFont nameFont, sizeFont;
        double nameAscent = 0, sizeAscent = 0;
        int textX = 0, nameY = 0, sizeY = 0;
        QDateTime now;
    };
    PaintStyle paintStyle() const;
    struct Labels {
        QRectF clip;
        QString name, size; // no size line: empty
        QPointF nameBaseline, sizeBaseline;
        QRectF nameRect, sizeRect;
    };
    static Labels labelsFor(const QRectF& painted, const DiskNode& node, const PaintStyle& style);
    // Tiles are drawn from any thread: the picture of a large live folder is made aside.
    static void paintTile(QPainter& painter, const QRectF& rect, const DiskNode& node, DiskColorMode mode, bool hovered,
                          bool selected, const PaintStyle& style);
    // `stop`, when given and true, ends the drawing early (the picture is then not used).
    static QImage paintPlain(const Treemap::Layout& layout, const NodeList& nodes, DiskColorMode mode,
                             const PaintStyle& style, const QSize& size, qreal dpr,
                             const std::function<bool()>& stop = {});
    void paintTooltip(QPainter& painter, const DiskNode& node, const QPointF& point);

    DiskMapModel& m_model;
    DiskColorMode m_mode = DiskColorMode::type;
    MenuBuilder m_menuBuilder;
    std::function<QDateTime()> m_now;
    bool m_reduceTransparency = false;
    QThreadPool* m_pool = nullptr;

    mutable Treemap::Layout m_layout;
    mutable NodeList m_layoutNodes; // the children m_layout was made of
    mutable QString m_layoutFolder; // the id of their folder; empty for none
    mutable bool m_dirty = true;
    mutable int m_layoutCount = 0;
    mutable qsizetype m_hoverIndex = -1; // the hovered node among m_layoutNodes
    mutable qsizetype m_selectedIndex = -1; // the selection among m_layoutNodes
    QImage m_cache; // every tile in its plain state
    bool m_cacheValid = false;
    int m_look = 0; // advanced when the tiles' colours change
    qsizetype m_asideFrom = kDrawnAside;
    quint64 m_generation = 0; // the model's, when the folder shown last changed
    std::shared_ptr<Picture> m_inFlight; // the picture being drawn aside
    // Shared with the picture being drawn aside: held while it draws, and told when the canvas goes.
    struct Aside {
        std::mutex drawing;
        std::atomic<bool> abandoned{false};
    };
    std::shared_ptr<Aside> m_aside = std::make_shared<Aside>();
    std::optional<DiskNode> m_hovered;
    std::optional<QPointF> m_hoverPoint;

    QTimer* m_clickTimer = nullptr;
    QPointF m_clickPoint;
    bool m_afterDoubleClick = false;
    QWidget* m_placeholder = nullptr;
};
