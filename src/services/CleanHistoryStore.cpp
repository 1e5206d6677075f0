#include "services/CleanHistoryStore.h"

#include "platform/PlistReader.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "services/Scanner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kHistoryKey = QStringLiteral("cleanHistory");
const QString kTotalKey = QStringLiteral("totalFreedAllTime");

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kReferenceMs = 978307200000LL;

double toReferenceSeconds(const QDateTime& date) { return double(date.toMSecsSinceEpoch() - kReferenceMs) / 1000.0; }

QDateTime fromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(kReferenceMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

std::optional<QString> stringMember(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> integerMember(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const qint64 i = v.toInteger(std::numeric_limits<qint64>::min());
    if (i == std::numeric_limits<qint64>::min() && v.toDouble() != -9223372036854775808.0)
        return std::nullopt; // not a whole number in range
    return i;
}

// The standard text of an identifier: 8-4-4-4-12 hexadecimal digits of either case. Any such
// text is an identifier, the all-zero one included.
std::optional<QUuid> uuidFromText(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphen ? c != '-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<CleanRecord> decodeRecord(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto idText = stringMember(o, "id");
    const auto name = stringMember(o, "targetName");
    const auto freed = integerMember(o, "freed");
    const QJsonValue date = o.value(QLatin1String("date"));
    const QJsonValue trashed = o.value(QLatin1String("trashed"));
    if (!idText || !name || !freed || !date.isDouble() || !trashed.isBool())
        return std::nullopt;
    const std::optional<QUuid> id = uuidFromText(*idText);
    if (!id)
        return std::nullopt;

    CleanRecord r;
    r.id = *id;
    r.targetName = *name;
    r.freed = *freed;
    r.date = fromReferenceSeconds(date.toDouble());
    r.trashed = trashed.toBool();

    const QJsonValue items = o.value(QLatin1String("items"));
    if (!items.isUndefined() && !items.isNull()) {
        if (!items.isArray())
            return std::nullopt;
        QList<TrashedItem> list;
        for (const auto& item : items.toArray()) {
            if (!item.isObject())
                return std::nullopt;
            const auto original = stringMember(item.toObject(), "original");
            const auto trashPath = stringMember(item.toObject(), "trashPath");
            if (!original || !trashPath)
                return std::nullopt;
            list.append(TrashedItem{*original, *trashPath});
        }
        r.items = list;
    }
    const QJsonValue restored = o.value(QLatin1String("restored"));
    if (!restored.isUndefined() && !restored.isNull()) {
        if (!restored.isBool())
            return std::nullopt;
        r.restored = restored.toBool();
    }
    return r;
}

const QString kJournalPrefix = QStringLiteral("clearing-");
const QString kPutBackPrefix = QStringLiteral("putback-");
const QString kJournalSuffix = QStringLiteral(".journal");

bool writeLine(int fd, const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    for (;;) {
        const ssize_t n = ::write(fd, line.constData(), size_t(line.size()));
        if (n < 0 && errno == EINTR)
            continue;
        return n == line.size();
    }
}

} // namespace

namespace CleanHistoryStore {

QByteArray encode(const QList<CleanRecord>& history)
{
    QJsonArray array;
    for (const CleanRecord& r : history) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), r.id.toString(QUuid::WithoutBraces).toUpper());
        o.insert(QStringLiteral("targetName"), r.targetName);
        o.insert(QStringLiteral("freed"), r.freed);
        o.insert(QStringLiteral("date"), toReferenceSeconds(r.date));
        o.insert(QStringLiteral("trashed"), r.trashed);
        if (r.items) {
            QJsonArray items;
            for (const TrashedItem& item : *r.items)
                items.append(QJsonObject{{QStringLiteral("original"), item.original},
                                         {QStringLiteral("trashPath"), item.trashPath}});
            o.insert(QStringLiteral("items"), items);
        }
        if (r.restored)
            o.insert(QStringLiteral("restored"), *r.restored);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<CleanRecord>> decode(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<CleanRecord> out;
    for (const auto& v : doc.array()) {
        auto r = decodeRecord(v);
        if (!r)
            return std::nullopt;
        out.append(*r);
    }
    return out;
}

std::shared_ptr<Journal> Journal::begin(const QString& folder, const CleanRecord& record, Kind kind)
{
    QDir().mkpath(folder);
    const QString id = record.id.toString(QUuid::WithoutBraces).toUpper();
    const bool putBack = kind == Kind::putBack;
    const QString path = QDir(folder).filePath((putBack ? kPutBackPrefix : kJournalPrefix) + id + kJournalSuffix);
    // A clearing's record is new: so is its journal. A put-back of a record whose earlier journal
    // stayed (its save failed) writes on after it; the lines of both name the same record.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (putBack ? 0 : O_EXCL), 0600);
    if (fd < 0)
        return {};
    std::shared_ptr<Journal> journal(new Journal(fd, path));
    QJsonObject header{{QStringLiteral("id"), id}};
    if (!putBack) {
        header.insert(QStringLiteral("targetName"), record.targetName);
        header.insert(QStringLiteral("date"), toReferenceSeconds(record.date));
        header.insert(QStringLiteral("trashed"), record.trashed);
    }
    if (!writeLine(fd, header)) {
        journal->remove();
        return {};
    }
    return journal;
}

Journal::~Journal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Journal::append(const TrashedItem& item)
{
    // One write per line, to a file opened for appending: lines of two threads never mix.
    return m_fd >= 0
        && writeLine(
               m_fd,
               QJsonObject{{QStringLiteral("original"), item.original}, {QStringLiteral("trashPath"), item.trashPath}});
}

bool Journal::appendBack(const TrashedItem& item, qint64 bytes)
{
    return m_fd >= 0
        && writeLine(m_fd,
                     QJsonObject{{QStringLiteral("original"), item.original},
                                 {QStringLiteral("trashPath"), item.trashPath},
                                 {QStringLiteral("back"), bytes}});
}

bool Journal::appendGone(const TrashedItem& item)
{
    return m_fd >= 0
        && writeLine(m_fd,
                     QJsonObject{{QStringLiteral("original"), item.original},
                                 {QStringLiteral("trashPath"), item.trashPath},
                                 {QStringLiteral("gone"), true}});
}

void Journal::remove()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
}

