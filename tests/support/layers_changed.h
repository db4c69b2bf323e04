#pragma once
// Records the project's layersChanged event and, as the program's wiring does, lets the
// views a test builds follow it.

#include <functional>

#include <QObject>

#include "app/startup/project_events.h"

namespace dorn::testing {

class LayersChangedRecorder {
public:
    explicit LayersChangedRecorder(std::function<void()> follow = {}) : follow_(std::move(follow)) {
        connection_ = QObject::connect(&Events(), &ProjectEvents::layersChanged, [this] {
            ++count;
            if (follow_) follow_();
        });
    }
    ~LayersChangedRecorder() { QObject::disconnect(connection_); }
    LayersChangedRecorder(const LayersChangedRecorder&) = delete;
    LayersChangedRecorder& operator=(const LayersChangedRecorder&) = delete;

    int count = 0;

private:
    std::function<void()> follow_;
    QMetaObject::Connection connection_;
};

}  // namespace dorn::testing
