#pragma once
#include <QColor>
#include <QScrollArea>

#include <optional>

// A vertical scroll area that asks for the whole height of what it holds (or for the height set
// with setNaturalHeight) and gives way down to its least height when its window is held to a
// smaller screen: it scrolls then. Frameless, never scrolling sideways, and no taller than it
// asks for unless its size policy lets it fill more.
class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget* parent = nullptr);

    // The height it asks for; none: its widget's.
    void setNaturalHeight(std::optional<int> height);
    // The least height it keeps (never more than it asks for).
    void setLeastHeight(int height);
    int leastHeight() const { return m_least; }
    // A Tab stop only while it has something to scroll (the arrow keys then scroll it), with a
    // focus ring in `ringColor` (none: the usual); no stop while all it holds is in sight.
    void setTabStopWhileScrolling(const QColor& ringColor = {}, qreal ringRadius = 4);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int naturalHeight() const;

    std::optional<int> m_natural;
    int m_least = 0;
    bool m_followsScrolling = false;
};