namespace {

// The journal at `path`: its header and its item lines (a last line cut short by a crash is
// dropped by the reader).
struct JournalText {
    QJsonObject header;
    QList<QByteArray> lines;
};

JournalText readJournal(const QString& path)
{
    const std::optional<QByteArray> bytes = PlistReader::readRegularFile(path, UserDefaults::kMaxFileBytes);
    JournalText text;
    text.lines = bytes ? bytes->split('\n') : QList<QByteArray>();
    if (!text.lines.isEmpty())
        text.header = QJsonDocument::fromJson(text.lines.takeFirst()).object();
    return text;
}

// The item a journal line names; none for a line cut short by the crash.
std::optional<TrashedItem> journalItem(const QJsonObject& line)
{
    const auto original = stringMember(line, "original");
    const auto trashPath = stringMember(line, "trashPath");
    if (!original || !trashPath)
        return std::nullopt;
    return TrashedItem{*original, *trashPath};
}

void recoverClearing(const QString& path, QList<CleanRecord>& history, Recovery& recovery)
{
    const JournalText journal = readJournal(path);
    const std::optional<QUuid> id = uuidFromText(journal.header.value(QLatin1String("id")).toString());
    if (!id)
        return;
    const qsizetype at = indexOfRecord(history, *id);
    CleanRecord record;
    if (at >= 0) {
        record = history[at];
    } else {
        record.id = *id;
        record.targetName = journal.header.value(QLatin1String("targetName")).toString();
        record.date = fromReferenceSeconds(journal.header.value(QLatin1String("date")).toDouble());
        record.trashed = journal.header.value(QLatin1String("trashed")).toBool(true);
    }
    QList<TrashedItem> items = record.items.value_or(QList<TrashedItem>());
    QSet<TrashedItem> known(items.begin(), items.end());
    for (const QByteArray& line : journal.lines) {
        const std::optional<TrashedItem> item = journalItem(QJsonDocument::fromJson(line).object());
        if (!item)
            continue;
        if (Trash::isGone(item->trashPath)) {
            // Announced, but it never moved (or is gone from the Trash since): the record written
            // for it in the Trash goes, when it is still there without its item.
            Trash::forgetUnfilledRecord(item->trashPath, item->original);
            continue;
        }
        // In the Trash, or in one that can't be reached now (a drive unplugged): it keeps its
        // Put Back.
        if (!known.contains(*item)) {
            known.insert(*item);
            items.append(*item);
        }
    }
    if (!items.isEmpty()) {
        record.items = items;
        record.trashed = true; // what lies in the Trash can be put back
    }
    // A record still running when its clearing ended had freed nothing yet (its size is known at
    // the end): it holds what its items take in the Trash.
    if (record.freed < 1 && !items.isEmpty()) {
        QList<QByteArray> places;
        for (const TrashedItem& item : std::as_const(items))
            places.append(QFile::encodeName(item.trashPath));
        record.freed = Scanner::freeableSize(places);
        recovery.freed += record.freed;
    }
    const bool empty = items.isEmpty() && record.freed < 1;
    if (at >= 0 && empty) {
        history.removeAt(at);
        recovery.changed = true;
    } else if (at >= 0 && record != history[at]) {
        history[at] = record;
        recovery.changed = true;
    } else if (at < 0 && !empty) {
        qsizetype before = 0;
        while (before < history.size() && history[before].date > record.date)
            ++before;
        history.insert(before, record);
        recovery.changed = true;
    }
}

void recoverPutBack(const QString& path, QList<CleanRecord>& history, Recovery& recovery)
{
    const JournalText journal = readJournal(path);
    const std::optional<QUuid> id = uuidFromText(journal.header.value(QLatin1String("id")).toString());
    const qsizetype at = id ? indexOfRecord(history, *id) : -1;
    // A record cleared from the history, or restored whole and saved so, has nothing left to give.
    if (at < 0 || history[at].restored.value_or(false))
        return;
    CleanRecord record = history[at];
    const QList<TrashedItem> listed = record.items.value_or(QList<TrashedItem>());
    const QSet<TrashedItem> inRecord(listed.begin(), listed.end());
    QSet<TrashedItem> back;
    QSet<TrashedItem> gone;
    qint64 bytes = 0;
    for (const QByteArray& line : journal.lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const std::optional<TrashedItem> item = journalItem(o);
        // An item the saved record no longer lists was saved as gone or back already.
        if (!item || !inRecord.contains(*item) || back.contains(*item) || gone.contains(*item))
            continue;
        if (o.value(QLatin1String("gone")).toBool()) {
            gone.insert(*item);
            continue;
        }
        const std::optional<qint64> size = integerMember(o, "back");
        // About to move back: it did unless it is still in the Trash (or its Trash can't be
        // reached now, which keeps it to be put back later).
        if (!size || !Trash::isGone(item->trashPath))
            continue;
        back.insert(*item);
        bytes += std::max<qint64>(0, *size);
        // Moved back before its record in the Trash went: that record goes now.
        Trash::forgetUnfilledRecord(item->trashPath, item->original);
    }
    const qint64 returned = takeBack(record, back, bytes, gone);
    if (record != history[at]) {
        history[at] = record;
        recovery.changed = true;
        recovery.returned += returned;
    }
}

} // namespace

