#include "views/components/ElidedLabel.h"

#include "views/components/Labels.h"
#include "views/components/Style.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

// `text` broken into lines no wider than `width`: between words, and inside a word only where it
// alone is wider than a line.
QList<QTextLine> layOut(QTextLayout& layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        lines << line;
    }
    layout.endLayout();
    return lines;
}

} // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElidedLabel::setElidesAtWords(bool atWords)
{
    m_atWords = atWords;
    update();
}

void ElidedLabel::setKeptPrefix(const QString& prefix)
{
    m_kept = prefix;
    updateGeometry();
}

void ElidedLabel::setWrapping(bool wrap)
{
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QStringList ElidedLabel::lines(int width) const
{
    if (!m_wrap)
        return {displayedText()};
    const QString text = oneLine();
    QTextLayout layout(text, font());
    QStringList out;
    for (const QTextLine& line : layOut(layout, width))
        out << text.mid(line.textStart(), line.textLength());
    return out;
}

int ElidedLabel::heightForWidth(int width) const
{
    if (!m_wrap)
        return QWidget::heightForWidth(width);
    QTextLayout layout(oneLine(), font());
    const QMargins m = contentsMargins();
    const qsizetype count = std::max<qsizetype>(1, layOut(layout, width - m.left() - m.right()).size());
    return int(count) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QColor ElidedLabel::color() const { return m_color.value_or(palette().color(QPalette::WindowText)); }

QString ElidedLabel::oneLine() const
{
    QString line = m_text;
    return line.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString ElidedLabel::displayedText() const
{
    const QString line = oneLine();
    if (m_wrap)
        return line;
    const QFontMetrics fm = fontMetrics();
    if (m_atWords) {
        if (fm.horizontalAdvance(line) <= width())
            return line;
        // The longest run of whole words that fits with "…" after it, without the spaces, commas
        // or dashes it ended on.
        const QString ellipsis(QChar(0x2026));
        QString best;
        for (qsizetype space = line.indexOf(QLatin1Char(' ')); space > 0;
             space = line.indexOf(QLatin1Char(' '), space + 1)) {
            QString words = line.left(space);
            while (!words.isEmpty()
                   && (words.back().isSpace() || QStringLiteral(",;:-\u2013\u2014").contains(words.back())))
                words.chop(1);
            if (words.isEmpty())
                continue;
            if (fm.horizontalAdvance(words + ellipsis) > width())
                break;
            best = words;
        }
        if (!best.isEmpty())
            return best + ellipsis;
        return fm.elidedText(line, Qt::ElideRight, width());
    }
    const QString shown = fm.elidedText(line, m_mode, width());
    // The kept part stays whole: at its minimum width the metrics may round one letter short.
    if (m_mode == Qt::ElideRight && !m_kept.isEmpty() && line.startsWith(m_kept) && !shown.startsWith(m_kept))
        return line == m_kept ? line : m_kept + QChar(0x2026);
    return shown;
}

bool ElidedLabel::isElided() const { return displayedText() != oneLine(); }

QString ElidedLabel::effectiveToolTip() const
{
    if (!toolTip().isEmpty())
        return toolTip();
    // A wrapped line keeps its whole text in the tooltip too.
    return isElided() || (m_wrap && !m_text.isEmpty()) ? plainToolTip(m_text) : QString();
}

bool ElidedLabel::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString tip = effectiveToolTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(e);
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    if (m_wrap) {
        const QMargins m = contentsMargins();
        return QSize(fm.horizontalAdvance(m_text), fm.lineSpacing()).grownBy(m);
    }
    return QSize(fm.horizontalAdvance(m_text), fm.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int full = fm.horizontalAdvance(m_text);
    if (m_mode == Qt::ElideRight && !m_kept.isEmpty() && m_text.startsWith(m_kept))
        return QSize(qMin(full, fm.horizontalAdvance(m_kept + QChar(0x2026))), fm.height());
    return QSize(qMin(full, fm.horizontalAdvance(QStringLiteral("M…M"))), fm.height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color());
    if (!m_wrap) {
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
        return;
    }
    const QRect box = contentsRect();
    const QStringList shown = lines(box.width());
    const QFontMetrics fm = fontMetrics();
    // The lines as a block in the middle of the height it was given.
    int y = box.top() + std::max(0, (box.height() - int(shown.size()) * fm.lineSpacing()) / 2);
    for (const QString& line : shown) {
        p.drawText(QRect(box.left(), y, box.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

ElidedLabel* makeStatusLine(const QColor& color, QWidget* parent)
{
    auto* line = new ElidedLabel(QString(), parent);
    line->setFont(Style::font(Style::Text::caption));
    line->setColor(color);
    line->setWrapping(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    line->setSizePolicy(policy);
    return line;
}
