#pragma once
// The points of one figure in one heap block: a count, a capacity, x and y of every point,
// and z only once some point's z is other than 0 (a circle's radius, a 3-D file's height).
// Reads give points by value; writes go through set() and the other members, so that a z
// is never dropped behind the list's back. A file's reader takes the blocks of many figures
// from one PointArena instead of one allocation each.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "common/mem/mappings.h"

namespace dorn::mapcontrol {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;  // on circle layers the radius
    bool operator==(const Point3&) const = default;
};

// A random-access iterator over a sequence read by index, which gives its points by value.
template <class Seq>
class PointIndexIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Point3;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const Point3;

    PointIndexIterator() = default;
    const Point3 operator*() const { return (*s_)[i_]; }
    const Point3 operator[](difference_type n) const { return (*s_)[i_ + static_cast<std::size_t>(n)]; }
    PointIndexIterator& operator++() { ++i_; return *this; }
    PointIndexIterator operator++(int) { PointIndexIterator t = *this; ++i_; return t; }
    PointIndexIterator& operator--() { --i_; return *this; }
    PointIndexIterator operator--(int) { PointIndexIterator t = *this; --i_; return t; }
    PointIndexIterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
    PointIndexIterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
    friend PointIndexIterator operator+(PointIndexIterator a, difference_type n) { return a += n; }
    friend PointIndexIterator operator+(difference_type n, PointIndexIterator a) { return a += n; }
    friend PointIndexIterator operator-(PointIndexIterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const PointIndexIterator& a, const PointIndexIterator& b) {
        return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const PointIndexIterator& a, const PointIndexIterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const PointIndexIterator& a, const PointIndexIterator& b) { return a.i_ <=> b.i_; }
    std::size_t index() const { return i_; }

private:
    friend Seq;
    PointIndexIterator(const Seq* s, std::size_t i) : s_(s), i_(i) {}
    const Seq* s_ = nullptr;
    std::size_t i_ = 0;
};

namespace point_list_detail {
// The head of one of an arena's mappings: the blocks still living in it, and the arena while
// it takes from it.
struct ArenaChunk {
    std::atomic<std::size_t> holds;
    std::size_t bytes;  // mapped, this head included
};
static_assert(sizeof(ArenaChunk) % 8 == 0);

inline void dropHold(ArenaChunk* c) noexcept {
    if (c->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) mem::SpareMappings::get().give(c, c->bytes);
}
}  // namespace point_list_detail

// Room for the point blocks of many figures, in a few large mappings taken from one after
// another. A load that allocated every figure's block on its own would fill fresh pages one
// at a time, each a fault of its own; a large mapping is backed by huge pages where the kernel
// allows it. A block taken from the arena lives as long as its list, wherever the list moves;
// a mapping goes with the last of its blocks (to the spares, or back to the system), and an
// edit that outgrows a block moves its points to a block of their own. Room behind the last
// block is given back at close().
class PointArena {
public:
    // expectedBytes: about what the blocks will take (the first mapping's size), 0 unknown.
    explicit PointArena(std::size_t expectedBytes = 0) : nextBytes_(std::clamp(expectedBytes, kFirst, kMax)) {}
    PointArena(const PointArena&) = delete;
    PointArena& operator=(const PointArena&) = delete;
    ~PointArena() { close(); }
    // Gives back the room nothing took; blocks taken stay valid.
    void close() noexcept;

private:
    friend class PointList;
    static constexpr std::size_t kFirst = std::size_t{64} << 10;
    static constexpr std::size_t kMax = std::size_t{64} << 20;
    // bytes (a multiple of 8) behind the word that names their mapping, which is written;
    // null when nothing could be mapped or the block is too large to share a mapping.
    void* take(std::size_t bytes) noexcept;
    // The block last taken made longer by extra bytes, where its mapping has the room.
    bool widenLast(std::size_t extra) noexcept;
    bool open(std::size_t need) noexcept;

    point_list_detail::ArenaChunk* chunk_ = nullptr;
    std::size_t used_ = 0;  // bytes of chunk_ handed out, its head included
    std::size_t nextBytes_;
};

class PointList {
public:
    using value_type = Point3;
    using size_type = std::size_t;

    using const_iterator = PointIndexIterator<PointList>;
    using iterator = const_iterator;

