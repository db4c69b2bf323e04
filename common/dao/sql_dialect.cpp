/*
 * Turns query text written in a dialect with [bracketed] names, #dates# and & joins into SQL with
 * "quoted" names, 'quoted' text and ||, and separately matches text against that dialect's
 * wildcard patterns. translateSql scans the query once from left to right, handing each literal or
 * name to a helper, then passes the whole result through foldValOfFormat, which relies on the
 * quoting the scan produced. Malformed literals end in syntax, which throws an Error quoting the
 * query. dialectLike takes no part in translation and reports odd patterns by not matching instead
 * of throwing. No call leaves state behind for the next.
 */
#include "common/dao/sql_dialect.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "common/dao/dao.h"

namespace dorn::dao {

namespace {

// Bytes from 0x80 up count as letters, so a multi-byte UTF-8 name stays one word. The parameter is
// unsigned because the cctype functions are undefined for negative values.
bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// Only w is lowered, so kw must be given in lower case.
bool wordIs(std::string_view w, std::string_view kw) {
    if (w.size() != kw.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(w[i])) != kw[i]) return false;
    return true;
}

// Quotes at most the first 200 bytes of the query. As it never returns, callers need no error path
// after it.
[[noreturn]] void syntax(std::string_view what, std::string_view sql) {
    throw Error(err::SyntaxError, "クエリ式の構文エラー (" + std::string(what) + "): " +
                                      std::string(sql.substr(0, 200)));
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

bool readInt(std::string_view s, int& out) {
    // Four characters at most keeps the value within 9999, so it cannot overflow an int.
    if (s.empty() || s.size() > 4) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole piece must be used up: "12a" parses as 12 but stops early and is refused.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string_view> splitOn(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is pushed too. Empty pieces are kept:
    // "1//2" gives three, and readInt then refuses the empty one.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// "#...#" contents to ISO text; dates are m/d/yyyy, or yyyy/m/d and yyyy-m-d.
std::string dateLiteral(std::string_view body, std::string_view sql) {
    std::size_t a = skipSpace(body, 0);
    std::size_t b = body.size();
    while (b > a && std::isspace(static_cast<unsigned char>(body[b - 1]))) --b;
    body = body.substr(a, b - a);
    std::string_view datePart = body, timePart;
    // The first space parts date from time. A time such as "10:30 PM" ends in a syntax error,
    // because "30 PM" is not a number.
    if (auto sp = body.find(' '); sp != std::string_view::npos) {
        datePart = body.substr(0, sp);
        timePart = body.substr(skipSpace(body, sp));
    }
    // One separator serves the whole date; a mix such as 2024/3-5 splits into two pieces and is
    // refused.
    char sep = datePart.find('/') != std::string_view::npos ? '/' : '-';
    auto d = splitOn(datePart, sep);
    int y = 0, m = 0, dd = 0;
    if (d.size() != 3) syntax("日付", sql);
    // A four-character first piece means the year leads; otherwise the month does, so 3/5/2024
    // becomes '2024-03-05'.
    if (d[0].size() == 4) {
        if (!readInt(d[0], y) || !readInt(d[1], m) || !readInt(d[2], dd)) syntax("日付", sql);
    } else {
        if (!readInt(d[0], m) || !readInt(d[1], dd) || !readInt(d[2], y)) syntax("日付", sql);
    }
    // February is listed with 29 days; the leap-year test below refuses the 29th in other years.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month range must be tested before days[m - 1] is read. Years below 100 are refused, so
    // no century is ever assumed.
    if (y < 100 || m < 1 || m > 12 || dd < 1 || dd > days[m - 1] || (m == 2 && dd == 29 && !leap))
        syntax("日付", sql);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
    std::string out = buf;
    if (!timePart.empty()) {
        auto t = splitOn(timePart, ':');
        int h = 0, mi = 0, s = 0;
        // The piece count is tested first, so t[0] and t[1] exist when read. Seconds may be left
        // out and stay 0.
        if (t.size() < 2 || t.size() > 3 || !readInt(t[0], h) || !readInt(t[1], mi) ||
            (t.size() == 3 && !readInt(t[2], s)) || h > 23 || mi > 59 || s > 59)
            syntax("時刻", sql);
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, mi, s);
        out += buf;
    }
    return quoteText(out);
}

// The name of the [bracketed] name opening at sql[open], with ]] read as one ]; returns
// one past its closing bracket, or npos when it is not closed.
std::size_t readBracketed(std::string_view sql, std::size_t open, std::string& name) {
    name.clear();
    for (std::size_t j = open + 1; j < sql.size(); ++j) {
        if (sql[j] == ']') {
            // [a]]b] yields a]b: the pair adds one bracket and the scan goes on, while a single ]
            // ends the name.
            if (j + 1 < sql.size() && sql[j + 1] == ']') {
                name += ']';
                ++j;
                continue;
            }
            return j + 1;
        }
        name += sql[j];
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> bracketedName(std::string_view text) {
    if (text.empty() || text.front() != '[') return std::nullopt;
    std::string name;
    // The closing bracket must be the last character, so "[a].[b]" gives nullopt. "[]" gives an
    // empty name, which differs from nullopt.
    if (readBracketed(text, 0, name) != text.size()) return std::nullopt;
    return name;
}

// A quote inside the name is doubled so that it cannot end the identifier early: a"b becomes
// "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The reverse of bracketedName: only ] needs doubling, and reading the result back gives the same
// name.
std::string bracketName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '[';
    for (char c : name) {
        if (c == ']') out += ']';
        out += c;
    }
    out += ']';
    return out;
}

// Doubles each single quote, so it's becomes 'it''s'. The input must be plain text, since text
// already escaped would be doubled again.
std::string quoteText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

namespace {

// Skips a quoted run of translated SQL ('text' or "name", the quote doubled inside) that
// starts at i; the position after it.
std::size_t skipQuoted(const std::string& s, std::size_t i) {
    const char q = s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != q) continue;
        if (j + 1 < s.size() && s[j + 1] == q) { ++j; continue; }
        return j + 1;
    }
    return s.size();
}

// The position after the ")" that closes the "(" at open, or npos.
std::size_t closing(const std::string& s, std::size_t open) {
    int depth = 0;
    for (std::size_t j = open; j < s.size();) {
        const char c = s[j];
        // Parentheses inside quoted text or names must not change the depth.
        if (c == '\'' || c == '"') { j = skipQuoted(s, j); continue; }
        if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) return j + 1;
        ++j;
    }
    return std::string::npos;
}

// The word at i when it is name followed by "(" (blanks between); the "(" position or npos.
std::size_t callAt(const std::string& s, std::size_t i, std::string_view name) {
    if (i + name.size() > s.size() || !wordIs(std::string_view(s).substr(i, name.size()), name)) return std::string::npos;
    // Without this check "val" would also match the start of a longer word such as "value".
    if (i + name.size() < s.size() && isWordChar(static_cast<unsigned char>(s[i + name.size()]))) return std::string::npos;
    const std::size_t p = skipSpace(s, i + name.size());
    return p < s.size() && s[p] == '(' ? p : std::string::npos;
}

// Val(Format(x, p)) with nothing else inside Val becomes one call, so that a number is
// not written as text only to be read back.
std::string foldValOfFormat(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const std::size_t j = skipQuoted(s, i);
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        // A word must not begin in the middle of another, and one after a dot is a member name
        // such as t.Val, not the function.
        const bool wordStart = isWordStart(static_cast<unsigned char>(c)) &&
                               (i == 0 || (!isWordChar(static_cast<unsigned char>(s[i - 1])) && s[i - 1] != '.'));
        if (wordStart) {
            // Each step passes npos on when it fails, so the single bounds test below covers every
            // failure as well as running off the end.
            const std::size_t valOpen = callAt(s, i, "val");
            const std::size_t inner = valOpen == std::string::npos ? valOpen : skipSpace(s, valOpen + 1);
            const std::size_t formatOpen = inner == std::string::npos ? inner : callAt(s, inner, "format");
            const std::size_t formatEnd = formatOpen == std::string::npos ? formatOpen : closing(s, formatOpen);
            const std::size_t valClose = formatEnd == std::string::npos ? formatEnd : skipSpace(s, formatEnd);
            if (valClose < s.size() && s[valClose] == ')') {
                // The inside of Format is folded too, then kept as it was written.
                out += kValFormatFunction;
                // The copied piece includes Format's own parentheses, so Val(Format(x, '0'))
                // becomes the new name followed by (x, '0'). In Val(Format(x) + 1) a + follows
                // instead of ), and nothing is folded here.
                out += foldValOfFormat(s.substr(formatOpen, formatEnd - formatOpen));
                i = valClose + 1;
                continue;
            }
            // Copies only the word itself; its arguments are scanned by later rounds, so calls
            // nested in them can still be folded.
            std::size_t j = i;
            while (j < s.size() && isWordChar(static_cast<unsigned char>(s[j]))) ++j;
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

// Each branch must move i past what it consumed. Quotes, brackets and dates are taken whole, so
// operators and keywords inside them are never rewritten.
std::string translateSql(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        char c = sql[i];
        // Both quote characters delimit text here, although the output keeps double quotes for
        // names. The text is unescaped first, then escaped again by quoteText: "it's" becomes
        // 'it''s'.
        if (c == '\'' || c == '"') {
            std::string text;
            std::size_t j = i + 1;
            for (;;) {
                if (j >= n) syntax("文字列が閉じていません", sql);
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql[j++];
            }
            out += quoteText(text);
            i = j + 1;
        } else if (c == '[') {
            std::string name;
            const std::size_t j = readBracketed(sql, i, name);
            if (j == std::string_view::npos) syntax("名前が閉じていません", sql);
            out += quoteIdentifier(name);
            i = j;
        } else if (c == '#') {
            std::size_t j = sql.find('#', i + 1);
            if (j == std::string_view::npos) syntax("日付が閉じていません", sql);
            out += dateLiteral(sql.substr(i + 1, j - i - 1), sql);
            i = j + 1;
        } else if (c == '&') {
            out += " || ";
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // Two minus signs in a row would start a comment in the output. The space parts them:
            // 5--3 becomes 5- -3.
            out += "- ";
            ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            // Likewise keeps a slash and star from opening a block comment.
            out += "/ ";
            ++i;
        } else if (isWordStart(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < n && isWordChar(static_cast<unsigned char>(sql[j]))) ++j;
            std::string_view w = sql.substr(i, j - i);
            if (wordIs(w, "true")) {
                // True is written as the number -1, not 1. A bracketed [True] never gets here and
                // stays a name.
                out += "-1";
            } else if (wordIs(w, "false")) {
                out += "0";
            } else if (wordIs(w, "distinctrow")) {
                out += "DISTINCT";
            } else if (wordIs(w, "delete")) {
                out += w;
                // DELETE * FROM and DELETE t.* FROM lose the column list.
                std::size_t k = skipSpace(sql, j);
                std::size_t star = std::string_view::npos;
                if (k < n && sql[k] == '*') {
                    star = k + 1;
                } else if (k < n && (sql[k] == '[' || isWordStart(static_cast<unsigned char>(sql[k])))) {
                    std::size_t m = k;
                    if (sql[m] == '[') {
                        // Follows the same ]] rule as readBracketed, but only needs the position
                        // after the name.
                        for (++m; m < n; ++m) {
                            if (sql[m] != ']') continue;
                            if (m + 1 < n && sql[m + 1] == ']') { ++m; continue; }
                            break;
                        }
                        ++m;
                    } else {
                        while (m < n && isWordChar(static_cast<unsigned char>(sql[m]))) ++m;
                    }
                    // An unclosed bracket leaves m beyond n, which this bounds test also stops.
                    if (m + 1 < n && sql[m] == '.' && sql[m + 1] == '*') star = m + 2;
                }
                if (star != std::string_view::npos) {
                    std::size_t f = skipSpace(sql, star);
                    // The list is dropped only when the whole word FROM follows. DELETE t.* FROM t
                    // becomes DELETE FROM t; otherwise j stays after DELETE and the rest is
                    // translated as usual.
                    if (f + 4 <= n && wordIs(sql.substr(f, 4), "from") &&
                        (f + 4 == n || !isWordChar(static_cast<unsigned char>(sql[f + 4])))) {
                        j = star;
                    }
                }
            } else {
                out += w;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // Folding comes last because skipQuoted expects the output's quoting, not the dialect's
    // brackets and hashes.
    return foldValOfFormat(std::move(out));
}

namespace {

// Next code point of UTF-8 text (bytes of broken text pass one by one).
char32_t nextChar(std::string_view s, std::size_t& i) {
    unsigned char c = s[i];
    // The lead byte's top bits give the length: 0xE3 >> 4 is 14, so three bytes. A sequence cut
    // off by the end of the text counts as one byte, so i always advances and never passes the
    // end.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return cp;
}

// Case is ignored for ASCII letters only; other characters must match exactly.
char32_t fold(char32_t c) { return c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c; }

// One pattern element at p; advances p; returns whether it matches c. Malformed
// brackets match a literal '['.
bool matchOne(const std::u32string& pat, std::size_t& p, char32_t c) {
    char32_t pc = pat[p];
    if (pc == '?') { ++p; return true; }
    if (pc == '#') { ++p; return c >= '0' && c <= '9'; }
    if (pc == '[') {
        std::size_t close = pat.find(']', p + 1);
        if (close == std::u32string::npos) { ++p; return c == '['; }
        std::size_t q = p + 1;
        // A ! negates only in first place. "[!]" has an empty list and so matches any one
        // character, while "[]" matches none.
        bool negate = q < close && pat[q] == '!';
        if (negate) ++q;
        bool hit = false;
        while (q < close) {
            char32_t lo = fold(pat[q]);
            // A range needs a character on both sides of the dash, so in "[a-]" the dash stands
            // for itself. A reversed range such as z-a matches nothing.
            if (q + 2 < close && pat[q + 1] == '-') {
                char32_t hi = fold(pat[q + 2]);
                if (fold(c) >= lo && fold(c) <= hi) hit = true;
                q += 3;
            } else {
                if (fold(c) == lo) hit = true;
                ++q;
            }
        }
        p = close + 1;
        return hit != negate;
    }
    ++p;
    return fold(pc) == fold(c);
}

}  // namespace

// The pattern must cover the whole text. Both are decoded first so that ? takes one code point and
// not one byte.
bool dialectLike(std::string_view textUtf8, std::string_view patternUtf8) {
    std::u32string text, pat;
    for (std::size_t i = 0; i < textUtf8.size();) text += nextChar(textUtf8, i);
    for (std::size_t i = 0; i < patternUtf8.size();) pat += nextChar(patternUtf8, i);
    // Greedy match with one back-track point for the last *: linear for each * run.
    std::size_t t = 0, p = 0, starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pat.size() && pat[p] == '*') {
            // The star first takes nothing; starP and starT record where to resume if the rest
            // fails.
            starP = ++p;
            starT = t;
            continue;
        }
        std::size_t p2 = p;
        if (p < pat.size() && matchOne(pat, p2, text[t])) {
            p = p2;
            ++t;
            continue;
        }
        // Without a star there is nothing to retry. Otherwise the last star takes one more
        // character: for "abcbd" and "a*bd", the b at index 1 fails on c, and the retry from index
        // 3 succeeds.
        if (starP == std::u32string::npos) return false;
        p = starP;
        t = ++starT;
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // The text is used up, so only trailing stars may remain. An empty pattern therefore matches
    // only empty text.
    return p == pat.size();
}

}  // namespace dorn::dao
