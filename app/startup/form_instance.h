#pragma once
// The one implicit instance of a form: made on first reference, made anew on the next
// reference after it has been unloaded (or deleted on close).

#include <QPointer>
#include <QWidget>

namespace dorn {

template <class T>
class FormInstance {
public:
    T* operator->() { return &get(); }
    T& operator*() { return get(); }
    T& get() {
        if (!form_) form_ = new T();
        return *form_;
    }
    bool isLoaded() const { return !form_.isNull(); }
    // Unload: the form and its state go; the next reference makes a fresh one.
    void unload() {
        if (form_) {
            form_->hide();
            delete form_.data();
        }
    }

private:
    QPointer<T> form_;
};

}  // namespace dorn
