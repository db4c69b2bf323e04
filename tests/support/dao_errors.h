#pragma once
// The number of the database error that a call throws, for tests that expect one.

#include <functional>

#include "common/dao/dao.h"

namespace dorn::test {

// 0 when f throws nothing.
inline int daoErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const dao::Error& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace dorn::test
