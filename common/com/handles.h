#pragma once
// Device-context handles: a 32-bit id that stands for a QPainter where a handle crosses a
// dispatch interface (a property or argument of type I4). Never a cast pointer.
//
//   PainterHandle h(&painter);          // registered for the scope
//   control->Invoke(..., Variant(h.id()) ...);
//   QPainter* p = painterFromHandle(id); // nullptr for 0, a released or unknown id
//
// The table is one per process (it lives in libdorn_handles.so), so a handle made by the
// host is found by a library it loaded, and the reverse.

#include <cstdint>

class QPainter;

namespace dorn::com {

#define DORN_HANDLES_API __attribute__((visibility("default")))

// A new id (1 and up, never 0) for painter; ids are not reused while registered.
DORN_HANDLES_API int32_t registerPainter(QPainter* painter);
DORN_HANDLES_API QPainter* painterFromHandle(int32_t handle);
// Forgets the id; unknown ids are ignored.
DORN_HANDLES_API void releaseHandle(int32_t handle);
// Number of registered handles (for tests).
DORN_HANDLES_API int32_t handleCount();

class PainterHandle {
public:
    explicit PainterHandle(QPainter* painter) : id_(registerPainter(painter)) {}
    ~PainterHandle() { releaseHandle(id_); }
    PainterHandle(const PainterHandle&) = delete;
    PainterHandle& operator=(const PainterHandle&) = delete;
    int32_t id() const { return id_; }

private:
    int32_t id_;
};

}  // namespace dorn::com
