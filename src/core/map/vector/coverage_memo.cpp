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
    used_ = 0;
    pieceLength_ = 0;
    lastRow_ = -1;
}

std::shared_ptr<const CoverageRecord> CoverageRecord::compacted() const {
    auto out = std::make_shared<CoverageRecord>();
    out->top = top;
    out->rowStarts.assign(rowStarts.begin(), rowStarts.end());
    out->pieces.assign(pieces.begin(), pieces.begin() + qsizetype(used_ + kPadding));
    out->used_ = used_;
    return out;
}

void CoverageRecord::startRow(int row, int width) {
    closePiece();
    if (rowStarts.empty()) {
        top = row;
        lastRow_ = row - 1;
    }
    // Rows passed over hold nothing.
    for (; lastRow_ < row; ++lastRow_) rowStarts.push_back(std::uint32_t(used_));
    // A row's pieces take at most this: a piece of a pixel or more between
    // every two gaps, and the padding.
    const size_t most = used_ + size_t(std::max(width, 0)) * 3 + 16 + kPadding;
    if (pieces.size() < most) pieces.resize(std::max(most, pieces.size() * 2));
}

void CoverageRecord::startList(int x) {
    closePiece();
    pieceX_ = x;
    pieceIsList_ = true;
    putHeader(x, 0);
}

void CoverageRecord::closePiece() {
    if (pieceLength_ == 0) return;
    if (pieceIsList_) {
        // The list's bytes follow its header; its length is known only now.
        const size_t headerAt = used_ - size_t(pieceLength_) - 4;
        const std::uint16_t length = std::uint16_t(pieceLength_) | kListBit;
        std::memcpy(pieces.data() + headerAt + 2, &length, sizeof length);
    } else {
        putHeader(pieceX_, std::uint16_t(pieceLength_));
        pieces[used_++] = runCoverage_;
    }
    pieceLength_ = 0;
}

void CoverageRecord::addPiece(int x, int count, std::uint8_t coverage) {
    while (count > 0) {
        const bool adjoins = pieceLength_ > 0 && pieceX_ + pieceLength_ == x;
        const bool sameRun = adjoins && !pieceIsList_ && runCoverage_ == coverage;
        if (count >= kShortestRun || sameRun) {
            // A run, or more of the run being built.
            if (!sameRun) {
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
        if (!(adjoins && pieceIsList_)) startList(x);
        const int taken = std::min(count, kMostPiece - pieceLength_);
        std::memset(pieces.data() + used_, coverage, size_t(taken));
        used_ += size_t(taken);
        pieceLength_ += taken;
        x += taken;
        count -= taken;
        if (pieceLength_ == kMostPiece) closePiece();
    }
}

void CoverageRecord::finish() {
    closePiece();
    if (rowStarts.empty()) return;
    rowStarts.push_back(std::uint32_t(used_));
    if (pieces.size() < used_ + kPadding) pieces.resize(used_ + kPadding);
    std::memset(pieces.data() + used_, 0, kPadding);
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

bool CoverageMemo::admits(std::uint64_t view) const {
    QMutexLocker lock(&mutex_);
    for (View &v : views_) {
        if (v.id != view) continue;
        v.used = ++clock_;
        return true;
    }
    noteView(view);
    return false;
}

void CoverageMemo::noteView(std::uint64_t view) const {
    if (int(views_.size()) >= kViews) {
        // The view drawn longest ago gives its room to the new one.
        const auto oldest =
            std::min_element(views_.begin(), views_.end(), [](const View &a, const View &b) { return a.used < b.used; });
        bytes_.fetch_sub(oldest->bytes, std::memory_order_relaxed);
        views_.erase(oldest);
    }
    views_.push_back(View{view, ++clock_, 0, {}});
}

void CoverageMemo::insert(std::uint64_t view, const Key &key, std::shared_ptr<const CoverageRecord> record) const {
    const qint64 bytes = record->bytes() + qint64(sizeof(Key) + 32);  // and the table's node
    QMutexLocker lock(&mutex_);
    auto v = std::find_if(views_.begin(), views_.end(), [view](const View &each) { return each.id == view; });
    if (v == views_.end()) {
        noteView(view);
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
