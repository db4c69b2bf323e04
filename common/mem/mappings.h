#pragma once
// Anonymous mappings for large blocks filled front to back. One of a huge page or more is
// aligned to one and advised for huge pages: a fault per 2 MB rather than per 4 KB page,
// which costs microseconds each on a fresh page. Mappings given back are kept, up to a
// bound, for the next taker, as the heap keeps what it is given back: a set loaded again or
// a list shown anew finds its pages ready.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace dorn::mem {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A fresh mapping of bytes, rounded up to whole huge pages from one huge page on (rounded
// gives the size mapped); null when the system refuses it.
inline void* MapFresh(std::size_t bytes, std::size_t& rounded) noexcept {
    const bool huge = bytes >= kHugePage;
    if (huge) bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    // Huge pages need a mapping aligned to one: map more and cut the ends off.
    const std::size_t mapped = huge ? bytes + kHugePage : bytes;
    void* m = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    auto* at = static_cast<char*>(m);
    if (huge) {
        const std::size_t head = (kHugePage - reinterpret_cast<std::uintptr_t>(at) % kHugePage) % kHugePage;
        if (head) ::munmap(at, head);
        if (kHugePage - head) ::munmap(at + head + bytes, kHugePage - head);
        at += head;
        ::madvise(at, bytes, MADV_HUGEPAGE);  // only a hint
    }
    rounded = bytes;
    return at;
}

// Mappings given back, up to kKeep bytes; small ones are cheap to map again and not kept.
class SpareMappings {
public:
    static SpareMappings& get() {
        static SpareMappings* s = new SpareMappings;  // never destroyed: blocks may go after exit
        return *s;
    }
    void give(void* at, std::size_t bytes) noexcept {
        {
            std::lock_guard lock(m_);
            if (bytes >= kSmallest && bytes_ + bytes <= kKeep && kept_.size() < kept_.capacity()) {
                kept_.emplace_back(at, bytes);
                bytes_ += bytes;
                return;
            }
        }
        ::munmap(at, bytes);
    }
    // The largest kept, when it has room for need bytes, and its size; else null.
    std::pair<void*, std::size_t> take(std::size_t need) noexcept {
        std::lock_guard lock(m_);
        const auto largest =
            std::max_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        if (largest == kept_.end() || largest->second < need) return {nullptr, 0};
        const auto taken = *largest;
        *largest = kept_.back();
        kept_.pop_back();
        bytes_ -= taken.second;
        return taken;
    }

private:
    static constexpr std::size_t kKeep = std::size_t{64} << 20;
    static constexpr std::size_t kSmallest = std::size_t{1} << 20;
    SpareMappings() { kept_.reserve(kKeep / kSmallest); }  // so that a give never allocates
    std::mutex m_;
    std::vector<std::pair<void*, std::size_t>> kept_;
    std::size_t bytes_ = 0;
};

}  // namespace dorn::mem
