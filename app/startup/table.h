#pragma once
// A 1-based table: element 0 always exists and holds no entry, so an empty table has
// upper bound 0 and every scan runs from 1 to UBound().

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dorn {

template <class T>
class Table {
public:
    Table() : items_(1) {}

    std::int32_t UBound() const { return static_cast<std::int32_t>(items_.size()) - 1; }
    bool empty() const { return items_.size() == 1; }

    T& operator[](std::size_t i) { return items_.at(i); }
    const T& operator[](std::size_t i) const { return items_.at(i); }

    // ReDim Preserve: keeps the entries up to the new upper bound.
    void resize(std::int32_t ubound) { items_.resize(static_cast<std::size_t>(ubound < 0 ? 0 : ubound) + 1); }
    // Back to element 0 alone.
    void reset() { items_.assign(1, T{}); }
    // Appends an entry and gives its index.
    std::int32_t append(T item) {
        items_.push_back(std::move(item));
        return UBound();
    }

    // The entries 1..UBound().
    auto begin() { return items_.begin() + 1; }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin() + 1; }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

}  // namespace dorn
