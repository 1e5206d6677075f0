#include "views/panel/ConfirmWindowView.h"

#include "AppModel.h"
#include "views/WindowIds.h"
#include "views/Windows.h"
#include "views/components/ConfirmSheet.h"
#include "views/components/ScreenFit.h"

#include <QVBoxLayout>

#include <algorithm>

ConfirmWindowView::ConfirmWindowView(AppModel& model, Windows& windows, QWidget* parent)
    : QWidget(parent), m_model(model), m_windows(windows)
{
    setObjectName(QStringLiteral("confirmWindowView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Every new request (also one that replaces an open one) gets a fresh sheet.
    connect(&m_model, &AppModel::pendingCleanChanged, this, &ConfirmWindowView::rebuild);
    connect(&m_model.settings(), &AppSettings::developerModeChanged, this, &ConfirmWindowView::rebuild);
    connect(&m_model, &AppModel::isCleaningAllChanged, this, [this] {
        if (m_sheet)
            m_sheet->setConfirmEnabled(!m_model.isCleaningAll());
    });
    rebuild();
}

void ConfirmWindowView::rebuild()
{
    if (m_sheet) {
        // Possibly inside one of the sheet's own actions: let it finish first.
        m_sheet->hide();
        layout()->removeWidget(m_sheet);
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    const std::optional<PendingClean> pending = m_model.pendingClean();
    if (!pending) {
        setFixedSize(1, 1);
        dismiss();
        return;
    }
    QList<ConfirmSheet::Item> items;
    items.reserve(pending->items.size());
    for (const ConfirmItem& item : pending->items)
        items.append({item.label, item.size});
    auto* sheet = new ConfirmSheet(
        pending->title, pending->sizeText, pending->whySafe, items, m_model.settings().developerMode(),
        [this] {
        m_model.setPendingClean(std::nullopt);
        dismiss();
        },
        [this](bool permanently) {
        // The model refuses a confirmation while everything is being cleaned; so does the sheet.
        if (m_model.isCleaningAll())
            return;
        m_model.confirmPending(permanently);
        dismiss();
    },
          this);
    sheet->setConfirmEnabled(!m_model.isCleaningAll());
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->addWidget(sheet);
    m_sheet = sheet;
    fitSheet();
    if (isVisible()) {
        sheet->show();
        sheet->setFocus();
        // The window follows its content, also down to a smaller request that replaced a larger one.
        if (QWidget* w = window(); w != this)
            w->adjustSize();
    }
}

void ConfirmWindowView::fitSheet()
{
    // The sheet has a fixed width and wrapping texts: reserve the height they need at that width,
    // so that a window sized to its content never squeezes the list under the checkbox. On a
    // screen too small for all of it, only the list gives way. The room depends on the frame the
    // window manager gives, known only once the window is on screen: measured again then.
    if (!m_sheet || !m_sheet->hasHeightForWidth())
        return;
    const int width = m_sheet->minimumWidth();
    const int room = ScreenFit::largestSize(window(), ScreenFit::availableArea(window())).height();
    const int height = std::clamp(room, m_sheet->leastHeightForWidth(width), m_sheet->heightForWidth(width));
    if (m_sheet->minimumHeight() != height)
        m_sheet->setMinimumHeight(height);
}

bool ConfirmWindowView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        fitSheet();
    return QWidget::eventFilter(watched, event);
}

void ConfirmWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* w = window(); w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    fitSheet();
    if (!m_sheet)
        dismiss();
}

void ConfirmWindowView::dismiss()
{
    // Queued: the window may still be opening, or this may run inside one of the sheet's actions.
    QMetaObject::invokeMethod(
        this,
        [this] {
        if (!m_model.pendingClean())
            m_windows.close(QString::fromLatin1(WindowId::confirm));
        },
        Qt::QueuedConnection);
}
