#pragma once
// The run-time errors that the value rules raise, with their numbers and texts, so that
// the standard error box can show "description(number)".

#include <stdexcept>
#include <string>

namespace dorn::vb {

enum ErrorNumber : int {
    InvalidCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    FileNotFound = 53,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    InvalidUseOfNull = 94,
};

class Error : public std::runtime_error {
public:
    explicit Error(int number);
    Error(int number, const std::string& description);
    int number() const { return number_; }
    const std::string& description() const { return description_; }

private:
    int number_;
    std::string description_;
};

// The standard text of an error number; "アプリケーション定義またはオブジェクト定義のエラーです。"
// for numbers without one.
std::string errorDescription(int number);

[[noreturn]] void raise(int number);

}  // namespace dorn::vb
