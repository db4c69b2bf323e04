#pragma once
// The content a converter reader holds after reading a file. Every format parser fills
// this model; the protocol adapter serves it one value per call. Text is CP932 bytes, as
// read from the file; the adapter converts at the interface.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <initializer_list>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace dorn::readers {

enum ReaderLayerType : int32_t {
    LayerLabel = 0,
    LayerPoint = 1,
    LayerLine = 2,
    LayerPolygon = 3,
    LayerCircle = 4,
    LayerText = 5,
    LayerDmE8 = 6,
    LayerDmE4 = 7,
};

struct ReaderPoint {
    double x = 0, y = 0, z = 0;
};

struct ReaderData {
    std::vector<ReaderPoint> points;
    // The slot one past the counted points. DM readers answer it for the index equal to
    // the count (a point element keeps its position there); the others answer 0.
    ReaderPoint spare;
    double centreX = 0, centreY = 0, radius = 0;
    int16_t lineType = 0;
    std::vector<std::string> attributes;
};

struct ReaderText {
    std::string text;
    double x = 0, y = 0;
    int16_t basePoint = 0, secondPoint = 0;
    std::string font;
    double angle = 0;
    int16_t boxType = 0;
};

struct LayerStyle {  // G-XML layers only
    uint8_t red = 0, green = 0, blue = 0;
    int32_t linePattern = 0, facePattern = 0;
};

// The attribute names of a layer. Layers read under one header share one list: a copy
// costs a reference (a MIF file makes a layer of every object), and a change copies the
// list first while another layer holds it.
class AttributeNames {
public:
    using value_type = std::string;
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;

    AttributeNames() = default;
    AttributeNames(std::initializer_list<std::string> names)
        : names_(std::make_shared<std::vector<std::string>>(names)) {}
    AttributeNames(std::vector<std::string> names)  // NOLINT: a list converts
        : names_(std::make_shared<std::vector<std::string>>(std::move(names))) {}

    std::size_t size() const { return names_ ? names_->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::string& operator[](std::size_t i) const { return (*names_)[i]; }
    const std::vector<std::string>& list() const {
        static const std::vector<std::string> none;
        return names_ ? *names_ : none;
    }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }

    void push_back(std::string name) { own().push_back(std::move(name)); }
    void assign(std::size_t n, const std::string& name) { own().assign(n, name); }
    void clear() { names_.reset(); }

    friend bool operator==(const AttributeNames& a, const AttributeNames& b) { return a.list() == b.list(); }
    friend bool operator==(const AttributeNames& a, const std::vector<std::string>& b) { return a.list() == b; }

private:
    std::vector<std::string>& own() {
        if (!names_) names_ = std::make_shared<std::vector<std::string>>();
        else if (names_.use_count() > 1) names_ = std::make_shared<std::vector<std::string>>(*names_);
        return *names_;
    }
    std::shared_ptr<std::vector<std::string>> names_;
};

struct ReaderLayer {
    std::string code;
    std::string name;
    int32_t type = LayerPoint;
    std::vector<ReaderData> data;
    AttributeNames attributeNames;
    std::vector<ReaderText> texts;
    LayerStyle style;
};

// Values kept in chunks of 256 KB, so that the chunks a reader's caller is done with can
// be given back while it reads on. The chunks are mapped pages of their own: freed, they
// go back to the system at once, whatever the allocator keeps.
inline void* mapChunk(std::size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}
inline void unmapChunk(void* p, std::size_t bytes) { ::munmap(p, bytes); }

template <class T>
class ChunkedPool {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 18;
    static constexpr std::size_t kChunk = std::bit_floor(kChunkBytes / sizeof(T));

    ChunkedPool() = default;
    ChunkedPool(ChunkedPool&&) noexcept = default;
    ChunkedPool& operator=(ChunkedPool&&) noexcept = default;
    ChunkedPool(const ChunkedPool& o) : size_(o.size_), freed_(o.freed_) {
        chunks_.resize(o.chunks_.size());
        for (std::size_t c = freed_; c < chunks_.size(); ++c) {
            chunks_[c] = newChunk();
            std::copy_n(o.chunks_[c].get(), std::min(kChunk, size_ - c * kChunk), chunks_[c].get());
        }
    }
    ChunkedPool& operator=(const ChunkedPool& o) {
        if (this != &o) *this = ChunkedPool(o);
        return *this;
    }

