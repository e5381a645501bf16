/*
 * Keeps a statement's rows as UTF-8 text in one of three places, each found through `order`, which
 * maps every visible row to a slot. The leading slots read while the budget lasted live in the
 * shared arena. Rows inserted or rewritten later live in `written_`. Other rows are read back by
 * id through the reader into a cache that drops the least recently read rows. Values longer than
 * kHeadBytes keep only a head plus their length and hash, and wholeValue hands out the full value
 * only while a fresh read still matches both. Once a row has gone in by id, or a row has been
 * inserted or replaced, appendRow keeps ids only.
 */
#include "ResultSet.h"

#include <QHashFunctions>
#include <algorithm>
#include <numeric>
#include <utility>

namespace quarrow {

namespace {

// Invalid or cut-short sequences become replacement characters, so a head cut in the middle of a
// character still converts.
QString fromUtf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// How many bytes the first `characters` characters and one more take at
// most: a character takes four bytes at most, and a sequence cut short at
// the end falls beyond the characters asked for.
std::size_t headBytesFor(qsizetype characters) { return std::size_t(characters + 2) * 4; }

// What a kept row costs beyond its values: its node, its place in the list
// of rows read back and the allocations' own headers.
constexpr std::size_t kRowOverhead = 128;

}  // namespace

// The leading 0 lets the value at index i lie between ends[i] and ends[i + 1], where slot s and
// column c have index s * columnCount + c.
ResultSet::ResultSet(QStringList columns, RowReader reader, std::size_t valueBudget)
    : columns_(std::move(columns)), reader_(std::move(reader)), valueBudget_(valueBudget) {
    rows_.ends.push_back(0);
}

ResultSet::~ResultSet() = default;

// The length and hash recorded here for a cut value are compared by wholeValue with the value read
// again, to tell whether it is still the same value.
ResultSet::WholeValue ResultSet::describe(std::string_view value) {
    // Any fixed seed but 0: Qt hashes with AES instructions only with a seed.
    constexpr std::size_t kSeed = 0x51756172u;
    return {value.size(), qHashBits(value.data(), value.size(), kSeed)};
}

// Stored slots must form the prefix [0, storedSlots_), so after one id-only row every later row is
// id-only too. Without a reader the budget never applies, because such a row could not be read
// back. The budget is checked before adding, so the arena can pass it by the last row's values.
bool ResultSet::appendRow(std::int64_t rowid, const std::vector<std::string_view>& values) {
    if (storedSlots_ != rows_.rowids.size() || (reader_ && rows_.arena.size() >= valueBudget_)) {
        appendRowId(rowid);
        return false;
    }
    // Once a result grows large, its whole budget is reserved: that maps
    // address space only, pages are touched as the values arrive, and the
    // arena never again grows by copying. Small results stay in small
    // blocks of ordinary memory.
    if (reader_ && rows_.arena.size() >= kSmallArena &&
        rows_.arena.capacity() < valueBudget_ + kBudgetSlack) {
        rows_.arena.reserve(valueBudget_ + kBudgetSlack);
    }
    // Only a result that can read its rows again can leave values out.
    const bool keepHeads = bool(reader_);
    // A value missing from a short `values` becomes empty text, but its end is still pushed, so
    // every stored row has exactly columnCount entries.
    for (int c = 0; c < columnCount(); ++c) {
        if (std::size_t(c) < values.size()) {
            std::string_view value = values[std::size_t(c)];
            if (keepHeads && value.size() > kHeadBytes) {
                // ends.size() - 1 is the index this value is about to take, the same slot *
                // columnCount + column that keptValue computes.
                cutStored_.emplace(rows_.ends.size() - 1, describe(value));
                value = value.substr(0, kHeadBytes);
            }
            rows_.arena.insert(rows_.arena.end(), value.begin(), value.end());
        }
        rows_.ends.push_back(rows_.arena.size());
    }
    rows_.order.push_back(std::uint32_t(rows_.rowids.size()));
    rows_.rowids.push_back(rowid);
    ++storedSlots_;
    return true;
}

void ResultSet::appendRowId(std::int64_t rowid) {
    rows_.order.push_back(std::uint32_t(rows_.rowids.size()));
    rows_.rowids.push_back(rowid);
}

void ResultSet::appendRowIds(std::vector<std::int64_t> rowids) {
    const std::size_t first = rows_.rowids.size();
    // An empty result takes the vector by move instead of copying it.
    if (first == 0) {
        rows_.rowids = std::move(rowids);
    } else {
        rows_.rowids.insert(rows_.rowids.end(), rowids.begin(), rowids.end());
    }
    // Example: with 3 slots already and two ids given, the ids become slots 3 and 4, and order
    // gains 3, 4.
    const std::size_t orderStart = rows_.order.size();
    rows_.order.resize(orderStart + rows_.rowids.size() - first);
    std::iota(rows_.order.begin() + std::ptrdiff_t(orderStart), rows_.order.end(),
              std::uint32_t(first));
}

// `row` is a visible index; it goes through order because inserting or removing rows shifts
// visible indices but never slots.
std::int64_t ResultSet::rowid(int row) const { return rows_.rowids[rows_.order[std::size_t(row)]]; }

QString ResultSet::value(int row, int column) const { return fromUtf8(utf8(row, column)); }

QString ResultSet::valueHead(int row, int column, qsizetype characters) const {
    const std::uint32_t slot = rows_.order[std::size_t(row)];
    const std::size_t bytes = headBytesFor(characters);
    const WholeValue* whole = nullptr;
    std::string_view value = keptValue(slot, row, column, &whole);
    // Example: 100 characters allow 408 bytes, which a kept 8192-byte head covers. Only 2047 or
    // more characters (8196 bytes) make a cut value be read whole.
    if (whole != nullptr && value.size() < bytes) value = wholeValue(slot, column, value, *whole);
    const QString head = fromUtf8(value.substr(0, bytes));
    // Trimmed to characters + 1, so the caller can tell the value goes on without converting all
    // of it.
    return head.size() > characters + 1 ? head.left(characters + 1) : head;
}

// The view points into the arena, a read-back row or whole_. A later read back that drops the row,
// or a whole value read for another row, can invalidate it.
std::string_view ResultSet::utf8(int row, int column) const {
    const std::uint32_t slot = rows_.order[std::size_t(row)];
    const WholeValue* whole = nullptr;
    const std::string_view value = keptValue(slot, row, column, &whole);
    return whole != nullptr ? wholeValue(slot, column, value, *whole) : value;
}

std::string_view ResultSet::keptValue(std::uint32_t slot, int row, int column,
                                      const WholeValue** whole) const {
    *whole = nullptr;
    // Stored slots come straight from the arena; the cut lookup is skipped while no value was cut.
    if (slot < storedSlots_) {
        const std::size_t index =
            std::size_t(slot) * std::size_t(columnCount()) + std::size_t(column);
        if (!cutStored_.empty()) {
            const auto cut = cutStored_.find(index);
            if (cut != cutStored_.end()) *whole = &cut->second;
        }
        return std::string_view(rows_.arena.data() + rows_.ends[index],
                                rows_.ends[index + 1] - rows_.ends[index]);
    }
    // A slot past the stored ones is either written through the result or read back by id, and
    // written_ takes precedence.
    const auto written = written_.find(slot);
    const KeptRow& kept = written != written_.end() ? written->second : readBack(slot, row);
    // A row the reader did not find keeps no ends, so each of its columns reads as empty.
    if (std::size_t(column) >= kept.ends.size()) return {};
    for (const auto& [cutColumn, wholeValue] : kept.cut) {
        if (cutColumn == column) *whole = &wholeValue;
    }
    // KeptRow.ends has no leading zero: column 0 starts at 0 and column c starts at ends[c - 1].
    const std::uint32_t begin = column == 0 ? 0 : kept.ends[std::size_t(column) - 1];
    return std::string_view(kept.arena).substr(begin, kept.ends[std::size_t(column)] - begin);
}

std::string_view ResultSet::wholeValue(std::uint32_t slot, int column, std::string_view head,
                                       const WholeValue& whole) const {
    // Only one row's whole values are held. A long value of another row drops them and reads that
    // row again; further columns of the same row reuse them, even after a failed read.
    if (whole_.slot != slot) {
        whole_.slot = slot;
        whole_.values.clear();
        whole_.found = reader_ && reader_(rows_.rowids[slot], [this](const RowValues& values) {
                           whole_.values.assign(values.begin(), values.end());
                       });
    }
    if (!whole_.found || std::size_t(column) >= whole_.values.size()) return head;
    const std::string& value = whole_.values[std::size_t(column)];
    const WholeValue now = describe(value);
    // Changed or replaced since it was read: the value shown is the head.
    if (now.bytes != whole.bytes || now.hash != whole.hash) return head;
    return value;
}

// Capacities rather than sizes, so reserved but unused room counts against the budget too.
std::size_t ResultSet::KeptRow::bytes() const {
    return kRowOverhead + arena.capacity() + ends.capacity() * sizeof(std::uint32_t) +
           cut.capacity() * sizeof(std::pair<int, WholeValue>);
}

ResultSet::KeptRow ResultSet::keep(const RowValues& values) const {
    KeptRow kept;
    std::size_t bytes = 0;
    for (const std::string_view value : values) bytes += std::min(value.size(), kHeadBytes);
    // Each value counts at most kHeadBytes, so the arena is reserved for exactly what it will
    // hold.
    kept.arena.reserve(bytes);
    kept.ends.reserve(std::size_t(columnCount()));
    for (int c = 0; c < columnCount(); ++c) {
        if (std::size_t(c) < values.size()) {
            std::string_view value = values[std::size_t(c)];
            // As in appendRow, a value is cut only when a reader can fetch it again.
            if (reader_ && value.size() > kHeadBytes) {
                kept.cut.emplace_back(c, describe(value));
                value = value.substr(0, kHeadBytes);
            }
            kept.arena.append(value);
        }
        kept.ends.push_back(std::uint32_t(kept.arena.size()));
    }
    return kept;
}

const ResultSet::KeptRow& ResultSet::readBack(std::uint32_t slot, int row) const {
    // A row already read back moves to the front of recentlyRead_, the end that eviction spares
    // longest.
    const auto found = readBack_.find(slot);
    if (found != readBack_.end()) {
        recentlyRead_.splice(recentlyRead_.begin(), recentlyRead_, found->second.recent);
        return found->second.values;
    }
    // The rows after it are likely to be shown next: they are read now,
    // until one is kept already or enough bytes are read.
    const std::size_t enough = std::min<std::size_t>(valueBudget_ / 4, 1u << 20);
    // Held until the function returns, so every reader call in the loop falls inside the one read
    // it starts.
    const std::shared_ptr<void> together = readTogether_ ? readTogether_() : nullptr;
    std::size_t read = 0;
    for (std::size_t r = std::size_t(row), rows = 0;
         r < rows_.order.size() && rows < kReadAheadRows && (rows == 0 || read < enough);
         ++r, ++rows) {
        const std::uint32_t next = rows_.order[r];
        // Stored and written rows need no read but still count toward kReadAheadRows.
        if (next < storedSlots_ || written_.count(next) != 0) continue;
        // The asked row already missed the cache, so this stops only at a later row that is
        // cached.
        if (rows > 0 && readBack_.count(next) != 0) break;
        KeptRow kept;
        // A row that another program removed meanwhile reads as empty.
        if (reader_) {
            reader_(rows_.rowids[next], [&](const RowValues& values) { kept = keep(values); });
        }
        // The same capacity-based bytes are subtracted later in forget and
        // dropReadBackBeyondBudget, so the running total stays consistent.
        read += kept.bytes();
        readBackBytes_ += kept.bytes();
        recentlyRead_.push_front(next);
        readBack_.emplace(next, ReadBackRow{std::move(kept), recentlyRead_.begin()});
    }
    // The asked row first, so that making room keeps it.
    const auto asked = readBack_.find(slot);
    recentlyRead_.splice(recentlyRead_.begin(), recentlyRead_, asked->second.recent);
    // Eviction stops at this slot, so the returned reference lasts until a later read back drops
    // the row.
    dropReadBackBeyondBudget(slot);
    return asked->second.values;
}

// Drops the least recently read rows until the read-back bytes fit the budget. The most recent row
// always stays, even when it alone exceeds the budget.
void ResultSet::dropReadBackBeyondBudget(std::uint32_t keep) const {
    while (readBackBytes_ > valueBudget_ && recentlyRead_.size() > 1 &&
           recentlyRead_.back() != keep) {
        const auto oldest = readBack_.find(recentlyRead_.back());
        readBackBytes_ -= oldest->second.values.bytes();
        readBack_.erase(oldest);
        recentlyRead_.pop_back();
    }
}

std::size_t ResultSet::heldValueBytes() const {
    // An estimate: each stored end counts 8 bytes, and each cut value counts its description plus
    // half a row's overhead.
    std::size_t bytes = rows_.arena.size() + rows_.ends.size() * sizeof(std::uint64_t) +
                        cutStored_.size() * (sizeof(WholeValue) + kRowOverhead / 2) +
                        readBackBytes_;
    for (const auto& [slot, kept] : written_) bytes += kept.bytes();
    for (const std::string& value : whole_.values) bytes += value.capacity();
    return bytes;
}

void ResultSet::insertRow(int at, std::int64_t rowid, const std::vector<std::string>& values) {
    // The new slot lies past every stored slot, so keptValue finds it in written_. It also makes
    // later appendRow calls keep ids only.
    const auto slot = std::uint32_t(rows_.rowids.size());
    rows_.rowids.push_back(rowid);
    written_[slot] = keep(RowValues(values.begin(), values.end()));
    rows_.order.insert(rows_.order.begin() + at, slot);
}

void ResultSet::replaceRow(int row, std::int64_t rowid, const std::vector<std::string>& values) {
    // A new slot is taken instead of rewriting the old one, because stored values in the arena
    // cannot change in place. The old slot's id stays in rowids unused.
    const auto slot = std::uint32_t(rows_.rowids.size());
    rows_.rowids.push_back(rowid);
    written_[slot] = keep(RowValues(values.begin(), values.end()));
    forget(rows_.order[std::size_t(row)]);
    rows_.order[std::size_t(row)] = slot;
}

void ResultSet::removeRow(int row) {
    forget(rows_.order[std::size_t(row)]);
    rows_.order.erase(rows_.order.begin() + row);
}

// The arena bytes of a stored slot are not freed; only its written, read-back and whole-value
// copies are dropped.
void ResultSet::forget(std::uint32_t slot) {
    written_.erase(slot);
    const auto read = readBack_.find(slot);
    if (read != readBack_.end()) {
        readBackBytes_ -= read->second.values.bytes();
        recentlyRead_.erase(read->second.recent);
        readBack_.erase(read);
    }
    if (whole_.slot == slot) whole_ = WholeRow();
}

}  // namespace quarrow
