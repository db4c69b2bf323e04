#pragma once
// Collects libxml2's messages for the duration of one call instead of printing them.

#include <libxml/xmlerror.h>

#include <string>

#include "common/xml/xml_document.h"

namespace dorn::xml {

class ErrorCapture {
public:
    ErrorCapture() : oldStructured_(xmlStructuredError), oldContext_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(this, &ErrorCapture::onError);
    }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(oldContext_, oldStructured_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool any() const { return seen_; }
    // The first error seen, or the fallback text when libxml2 said nothing.
    ParseError first(std::string fallback) const {
        if (!seen_) return ParseError{std::move(fallback), 0, 0};
        return first_;
    }

private:
    static void onError(void* self, xmlErrorPtr e) {
        auto* c = static_cast<ErrorCapture*>(self);
        if (c->seen_ || !e || e->level < XML_ERR_ERROR) return;
        c->seen_ = true;
        std::string message = e->message ? e->message : "XML error";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        c->first_ = ParseError{message, e->line, e->int2};
    }

    xmlStructuredErrorFunc oldStructured_;
    void* oldContext_;
    bool seen_ = false;
    ParseError first_;
};

}  // namespace dorn::xml