    std::size_t size() const { return size_; }
    void push_back(const T& v) {
        if (size_ % kChunk == 0) chunks_.push_back(newChunk());
        chunks_.back()[size_ % kChunk] = v;
        ++size_;
    }
    const T& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    const T& back() const { return (*this)[size_ - 1]; }
    void pop_back() {
        if (--size_ % kChunk == 0) chunks_.pop_back();
    }
    // The chunks wholly below i are freed; what they held must not be read again.
    void dropBefore(std::size_t i) {
        for (; freed_ < i / kChunk && freed_ < chunks_.size(); ++freed_) chunks_[freed_].reset();
    }

private:
    struct Unmap {
        void operator()(T* p) const { unmapChunk(p, kChunkBytes); }
    };
    using Chunk = std::unique_ptr<T[], Unmap>;
    static Chunk newChunk() { return Chunk(static_cast<T*>(mapChunk(kChunkBytes))); }

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
    std::size_t freed_ = 0;  // chunks freed from the front
};

// Where a layer's content is in the files it was read from: the bytes of the object that
// made it and of the object's row of values, and which of the object's layers it is.
struct LayerPlace {
    std::uint64_t objectStart = 0, objectLength = 0;
    std::uint64_t rowStart = 0, rowLength = 0;
    std::size_t part = 0;
};

// What a layer was counted to hold when its file was read, to tell a file changed since.
struct LayerCount {
    std::size_t records = 0, texts = 0, points = 0;
    std::size_t fields = 0;  // values of each record
    static LayerCount of(const ReaderLayer& layer) {
        LayerCount c{layer.data.size(), layer.texts.size(), 0, 0};
        if (!layer.data.empty()) c.fields = layer.data[0].attributes.size();
        for (const ReaderData& d : layer.data) {
            c.points += d.points.size();
            if (d.attributes.size() != c.fields) c.fields = static_cast<std::size_t>(-1);
        }
        return c;
    }
};

// Makes a placed layer whole again from its files.
class LayerSource {
public:
    virtual ~LayerSource() = default;
    // Layer `layer` into out (its attribute names already set), reusing what out holds;
    // false when the files no longer hold it.
    virtual bool remake(std::size_t layer, const LayerPlace& place, ReaderLayer& out) const = 0;
};

// Many small layers kept compactly: a MIF file makes a layer of every object, and a
// ReaderLayer of its own for each would take several times the file's size. A layer is
// made whole only when it is asked for, either from pools shared by all of them (its
// points without z, its values and texts held) or, for a layer placed, from its file again
// by the source given; the layers of one PooledLayers are all held or all placed. A caller
// that reads the layers in order may let the ones behind it go.
class PooledLayers {
public:
    PooledLayers() = default;

    std::size_t size() const { return layers_.size() + places_.size(); }
    bool empty() const { return size() == 0; }
    // Changes whenever the layers do, so that a layer made whole earlier can be told stale.
    std::size_t generation() const { return generation_; }

    void clear() { *this = PooledLayers(generation_ + 1); }
    // Layers in a row usually have the same names: the list is kept once for them.
    void addLayer(std::string_view code, int32_t type, const AttributeNames& names) {
        const uint32_t c = codeIndex(code);
        if (names_.empty() || !(names_.back() == names)) names_.push_back(names);
        layers_.push_back({c, static_cast<uint32_t>(names_.size() - 1), type, records_.size(), texts_.size()});
        ++generation_;
    }
    // A record of the last layer added.
    void addRecord(std::span<const ReaderPoint> points, const std::vector<std::string>& values, double radius = 0) {
        for (const ReaderPoint& p : points) points_.push_back({p.x, p.y});
        for (const std::string& v : values) {
            for (char c : v) text_.push_back(c);
            valueEnds_.push_back(text_.size());
        }
        records_.push_back({points_.size(), valueEnds_.size(), radius});
        ++generation_;
    }
    void addText(ReaderText text) {
        texts_.push_back(std::move(text));
        ++generation_;
    }
    // Placed layers are made whole by the source.
    void setSource(std::shared_ptr<const LayerSource> source) { source_ = std::move(source); }
    // A layer kept only by its place in its file and what it was counted to hold there.
    void addPlacedLayer(std::string_view code, int32_t type, const AttributeNames& names, const LayerPlace& place,
                        const LayerCount& count);
    // The placed layers found changed in their files when they were asked for.
    std::size_t changedLayers() const { return changed_.size(); }

    // The last layer goes when nothing was added to it (an object the file cut short).
    void dropLastIfEmpty() {
        if (layers_.size() <= dropped_) return;
        const Layer& last = layers_.back();
        if (last.firstRecord != records_.size() || last.firstText != texts_.size()) return;
        layers_.pop_back();
        ++generation_;
    }