    PointList() noexcept = default;
    PointList(std::initializer_list<Point3> points) { assign(points.begin(), points.end()); }
    PointList(const std::vector<Point3>& points) { assign(points.begin(), points.end()); }
    template <std::forward_iterator It>
    PointList(It first, It last) { assign(first, last); }
    PointList(const PointList& o);
    PointList(PointList&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    PointList& operator=(const PointList& o);
    PointList& operator=(PointList&& o) noexcept {
        if (this != &o) {
            release();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    PointList& operator=(const std::vector<Point3>& points) { assign(points.begin(), points.end()); return *this; }
    PointList& operator=(std::initializer_list<Point3> points) { assign(points.begin(), points.end()); return *this; }
    ~PointList() { release(); }

    std::size_t size() const { return p_ ? p_->size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return p_ ? p_->capacity() : 0; }
    // True once a z other than 0 is held; until then every z reads 0.
    bool hasZ() const { return p_ && p_->hasZ(); }

    double x(std::size_t i) const { return xy()[2 * i]; }
    double y(std::size_t i) const { return xy()[2 * i + 1]; }
    double z(std::size_t i) const { return p_->hasZ() ? zs()[i] : 0.0; }
    const Point3 operator[](std::size_t i) const {
        const double* v = xy() + 2 * i;
        return Point3{v[0], v[1], z(i)};
    }
    const Point3 at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("PointList::at");
        return (*this)[i];
    }
    const Point3 front() const { return (*this)[0]; }
    const Point3 back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void set(std::size_t i, const Point3& p) {
        setXY(i, p.x, p.y);
        setZ(i, p.z);
    }
    void setXY(std::size_t i, double x, double y) {
        double* v = xy() + 2 * i;
        v[0] = x;
        v[1] = y;
    }
    void setZ(std::size_t i, double z) {
        if (!p_->hasZ()) {
            if (zeroBits(z)) return;
            addZ();
        }
        zs()[i] = z;
    }

    void push_back(const Point3& p);
    const_iterator insert(const_iterator at, const Point3& p) { return insert(at.index(), p); }
    const_iterator insert(std::size_t at, const Point3& p);
    template <std::forward_iterator It>
    const_iterator insert(const_iterator at, It first, It last) {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        const std::size_t i = at.index();
        openGap(i, n);
        for (std::size_t k = 0; k < n; ++k, ++first) set(i + k, *first);
        return {this, i};
    }
    const_iterator erase(const_iterator at) { return erase(at, at + 1); }
    const_iterator erase(std::size_t at) { return erase(begin() + static_cast<std::ptrdiff_t>(at)); }
    const_iterator erase(const_iterator first, const_iterator last);
    // New points are (0, 0, 0).
    void resize(std::size_t n);
    void reserve(std::size_t n);
    void clear() { release(); }
    void shrink_to_fit();

    template <std::forward_iterator It>
    void assign(It first, It last) {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        bool z = false;
        for (It it = first; it != last && !z; ++it) z = !zeroBits(static_cast<Point3>(*it).z);
        reshape(n, z);
        for (std::size_t k = 0; k < n; ++k, ++first) {
            const Point3 p = *first;
            setXY(k, p.x, p.y);
            if (z) zs()[k] = p.z;
        }
    }
    void assign(const std::vector<Point3>& points) { assign(points.begin(), points.end()); }
    // n points laid out as the files keep them, x, y and z doubles one after another at any
    // alignment, moved into the block in one pass each for x and y and for z. A list that
    // holds no block yet takes one from the arena where one is given and has room.
    void assignXYZ(const char* xyz, std::size_t n, PointArena* arena = nullptr);

    std::vector<Point3> toVector() const { return {begin(), end()}; }

    // x0 y0 x1 y1 ...; z0 z1 ... or null while every z is 0. Valid until the list changes.
    const double* xyData() const { return p_ ? xy() : nullptr; }
    const double* zData() const { return hasZ() ? zs() : nullptr; }

    // Bytes the block takes from the heap, the allocator's own header (or in an arena, the
    // word naming its mapping) included.
    std::size_t heapBytes() const;

    friend bool operator==(const PointList& a, const PointList& b);
    friend bool operator==(const PointList& a, const std::vector<Point3>& b);

private:
    struct Block {
        std::uint32_t size;
        std::uint32_t cap;  // top bit: z held; the next: taken from an arena
        static constexpr std::uint32_t kZ = 0x80000000u;
        static constexpr std::uint32_t kBorrowed = 0x40000000u;
        static constexpr std::uint32_t kCapacity = kBorrowed - 1;
        std::size_t capacity() const { return cap & kCapacity; }
        bool hasZ() const { return (cap & kZ) != 0; }
        bool borrowed() const { return (cap & kBorrowed) != 0; }
        // An arena's block is preceded by the address of its mapping's head.
        point_list_detail::ArenaChunk* owner() const {
            point_list_detail::ArenaChunk* c;
            std::memcpy(&c, reinterpret_cast<const char*>(this) - sizeof c, sizeof c);
            return c;
        }
    };
    static_assert(sizeof(Block) == 8);
    // -0.0 is a z of its own: a file that had it gets it back.
    static bool zeroBits(double z) { return std::bit_cast<std::uint64_t>(z) == 0; }

    double* xy() const { return reinterpret_cast<double*>(p_ + 1); }
    double* zs() const { return xy() + 2 * p_->capacity(); }
    bool borrowed() const { return p_ && p_->borrowed(); }
    void release() noexcept {
        if (borrowed())
            point_list_detail::dropHold(p_->owner());
        else
            std::free(p_);
        p_ = nullptr;
    }
    // Count n with at least room for n, z held or not; contents of the first min(size, n)
    // points kept, those behind them undefined.
    void reshape(std::size_t n, bool z);
    void regrow(std::size_t capacity, bool z);
    void addZ() { regrow(p_->capacity(), true); }
    // n points (undefined) at i, those from i moved behind them.
    void openGap(std::size_t i, std::size_t n);

    Block* p_ = nullptr;
};

// ---- PointList members ----
namespace point_list_detail {
inline std::size_t blockBytes(std::size_t capacity, bool z) { return 8 + capacity * (z ? 24 : 16); }
}  // namespace point_list_detail

inline PointList::PointList(const PointList& o) {
    if (o.empty()) return;
    const bool z = o.hasZ();
    reshape(o.size(), z);
    std::memcpy(xy(), o.xy(), o.size() * 2 * sizeof(double));
    if (z) std::memcpy(zs(), o.zs(), o.size() * sizeof(double));
}

inline PointList& PointList::operator=(const PointList& o) {
    if (this == &o) return *this;
    if (o.empty()) {
        release();
        return *this;
    }
    PointList c(o);
    *this = std::move(c);
    return *this;
}

inline void PointList::regrow(std::size_t capacity, bool z) {
    if (capacity > Block::kCapacity) throw std::bad_alloc();
    const bool hadZ = hasZ();
    const std::size_t oldCap = this->capacity();
    const std::size_t n = std::min<std::size_t>(size(), capacity);
    if (capacity == 0) {
        release();
        return;
    }
    // z moves behind the new run of x and y, so a block with z is rebuilt; one without
    // grows in place where the allocator can. An arena's block is never the allocator's.
    if (!hadZ && !z && !borrowed()) {
        void* q = std::realloc(p_, point_list_detail::blockBytes(capacity, false));
        if (!q) throw std::bad_alloc();
        p_ = static_cast<Block*>(q);
        p_->size = static_cast<std::uint32_t>(n);
        p_->cap = static_cast<std::uint32_t>(capacity);
        return;
    }
    auto* q = static_cast<Block*>(std::malloc(point_list_detail::blockBytes(capacity, z)));
    if (!q) throw std::bad_alloc();
    q->size = static_cast<std::uint32_t>(n);
    q->cap = static_cast<std::uint32_t>(capacity) | (z ? Block::kZ : 0);
    double* nxy = reinterpret_cast<double*>(q + 1);
    if (p_) std::memcpy(nxy, xy(), n * 2 * sizeof(double));
    if (z) {
        double* nz = nxy + 2 * capacity;
        if (hadZ)
            std::memcpy(nz, xy() + 2 * oldCap, n * sizeof(double));
        else
            std::fill(nz, nz + capacity, 0.0);
        if (hadZ) std::fill(nz + n, nz + capacity, 0.0);
    }
    release();
    p_ = q;
}

inline void PointList::reshape(std::size_t n, bool z) {
    if (n == 0) {
        release();
        return;
    }
    if (!p_ || capacity() < n || hasZ() != z) regrow(n, z);
    p_->size = static_cast<std::uint32_t>(n);
}

inline void PointList::assignXYZ(const char* xyz, std::size_t n, PointArena* arena) {
    constexpr std::size_t kStride = 3 * sizeof(double);
    void* at = arena && !p_ && n > 0 && n <= Block::kCapacity
                   ? arena->take(point_list_detail::blockBytes(n, false))
                   : nullptr;
    if (at) {
        p_ = static_cast<Block*>(at);
        p_->size = static_cast<std::uint32_t>(n);
        p_->cap = static_cast<std::uint32_t>(n) | Block::kBorrowed;
    } else {
        arena = nullptr;
        reshape(n, false);
        if (n == 0) return;
    }
    // x and y move in the pass that looks for a z; a z found makes room for the zs after,
    // in the arena right behind the block just taken where it can.
    double* v = xy();
    std::uint64_t zBits = 0;
    for (std::size_t k = 0; k < n; ++k) {
        std::uint64_t bits;
        std::memcpy(v + 2 * k, xyz + k * kStride, 2 * sizeof(double));
        std::memcpy(&bits, xyz + k * kStride + 2 * sizeof(double), sizeof bits);
        zBits |= bits;
    }
    if (zBits == 0) return;
    if (arena && arena->widenLast(n * sizeof(double)))
        p_->cap |= Block::kZ;
    else
        addZ();
    double* w = zs();
    for (std::size_t k = 0; k < n; ++k) std::memcpy(w + k, xyz + k * kStride + 2 * sizeof(double), sizeof(double));
}

inline void PointList::reserve(std::size_t n) {
    if (n > capacity()) regrow(n, hasZ());
}

inline void PointList::shrink_to_fit() {
    // An arena's room is not given back block by block: a smaller block would only add to it.
    if (capacity() > size() && !borrowed()) regrow(size(), hasZ());
}

namespace point_list_detail {
// Room for one more: half as much again, so that appending point by point stays linear.
inline std::size_t grown(std::size_t capacity, std::size_t need) { return std::max(need, capacity + capacity / 2 + 1); }
}  // namespace point_list_detail

inline void PointList::openGap(std::size_t i, std::size_t n) {
    if (n == 0) return;
    const std::size_t old = size();
    if (old + n > capacity()) regrow(point_list_detail::grown(capacity(), old + n), hasZ());
    double* v = xy();
    std::memmove(v + 2 * (i + n), v + 2 * i, (old - i) * 2 * sizeof(double));
    if (hasZ()) {
        double* z = zs();
        std::memmove(z + i + n, z + i, (old - i) * sizeof(double));
    }
    p_->size = static_cast<std::uint32_t>(old + n);
}

inline void PointList::push_back(const Point3& p) {
    const std::size_t n = size();
    if (n == capacity()) regrow(point_list_detail::grown(capacity(), n + 1), hasZ() || !zeroBits(p.z));
    p_->size = static_cast<std::uint32_t>(n + 1);
    set(n, p);
}

inline PointList::const_iterator PointList::insert(std::size_t at, const Point3& p) {
    openGap(at, 1);
    set(at, p);
    return {this, at};
}

inline PointList::const_iterator PointList::erase(const_iterator first, const_iterator last) {
    const std::size_t i = first.index(), j = last.index(), n = size();
    if (i >= j) return first;
    double* v = xy();
    std::memmove(v + 2 * i, v + 2 * j, (n - j) * 2 * sizeof(double));
    if (hasZ()) {
        double* z = zs();
        std::memmove(z + i, z + j, (n - j) * sizeof(double));
    }
    p_->size = static_cast<std::uint32_t>(n - (j - i));
    if (p_->size == 0) release();
    return {this, i};
}

inline void PointList::resize(std::size_t n) {
    const std::size_t old = size();
    if (n <= old) {
        if (n == 0) {
            release();
            return;
        }
        p_->size = static_cast<std::uint32_t>(n);
        return;
    }
    if (n > capacity()) regrow(n, hasZ());
    std::fill(xy() + 2 * old, xy() + 2 * n, 0.0);
    if (hasZ()) std::fill(zs() + old, zs() + n, 0.0);
    p_->size = static_cast<std::uint32_t>(n);
}

inline std::size_t PointList::heapBytes() const {
    if (!p_) return 0;
    if (p_->borrowed()) return sizeof(void*) + point_list_detail::blockBytes(capacity(), hasZ());
    // glibc puts one size word in front of every block it hands out.
    return malloc_usable_size(p_) + sizeof(std::size_t);
}

// ---- PointArena members ----
inline bool PointArena::open(std::size_t need) noexcept {
    using point_list_detail::ArenaChunk;
    auto [at, bytes] = mem::SpareMappings::get().take(need);
    if (!at) {
        at = mem::MapFresh(std::max(nextBytes_, need), bytes);
        if (!at) return false;
        nextBytes_ = std::min(bytes * 2, kMax);
    }
    chunk_ = new (at) ArenaChunk{{1}, bytes};
    used_ = sizeof(ArenaChunk);
    return true;
}

inline void* PointArena::take(std::size_t bytes) noexcept {
    const std::size_t need = sizeof(void*) + bytes;
    if (need > kMax / 2) return nullptr;
    if (!chunk_ || chunk_->bytes - used_ < need) {
        close();
        if (!open(sizeof(point_list_detail::ArenaChunk) + need)) return nullptr;
    }
    char* at = reinterpret_cast<char*>(chunk_) + used_ + sizeof(void*);
    used_ += need;
    chunk_->holds.fetch_add(1, std::memory_order_relaxed);
    std::memcpy(at - sizeof(void*), &chunk_, sizeof(void*));
    return at;
}

inline bool PointArena::widenLast(std::size_t extra) noexcept {
    if (!chunk_ || chunk_->bytes - used_ < extra) return false;
    used_ += extra;
    return true;
}

inline void PointArena::close() noexcept {
    if (!chunk_) return;
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t keep = (used_ + page - 1) / page * page;
    if (keep < chunk_->bytes) {
        ::munmap(reinterpret_cast<char*>(chunk_) + keep, chunk_->bytes - keep);
        chunk_->bytes = keep;
    }
    point_list_detail::dropHold(chunk_);
    chunk_ = nullptr;
    used_ = 0;
}

inline bool operator==(const PointList& a, const PointList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

inline bool operator==(const PointList& a, const std::vector<Point3>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A read-only run of points, either a PointList's or Point3s side by side, so that the
// geometry reads the store's figures in place.
class PointSpan {
public:
    using value_type = Point3;
    using const_iterator = PointIndexIterator<PointSpan>;
    using iterator = const_iterator;

    PointSpan() = default;
    PointSpan(const PointList& l) : xy_(l.xyData()), z_(l.zData()), n_(l.size()) {}
    PointSpan(std::span<const Point3> p)
        : xy_(p.empty() ? nullptr : &p.front().x), z_(p.empty() ? nullptr : &p.front().z), n_(p.size()), step_(3), zStep_(3) {}
    PointSpan(const std::vector<Point3>& p) : PointSpan(std::span<const Point3>(p)) {}

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    double x(std::size_t i) const { return xy_[i * step_]; }
    double y(std::size_t i) const { return xy_[i * step_ + 1]; }
    double z(std::size_t i) const { return z_ ? z_[i * zStep_] : 0.0; }
    const Point3 operator[](std::size_t i) const { return Point3{x(i), y(i), z(i)}; }
    const Point3 front() const { return (*this)[0]; }
    const Point3 back() const { return (*this)[n_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, n_}; }
    PointSpan subspan(std::size_t from, std::size_t count) const {
        PointSpan s = *this;
        s.xy_ = xy_ ? xy_ + from * step_ : nullptr;
        s.z_ = z_ ? z_ + from * zStep_ : nullptr;
        s.n_ = count;
        return s;
    }
    PointSpan subspan(std::size_t from) const { return subspan(from, n_ - from); }
    PointSpan first(std::size_t count) const { return subspan(0, count); }
    std::vector<Point3> toVector() const { return {begin(), end()}; }

private:
    const double* xy_ = nullptr;
    const double* z_ = nullptr;
    std::size_t n_ = 0;
    std::size_t step_ = 2;
    std::size_t zStep_ = 1;
};

}  // namespace dorn::mapcontrol
