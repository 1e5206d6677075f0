#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QScreen;

#include <functional>
#include <optional>

// Keeps windows within the free area of their screen (the desktop's panels left out), whatever
// the font: no larger than that area with their frame, never with the title bar off screen, and
// moved back in when they grow. What does not fit then scrolls inside the window's content.
namespace ScreenFit {

// The free area of the screen `window` is on, or opens on.
QRect availableArea(const QWidget* window);
// The free area of `screen` (the primary screen's when none). At a pixel ratio other than 1 the
// toolkit rounds that area's place and size to its coordinates separately, which may take it a
// pixel past the screen's real edge, and so may the place and size of a window in it: it is a
// pixel narrower and lower here, so that what keeps inside it keeps inside the screen.
QRect availableArea(const QScreen* screen);
// The frame the desktop draws around `window`: as the window manager tells it once the window is
// shown and framed, else room for a title bar above it (none for frameless windows and popups).
QMargins frameMargins(const QWidget* window);
// Whether `window`'s frame is known: it is shown and the window manager has told its frame.
bool isFramed(const QWidget* window);
// The frame of `window`, title bar included: where it is, or, before it shows, where it will be.
QRect frameGeometry(const QWidget* window);
// Puts `window`'s frame with its top-left corner at `topLeft`.
void moveFrame(QWidget* window, const QPoint& topLeft);
// Tests: the frame every framed window is taken to have (the offscreen platform draws none).
void setFrameMarginsForTesting(std::optional<QMargins> margins);
// The largest size `window` may take for it and its frame to fit `area`.
QSize largestSize(const QWidget* window, const QRect& area);
// Where a frame goes so as to lie inside `area`, moved as little as needed. One larger than the
// area keeps its top-left corner, and with it the title bar, inside.
QPoint inside(const QRect& frame, const QRect& area);

// Holds a window's content to a size limit: the window gets no larger than the limit however
// large the content asks to be, now or when more of it arrives, and the content gives way within
// it (its scroll areas scroll). Below the limit the content's own limits hold: a window of a
// fixed-size content keeps that size.
class Holder : public QWidget {
    Q_OBJECT
public:
    explicit Holder(QWidget* content, QWidget* parent = nullptr);

    void setLimit(const QSize& limit);
    QSize limit() const { return m_limit; }
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    // A content that lays itself out by the room it has follows this.
    void limitChanged(QSize limit);

protected:
    bool event(QEvent* event) override;

private:
    void apply();

    QWidget* m_content;
    QSize m_limit;
};

// Keeps the window of `holder` within its screen from now on: limits the holder to the screen's
// free area, and moves the window back inside when it shows, grows, or its frame becomes known.
// `place` puts the window where it first goes; it is run again once the window is on screen with
// its real frame, so that its first place does not depend on when the window manager framed it.
void keep(QWidget* window, Holder* holder, std::function<void(QWidget*)> place = {});

} // namespace ScreenFit
