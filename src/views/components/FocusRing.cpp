#include "views/components/FocusRing.h"

#include "views/components/Style.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

namespace {

constexpr auto kName = "focusRing";
constexpr auto kProperty = "dustletFocusRing";

// Drawn over the control as its last child, so that it paints after the control itself; or, when
// it stands off the control, over the control's parent, raised above the control.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* control) : QWidget(control), m_control(control)
    {
        setObjectName(QLatin1String(kName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control->installEventFilter(this);
        control->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    }

    void setLook(const FocusRing::Look& look)
    {
        m_look = look;
        QWidget* host = look.outset > 0 ? m_control->parentWidget() : m_control.data();
        if (host && host != parentWidget()) {
            const bool shown = isVisible();
            setParent(host);
            setVisible(shown);
        }
        place();
        update();
    }

    QColor color() const { return m_look.color.isValid() ? m_look.color : Style::focusRing(m_control->palette()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_control)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::ShortcutFocusReason
                || (reason != Qt::MouseFocusReason && m_control->window()->testAttribute(Qt::WA_KeyboardFocusChange));
            if (keyboard) {
                place();
                raise();
                show();
            }
            break;
        }
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::MouseButtonPress: // the pointer took over
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize: place(); break;
        default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        qreal radius = m_look.radius;
        if (m_look.outset > 0) {
            radius += m_look.outset;
        } else if (auto* box = qobject_cast<QCheckBox*>(m_control.data())) {
            // Around the box alone when the checkbox has no text beside it.
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            if (box->text().isEmpty() && indicator.isValid())
                r = QRectF(indicator).adjusted(-2, -2, 2, 2).intersected(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }

private:
    void place()
    {
        if (!m_control)
            return;
        if (m_look.outset > 0) {
            // The ring's 2 pixels lie outside the gap.
            const int out = m_look.outset + 2;
            setGeometry(m_control->geometry().adjusted(-out, -out, out, out));
        } else {
            setGeometry(m_control->rect());
        }
    }

    QPointer<QWidget> m_control;
    FocusRing::Look m_look;
};

Ring* ringOf(const QWidget* control)
{
    if (!control)
        return nullptr;
    return dynamic_cast<Ring*>(control->property(kProperty).value<QObject*>());
}

} // namespace

namespace FocusRing {

void attach(QWidget* control, const Look& look)
{
    if (!control)
        return;
    Ring* ring = ringOf(control);
    if (!ring)
        ring = new Ring(control);
    ring->setLook(look);
}

bool isShown(const QWidget* control)
{
    const Ring* ring = ringOf(control);
    return ring && ring->isVisible();
}

QColor color(const QWidget* control)
{
    const Ring* ring = ringOf(control);
    return ring ? ring->color() : QColor();
}

} // namespace FocusRing
