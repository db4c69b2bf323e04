#pragma once
// The first timed stretch of a benchmark, as the counter "first_ms". Run alone (a filter
// naming the one benchmark) it is what a user pays in a fresh process: caches cold, the
// allocator's pages not yet taken. Warm figures are the benchmark's own time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>

namespace dorn::bench {

class FirstRun {
public:
    // key: the benchmark and its arguments, e.g. __func__ + std::to_string(state.range(0)).
    FirstRun(benchmark::State& state, std::string key) : state_(state), key_(std::move(key)) {}
    FirstRun(const FirstRun&) = delete;
    FirstRun& operator=(const FirstRun&) = delete;
    // The library may call a benchmark more than once; the very first stretch is kept.
    ~FirstRun() {
        auto& seen = firsts();
        const auto it = seen.find(key_);
        if (it != seen.end()) state_.counters["first_ms"] = it->second;
    }
    void start() {
        if (!running_) start_ = Clock::now();
        running_ = true;
    }
    void stop() {
        if (!running_) return;
        running_ = false;
        firsts().emplace(key_, std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
    }

private:
    using Clock = std::chrono::steady_clock;
    static std::map<std::string, double>& firsts() {
        static std::map<std::string, double> m;
        return m;
    }
    benchmark::State& state_;
    std::string key_;
    Clock::time_point start_;
    bool running_ = false;
};

}  // namespace dorn::bench
