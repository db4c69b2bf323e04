/*
 * Keeps a table from positive ids to painters, with one mutex guarding both the table and the
 * counter. The table holds plain pointers and owns nothing, so a painter must outlive its
 * registration.
 */
#include "common/com/handles.h"

#include <mutex>
#include <unordered_map>

namespace dorn::com {

namespace {
std::mutex g_mutex;
std::unordered_map<int32_t, QPainter*> g_table;
int32_t g_next = 1;
}  // namespace

int32_t registerPainter(QPainter* painter) {
    // A null painter takes no table entry; its answer, 0, is an id the counter does not hand out.
    if (!painter) return 0;
    std::lock_guard lock(g_mutex);
    // Skip ids still in use after the counter wraps.
    while (g_table.count(g_next) || g_next <= 0) g_next = g_next <= 0 || g_next == INT32_MAX ? 1 : g_next + 1;
    int32_t id = g_next;
    g_next = g_next == INT32_MAX ? 1 : g_next + 1;
    g_table.emplace(id, painter);
    return id;
}

QPainter* painterFromHandle(int32_t handle) {
    std::lock_guard lock(g_mutex);
    auto it = g_table.find(handle);
    return it == g_table.end() ? nullptr : it->second;
}

void releaseHandle(int32_t handle) {
    std::lock_guard lock(g_mutex);
    g_table.erase(handle);
}

int32_t handleCount() {
    std::lock_guard lock(g_mutex);
    return static_cast<int32_t>(g_table.size());
}

}  // namespace dorn::com
