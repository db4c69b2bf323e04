#pragma once
// Class and interface ids, written as "{A266232C-07EC-4793-85FD-342080C7B801}".

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dorn::com {

struct Guid {
    std::array<uint8_t, 16> bytes{};  // in the order the text form writes them

    // Accepts the text with or without braces, in any case; nullopt when malformed.
    static std::optional<Guid> parse(std::string_view text);
    // Parses a literal of the program's own; an invalid literal gives the nil id.
    static Guid of(std::string_view text) { return parse(text).value_or(Guid{}); }
    // Upper-case, with braces.
    std::string toString() const;
    bool isNil() const;

    friend auto operator<=>(const Guid&, const Guid&) = default;
};

// The interface ids every object answers to.
inline const Guid IID_IUnknown = Guid::of("{00000000-0000-0000-C000-000000000046}");
inline const Guid IID_IDispatch = Guid::of("{00020400-0000-0000-C000-000000000046}");
inline const Guid IID_IClassFactory = Guid::of("{00000001-0000-0000-C000-000000000046}");
inline const Guid IID_IConnectionPointContainer = Guid::of("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline const Guid IID_IConnectionPoint = Guid::of("{B196B286-BAB4-101A-B69C-00AA00341D07}");

}  // namespace dorn::com

template <>
struct std::hash<dorn::com::Guid> {
    size_t operator()(const dorn::com::Guid& g) const noexcept {
        size_t h = 1469598103934665603ull;
        for (auto b : g.bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
