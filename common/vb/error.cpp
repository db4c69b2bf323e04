/*
 * Throws run-time errors by number, with their standard texts. raise builds an Error from the
 * number alone; that constructor looks the text up through errorDescription and delegates to the
 * one taking both.
 */
#include "common/vb/error.h"

namespace dorn::vb {

std::string errorDescription(int number) {
    switch (number) {
    case InvalidCall: return "プロシージャの呼び出し、または引数が不正です。";
    case Overflow: return "オーバーフローしました。";
    case SubscriptOutOfRange: return "インデックスが有効範囲にありません。";
    case DivisionByZero: return "0 で除算しました。";
    case TypeMismatch: return "型が一致しません。";
    case FileNotFound: return "ファイルが見つかりません。";
    case PermissionDenied: return "書き込みできません。";
    case PathFileAccess: return "パス名が無効です。";
    case PathNotFound: return "パスが見つかりません。";
    case InvalidUseOfNull: return "Null の使い方が不正です。";
    default: return "アプリケーション定義またはオブジェクト定義のエラーです。";
    }
}

Error::Error(int number) : Error(number, errorDescription(number)) {}

// The base class gets the text too, so a handler for std::exception can show it through what().
Error::Error(int number, const std::string& description)
    : std::runtime_error(description), number_(number), description_(description) {}

void raise(int number) { throw Error(number); }

}  // namespace dorn::vb