Recovery recover(const QString& folder, QList<CleanRecord>& history)
{
    Recovery recovery;
    const QDir dir(folder);
    const auto journals = [&dir](const QString& prefix) {
        return dir.entryList({prefix + QStringLiteral("*") + kJournalSuffix},
                             QDir::Files | QDir::Hidden | QDir::System);
    };
    // The clearings first: a put-back works on what they recorded.
    for (const QString& name : journals(kJournalPrefix)) {
        recoverClearing(dir.filePath(name), history, recovery);
        recovery.journals.append(dir.filePath(name));
    }
    for (const QString& name : journals(kPutBackPrefix)) {
        recoverPutBack(dir.filePath(name), history, recovery);
        recovery.journals.append(dir.filePath(name));
    }
    return recovery;
}

qint64 takeBack(CleanRecord& record, const QSet<TrashedItem>& back, qint64 bytes, const QSet<TrashedItem>& gone)
{
    if (record.restored.value_or(false) || !record.items)
        return 0;
    QList<TrashedItem> left;
    bool anyBack = false;
    bool anyGone = false;
    for (const TrashedItem& item : std::as_const(*record.items)) {
        if (back.contains(item))
            anyBack = true;
        else if (gone.contains(item))
            anyGone = true;
        else
            left.append(item);
    }
    if (!anyBack && !anyGone)
        return 0;
    const qint64 freed = std::max<qint64>(0, record.freed);
    if (left.isEmpty() && !anyGone) {
        // Everything is back: the record is restored whole and keeps its list.
        record.restored = true;
        return freed;
    }
    const qint64 returned = std::clamp<qint64>(bytes, 0, freed);
    record.freed -= returned;
    record.items = left.isEmpty() ? std::nullopt : std::optional<QList<TrashedItem>>(left);
    // A record left with no item to put back and bytes that did not come back stays as a record
    // of those, without Put Back; one with nothing left out of its place is restored.
    if (left.isEmpty() && anyBack && record.freed < 1)
        record.restored = true;
    return returned;
}

