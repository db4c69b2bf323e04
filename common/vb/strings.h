#pragma once
// Text positions counted in characters, not bytes: UTF-8 text with 1-based positions.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::vb {

std::size_t Len(std::string_view s);
std::string Left(std::string_view s, std::size_t n);
std::string Right(std::string_view s, std::size_t n);
// Mid(s, start) and Mid(s, start, length); start from 1, InvalidCall (5) for 0.
std::string Mid(std::string_view s, std::size_t start);
std::string Mid(std::string_view s, std::size_t start, std::size_t length);
// The 1-based character position of find in s from start, 0 when absent; an empty find
// gives start.
std::size_t InStr(std::size_t start, std::string_view s, std::string_view find);
std::size_t InStr(std::string_view s, std::string_view find);
std::size_t InStrRev(std::string_view s, std::string_view find);
// InStr with text comparison: letter case and full/half width do not count (Ａ = a,
// ｶﾞ = ガ, the ideographic space = a space). Positions are characters of s.
std::size_t InStrText(std::string_view s, std::string_view find);
// The folded form that text comparison compares: equal folds, equal texts.
std::u32string TextCompareFold(std::string_view s);
// StrConv's conversions, which add up: one letter case, one width, one kana type.
enum StrConvFlag { vbUpperCase = 1, vbLowerCase = 2, vbProperCase = 3, vbWide = 4, vbNarrow = 8, vbKatakana = 16, vbHiragana = 32 };
// InvalidCall (5) for other flags, or for wide with narrow, katakana with hiragana.
std::string StrConv(std::string_view s, int conversion);
// ASCII letters only, as the stored names compare.
std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
// Blanks and ideographic spaces (not tabs), as the runtime trims.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Split at every delimiter; an empty text gives no fields.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter);
// The UTF-8 characters of a text, one string each.
std::vector<std::string_view> characters(std::string_view s);

}  // namespace dorn::vb