    // Layer i made whole into out, reusing what out holds; false for a layer let go.
    bool layer(std::size_t i, ReaderLayer& out) const;
    // The layers below i are not asked for again: their storage is freed.
    void dropBefore(std::size_t i);

private:
    explicit PooledLayers(std::size_t generation) : generation_(generation) {}
    uint32_t codeIndex(std::string_view code) {
        std::size_t c = 0;
        while (c < codes_.size() && codes_[c] != code) ++c;
        if (c == codes_.size()) codes_.emplace_back(code);
        return static_cast<uint32_t>(c);
    }
    bool placedLayer(std::size_t i, ReaderLayer& out) const;

    // A placed layer in 40 bytes: files of a million objects keep a million of them.
    // Counts past a field's width keep its largest value.
    struct Placed {
        uint64_t objectStart : 48, code : 16;
        uint64_t rowStart : 48, fields : 16;
        uint32_t objectLength, rowLength, records, points, part;
        uint8_t type, texts;
    };
    static_assert(sizeof(Placed) == 40);
    static Placed packed(uint32_t code, int32_t type, const LayerPlace& place, const LayerCount& count);
    struct NamesFrom { std::size_t layer, names; };

    struct Xy { double x, y; };
    struct Record { std::size_t pointEnd, valueEnd; double radius; };
    struct Layer { uint32_t code, names; int32_t type; std::size_t firstRecord, firstText; };
    std::size_t recordEnd(std::size_t i) const { return i + 1 < layers_.size() ? layers_[i + 1].firstRecord : records_.size(); }
    std::size_t textEnd(std::size_t i) const { return i + 1 < layers_.size() ? layers_[i + 1].firstText : texts_.size(); }

    std::vector<std::string> codes_;
    std::vector<AttributeNames> names_;
    ChunkedPool<Layer> layers_;
    ChunkedPool<Record> records_;
    ChunkedPool<Xy> points_;
    ChunkedPool<char> text_;
    ChunkedPool<std::size_t> valueEnds_;  // of each value in text_
    std::vector<ReaderText> texts_;
    ChunkedPool<Placed> places_;
    std::vector<NamesFrom> placedNames_;  // the names of the placed layers from each on
    std::shared_ptr<const LayerSource> source_;
    mutable std::set<std::size_t> changed_;
    std::size_t dropped_ = 0;  // layers let go
    std::size_t generation_ = 0;
};

struct ReaderModel {
    std::vector<ReaderLayer> layers;
    // Layers served after those of layers, by index layers.size() and on.
    PooledLayers pooled;
    std::string fileType;
    std::string header;  // a SIMA file's G00 line, without its line end
    // Empty when the file ended where its format says; else what was read of a file that
    // stops short (its end records missing, fewer records than its header counts). After a
    // ReadFile that failed, what was read of a file refused for stopping short.
    std::string shortfall;
    // Empty when every record was read; else, in words for the user, the records the file
    // holds that could not be read (a coordinate that does not parse, a section missing its
    // end among other records) and what was read.
    std::string unread;
    // What the reader met in a file it read and left out: each kind (CP932) with how many,
    // in the order first met.
    std::vector<std::pair<std::string, std::int64_t>> skipped;
    int32_t fileXyType = 0;
    int32_t coordTypeWJ = 0;
    int32_t curLayer = 0;
    int32_t curData = 0;

    std::size_t layerCount() const { return layers.size() + pooled.size(); }
    // Layer i of either kind; a pooled one is made whole in scratch.
    const ReaderLayer* layer(std::size_t i, ReaderLayer& scratch) const {
        if (i < layers.size()) return &layers[i];
        return pooled.layer(i - layers.size(), scratch) ? &scratch : nullptr;
    }

    void clear() {
        layers.clear();
        pooled.clear();
        fileType.clear();
        header.clear();
        shortfall.clear();
        unread.clear();
        skipped.clear();
        fileXyType = 0;
        coordTypeWJ = 0;
    }
};

inline PooledLayers::Placed PooledLayers::packed(uint32_t code, int32_t type, const LayerPlace& place,
                                                 const LayerCount& count) {
    auto to32 = [](std::uint64_t v) { return static_cast<uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX)); };
    Placed p{};
    p.objectStart = place.objectStart;
    p.code = std::min<uint32_t>(code, 0xFFFF);
    p.rowStart = place.rowStart;
    p.fields = std::min<std::size_t>(count.fields, 0xFFFF);
    p.objectLength = to32(place.objectLength);
    p.rowLength = to32(place.rowLength);
    p.records = to32(count.records);
    p.points = to32(count.points);
    p.part = to32(place.part);
    p.type = static_cast<uint8_t>(type);
    p.texts = static_cast<uint8_t>(std::min<std::size_t>(count.texts, 0xFF));
    return p;
}