qsizetype indexOfRecord(const QList<CleanRecord>& history, const QUuid& id)
{
    for (qsizetype i = 0; i < history.size(); ++i)
        if (history[i].id == id)
            return i;
    return -1;
}

void removeJournals(const Recovery& recovery)
{
    for (const QString& path : recovery.journals)
        ::unlink(QFile::encodeName(path).constData());
}

Loaded load(const UserDefaults& defaults)
{
    Loaded loaded;
    if (const auto data = defaults.data(kHistoryKey)) {
        if (auto history = decode(*data))
            loaded.history = *history;
    }
    loaded.total = defaults.int64(kTotalKey).value_or(0);
    return loaded;
}

namespace {

// The order of the saves of one store: the number the next one takes, and the highest written.
struct SaveOrder {
    QMutex mutex;
    quint64 taken = 0;
    quint64 written = 0;
};

std::shared_ptr<SaveOrder> saveOrderOf(const QString& store)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<SaveOrder>> orders;
    QMutexLocker lock(&mutex);
    std::shared_ptr<SaveOrder>& order = orders[store];
    if (!order)
        order = std::make_shared<SaveOrder>();
    return order;
}

quint64 takeNumber(const QString& store)
{
    const std::shared_ptr<SaveOrder> order = saveOrderOf(store);
    QMutexLocker lock(&order->mutex);
    return ++order->taken;
}

// One write: a record and the total it counts in are stored together or not at all, so that an
// end between them can leave neither without the other (see recover()).
QVariantMap storedValues(const QList<CleanRecord>& history, qint64 total)
{
    return {{kHistoryKey, QVariant(encode(history.mid(0, kMaxStoredRecords)))}, {kTotalKey, QVariant(qint64(total))}};
}

} // namespace

std::optional<QString> save(UserDefaults& defaults, const QList<CleanRecord>& history, qint64 total)
{
    const QString store = defaults.folder();
    const quint64 number = takeNumber(store);
    const QVariantMap values = storedValues(history, total);
    {
        // Marked first: a later save still waiting to be written is dropped, as this one holds
        // its change. One being written now is waited for.
        const std::shared_ptr<SaveOrder> order = saveOrderOf(store);
        QMutexLocker lock(&order->mutex);
        order->written = std::max(order->written, number);
    }
    defaults.setValues(values);
    return defaults.lastWriteError();
}

LaterSave::LaterSave(UserDefaults& defaults, QList<CleanRecord> history, qint64 total)
    : m_writer(defaults.writer()),
      m_store(defaults.folder()),
      m_number(takeNumber(m_store)),
      m_history(std::move(history)),
      m_total(total)
{
}

LaterSave::Outcome LaterSave::write() const
{
    const QVariantMap values = storedValues(m_history, m_total);
    const std::shared_ptr<SaveOrder> order = saveOrderOf(m_store);
    QMutexLocker lock(&order->mutex);
    if (order->written > m_number)
        return Outcome{true, std::nullopt};
    order->written = m_number;
    return Outcome{false, m_writer(values)};
}

} // namespace CleanHistoryStore
