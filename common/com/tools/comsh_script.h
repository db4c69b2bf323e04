#pragma once
// The interpreter of comsh: one statement a line (syntax in common/com/README.md).

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/com/dispatch.h"

namespace dorn::com::shell {

// One value in the printed form: `I4 3`, `BSTR "a\"b"`, `R8[0..1] {1.5, 2}`.
std::string formatValue(const Variant& v);

class Shell {
public:
    Shell(std::ostream& out, std::ostream& err, bool echo = false);
    ~Shell();
    // Runs one line; false on a syntax error (reported, and the script goes on).
    bool runLine(std::string_view line, int lineNo);
    // Runs every line; the number of syntax errors.
    int run(std::istream& in);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace dorn::com::shell
