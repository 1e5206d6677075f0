#pragma once
#include <QWidget>

#include <optional>

// One line of plain text, truncated with "…" where it does not fit (in the middle by default).
// While it is shortened and no tooltip of its own is set, hovering it shows the whole text.
// Set to wrap, it is never shortened: it takes as many lines as its width needs, breaking between
// words, and inside a word (a long path) only where the word alone is wider than a line.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setElideMode(Qt::TextElideMode mode);
    // Shortened at its end after the last whole word that fits ("Cached web content…"), not in
    // the middle of a word; a first word too long for the width is cut as ElideRight cuts it.
    void setElidesAtWords(bool atWords);
    // Never shortened to less than `prefix` followed by "…" (for a text shortened at its end that
    // starts with `prefix`): its minimum width keeps room for that much.
    void setKeptPrefix(const QString& prefix);
    void setColor(const QColor& color);
    // Wraps onto more lines instead of being shortened.
    void setWrapping(bool wrap);
    bool wraps() const { return m_wrap; }
    // The lines as they are drawn at `width` (one line unless it wraps).
    QStringList lines(int width) const;
    // The colour it is drawn in.
    QColor color() const;
    // The text as it is drawn at the current width.
    QString displayedText() const;
    bool isElided() const;
    // What hovering shows: the tooltip set on the label, else the whole text while it is shortened.
    QString effectiveToolTip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The text on one line: its line breaks as spaces.
    QString oneLine() const;

    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
    bool m_atWords = false;
    QString m_kept;
    std::optional<QColor> m_color;
    bool m_wrap = false;
};

// A status or warning line: plain text in the caption font and `color`, wrapped onto as many lines
// as its width needs (never shortened), taking the width it is given rather than widening its
// window; hovering it shows the whole text.
ElidedLabel* makeStatusLine(const QColor& color, QWidget* parent = nullptr);