inline void PooledLayers::addPlacedLayer(std::string_view code, int32_t type, const AttributeNames& names,
                                         const LayerPlace& place, const LayerCount& count) {
    const uint32_t c = codeIndex(code);
    if (names_.empty() || !(names_.back() == names)) {
        names_.push_back(names);
        placedNames_.push_back({places_.size(), names_.size() - 1});
    }
    places_.push_back(packed(c, type, place, count));
    ++generation_;
}

inline bool PooledLayers::placedLayer(std::size_t i, ReaderLayer& out) const {
    const Placed& p = places_[i];
    const auto names = std::upper_bound(placedNames_.begin(), placedNames_.end(), i,
                                        [](std::size_t layer, const NamesFrom& n) { return layer < n.layer; });
    out.attributeNames = names == placedNames_.begin() ? AttributeNames() : names_[std::prev(names)->names];
    out.name.clear();
    out.style = LayerStyle{};
    const LayerPlace place{p.objectStart, p.objectLength, p.rowStart, p.rowLength, p.part};
    if (source_ && source_->remake(i, place, out) && out.type == p.type) {
        const LayerCount got = LayerCount::of(out);
        const auto same = [](std::size_t v, std::uint64_t kept, std::uint64_t most) {
            return std::min<std::uint64_t>(v, most) == kept;
        };
        if (same(got.records, p.records, UINT32_MAX) && same(got.texts, p.texts, 0xFF) &&
            same(got.points, p.points, UINT32_MAX) && (got.records == 0 || same(got.fields, p.fields, 0xFFFF)))
            return true;
    }
    // The file no longer holds what was read: the layer is served empty, and told.
    changed_.insert(i);
    out.code = codes_[p.code];
    out.type = p.type;
    out.data.clear();
    out.texts.clear();
    return true;
}

inline bool PooledLayers::layer(std::size_t i, ReaderLayer& out) const {
    if (i < dropped_ || i >= size()) return false;
    if (places_.size() > 0) return placedLayer(i, out);
    const Layer& l = layers_[i];
    out.code = codes_[l.code];
    out.name.clear();
    out.type = l.type;
    out.attributeNames = names_[l.names];
    out.style = LayerStyle{};
    const std::size_t lastRecord = recordEnd(i);
    out.data.resize(lastRecord - l.firstRecord);
    for (std::size_t r = l.firstRecord; r < lastRecord; ++r) {
        const Record& rec = records_[r];
        const std::size_t firstPoint = r ? records_[r - 1].pointEnd : 0;
        const std::size_t firstValue = r ? records_[r - 1].valueEnd : 0;
        ReaderData& d = out.data[r - l.firstRecord];
        d.points.resize(rec.pointEnd - firstPoint);
        for (std::size_t k = firstPoint; k < rec.pointEnd; ++k) d.points[k - firstPoint] = {points_[k].x, points_[k].y, 0};
        d.attributes.resize(rec.valueEnd - firstValue);
        for (std::size_t k = firstValue; k < rec.valueEnd; ++k) {
            std::string& v = d.attributes[k - firstValue];
            v.clear();
            for (std::size_t c = k ? valueEnds_[k - 1] : 0; c < valueEnds_[k]; ++c) v += text_[c];
        }
        d.radius = rec.radius;
        d.spare = {};
        d.centreX = d.centreY = 0;
        d.lineType = 0;
    }
    out.texts.assign(texts_.begin() + static_cast<std::ptrdiff_t>(l.firstText),
                     texts_.begin() + static_cast<std::ptrdiff_t>(textEnd(i)));
    return true;
}

inline void PooledLayers::dropBefore(std::size_t i) {
    if (i <= dropped_) return;
    if (i >= size()) i = size();
    if (i == 0) return;
    if (places_.size() > 0) {
        places_.dropBefore(i);
        dropped_ = i;
        ++generation_;
        return;
    }
    // Each pool keeps what the first layer still held reaches back to.
    const std::size_t record = i < layers_.size() ? layers_[i].firstRecord : records_.size();
    if (record > 0) {
        const Record& before = records_[record - 1];
        points_.dropBefore(before.pointEnd);
        valueEnds_.dropBefore(before.valueEnd > 0 ? before.valueEnd - 1 : 0);
        if (before.valueEnd > 0) text_.dropBefore(valueEnds_[before.valueEnd - 1]);
        records_.dropBefore(record - 1);
    }
    layers_.dropBefore(i - 1);
    dropped_ = i;
    ++generation_;
}

}  // namespace dorn::readers
