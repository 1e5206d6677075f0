#pragma once
#include "models/CleanRecord.h"
#include "platform/Trash.h"
#include "services/CleanHistoryStore.h"

#include <QFuture>
#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

// What a put-back tells its owner while it runs, and how the owner stops it. Shared by the two:
// the put-back writes it from its own thread, the owner reads it and may stop() it from any
// thread.
class PutBackLog {
public:
    // An item that was tried and stayed in the Trash, and why.
    struct Stayed {
        TrashedItem item;
        Trash::PutBackResult result;
    };
    // What the put-back did so far.
    struct State {
        QList<TrashedItem> back; // moved back, in order
        qint64 bytes = 0; // what those take
        QList<TrashedItem> gone; // no longer in the Trash
        QList<Stayed> stayed;
    };

    State state() const;
    // The items moved back so far and their bytes (without taking the lock).
    qsizetype backCount() const { return m_backCount.load(std::memory_order_acquire); }
    qint64 backBytes() const { return m_backBytes.load(std::memory_order_acquire); }

    // The put-back ends before its next item (what went back stays back and is reported).
    void stop() { m_stopped.store(true, std::memory_order_release); }
    bool isStopped() const { return m_stopped.load(std::memory_order_acquire); }

    // The put-back's side.
    void wentBack(const TrashedItem& item, qint64 bytes);
    void wasGone(const TrashedItem& item);
    void stayed(const TrashedItem& item, const Trash::PutBackResult& result);

private:
    mutable QMutex m_mutex;
    State m_state;
    std::atomic<qsizetype> m_backCount{0};
    std::atomic<qint64> m_backBytes{0};
    std::atomic<bool> m_stopped{false};
};
using PutBackLogPtr = std::shared_ptr<PutBackLog>;

// Putting a record's items back from the Trash, away from the main thread.
namespace Restorer {

// Moves one item back from the Trash (see Trash::putBack), telling `beforeMove` right before it
// moves.
using PutItemBack = std::function<Trash::PutBackResult(const QString& trashPath, const QString& original,
                                                       const Trash::BeforeMove& beforeMove)>;

// Puts `items` back one after another on the utility pool with `putItemBack`, telling `log` how
// each went, until all were tried or the log is stopped. Each item that is about to move back is
// measured and written to `journal` (when given) first, and does not move when that write fails;
// each found gone from the Trash is written there after.
QFuture<void> putBack(QList<TrashedItem> items, PutItemBack putItemBack,
                      std::shared_ptr<CleanHistoryStore::Journal> journal, PutBackLogPtr log);

} // namespace Restorer
