#include "core/map/vector/coverage_memo.h"

#include <algorithm>

namespace tovran {

namespace {

// A run shorter than this sits in the list around it: its own header would
// take more than its pixels.
constexpr int kShortestRun = 6;

} // namespace

void CoverageRecord::clear() {
    rowStarts.clear();
    pieces.clear();
    pieceLength_ = 0;
    lastRow_ = -1;
}

std::shared_ptr<const CoverageRecord> CoverageRecord::compacted() const {
    auto out = std::make_shared<CoverageRecord>();
    out->top = top;
    out->rowStarts.assign(rowStarts.begin(), rowStarts.end());
    out->pieces.assign(pieces.begin(), pieces.end());
    return out;
}

void CoverageRecord::startRow(int row) {
    closePiece();
    if (rowStarts.empty()) {
        top = row;
        lastRow_ = row - 1;
    }
    // Rows passed over hold nothing.
    for (; lastRow_ < row; ++lastRow_) rowStarts.push_back(std::uint32_t(pieces.size()));
}

void CoverageRecord::putHeader(int x, std::uint16_t length) {
    const std::uint16_t header[2] = {std::uint16_t(x), length};
    const size_t at = pieces.size();
    pieces.resize(at + sizeof header);
    std::memcpy(pieces.data() + at, header, sizeof header);
}

void CoverageRecord::closePiece() {
    if (pieceLength_ == 0) return;
    if (pieceIsList_) {
        // The list's bytes follow its header; its length is known only now.
        const size_t headerAt = pieces.size() - size_t(pieceLength_) - 4;
        const std::uint16_t length = std::uint16_t(pieceLength_) | kListBit;
        std::memcpy(pieces.data() + headerAt + 2, &length, sizeof length);
    } else {
        putHeader(pieceX_, std::uint16_t(pieceLength_));
        pieces.push_back(runCoverage_);
    }
    pieceLength_ = 0;
}

void CoverageRecord::add(int x, int count, std::uint8_t coverage) {
    while (count > 0) {
        const bool adjoins = pieceLength_ > 0 && pieceX_ + pieceLength_ == x;
        if (count >= kShortestRun || (adjoins && !pieceIsList_ && runCoverage_ == coverage)) {
            // A run, or more of the run being built.
            if (!(adjoins && !pieceIsList_ && runCoverage_ == coverage)) {
                closePiece();
                pieceX_ = x;
                pieceIsList_ = false;
                runCoverage_ = coverage;
            }
            const int taken = std::min(count, kMostPiece - pieceLength_);
            pieceLength_ += taken;
            x += taken;
            count -= taken;
            if (pieceLength_ == kMostPiece) closePiece();
            continue;
        }
        // A few pixels: onto the list being built, or a new one.
        if (!(adjoins && pieceIsList_)) {
            closePiece();
            pieceX_ = x;
            pieceIsList_ = true;
            putHeader(x, 0);
        }
        const int taken = std::min(count, kMostPiece - pieceLength_);
        if (taken == 1) pieces.push_back(coverage);
        else pieces.insert(pieces.end(), size_t(taken), coverage);
        pieceLength_ += taken;
        x += taken;
        count -= taken;
        if (pieceLength_ == kMostPiece) closePiece();
    }
}

void CoverageRecord::finish() {
    closePiece();
    if (rowStarts.empty()) return;
    rowStarts.push_back(std::uint32_t(pieces.size()));
}

std::shared_ptr<const CoverageRecord> CoverageMemo::find(std::uint64_t view, const Key &key) const {
    QMutexLocker lock(&mutex_);
    for (View &v : views_) {
        if (v.id != view) continue;
        v.used = ++clock_;
        const auto found = v.records.constFind(key);
        return found == v.records.constEnd() ? nullptr : *found;
    }
    return nullptr;
}

void CoverageMemo::insert(std::uint64_t view, const Key &key, std::shared_ptr<const CoverageRecord> record) const {
    const qint64 bytes = record->bytes() + qint64(sizeof(Key) + 32);  // and the table's node
    QMutexLocker lock(&mutex_);
    auto v = std::find_if(views_.begin(), views_.end(), [view](const View &each) { return each.id == view; });
    if (v == views_.end()) {
        if (int(views_.size()) >= kViews) {
            // The view drawn longest ago gives its room to the new one.
            const auto oldest = std::min_element(views_.begin(), views_.end(),
                                                 [](const View &a, const View &b) { return a.used < b.used; });
            bytes_.fetch_sub(oldest->bytes, std::memory_order_relaxed);
            views_.erase(oldest);
        }
        views_.push_back(View{view, 0, 0, {}});
        v = views_.end() - 1;
    }
    v->used = ++clock_;
    if (bytes_.load(std::memory_order_relaxed) + bytes > maxBytes_) return;
    // Two workers drawing the tile at once may both bring the same record.
    if (v->records.contains(key)) return;
    v->records.insert(key, std::move(record));
    v->bytes += bytes;
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
}

void CoverageMemo::clear() const {
    QMutexLocker lock(&mutex_);
    views_.clear();
    bytes_.store(0, std::memory_order_relaxed);
}

} // namespace tovran
