/*
 * Reduces the many spellings of a code page to one converter name by trying patterns in turn on an
 * upper-case copy without blanks. The order of the tests affects the result, since some spellings
 * would also fit a later pattern. A text that no test recognises comes back in its own spelling,
 * so a returned name is no proof that a converter knows it.
 */
#include "app/import/outside/code_page_names.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace dorn::import::outside {

namespace {

// Drops blanks inside the text as well, so "ANSI 1252" becomes "ANSI1252" and needs no pattern of
// its own.
std::string upper(std::string_view s) {
    std::string out;
    for (unsigned char c : s)
        if (!std::isspace(c)) out += static_cast<char>(std::toupper(c));
    return out;
}

// An empty text is no number, so a bare "CP" is not taken for a code page.
bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string windowsCodePage(std::string_view number) {
    if (number == "65001") return "UTF-8";
    if (number == "10000") return "MACINTOSH";
    if (number == "10029") return "MAC-CENTRALEUROPE";
    return "CP" + std::string(number);
}

// The Windows code page of a dBASE language driver id, 0 where the id names none.
int languageDriverCodePage(int id) {
    static constexpr std::pair<int, int> table[] = {
        {1, 437},    {2, 850},    {3, 1252},   {4, 10000},  {8, 865},    {9, 437},    {10, 850},   {11, 437},
        {13, 437},   {14, 850},   {15, 437},   {16, 850},   {17, 437},   {18, 850},   {19, 932},   {20, 850},
        {21, 437},   {22, 850},   {23, 865},   {24, 437},   {25, 437},   {26, 850},   {27, 437},   {28, 863},
        {29, 850},   {31, 852},   {34, 852},   {35, 852},   {36, 860},   {37, 850},   {38, 866},   {55, 850},
        {64, 852},   {77, 936},   {78, 949},   {79, 950},   {80, 874},   {88, 1252},  {89, 1252},  {100, 852},
        {101, 866},  {102, 865},  {103, 861},  {104, 895},  {105, 620},  {106, 737},  {107, 857},  {108, 863},
        {120, 950},  {121, 949},  {122, 936},  {123, 932},  {124, 874},  {134, 737},  {135, 852},  {136, 857},
        {150, 10007}, {151, 10029}, {200, 1250}, {201, 1251}, {202, 1254}, {203, 1253}, {204, 1257},
    };
    for (const auto& [driver, codePage] : table)
        if (driver == id) return codePage;
    return 0;
}

}  // namespace

std::string CodePageNamed(std::string_view named) {
    const std::string cp = upper(named);
    if (cp.rfind("LDID/", 0) == 0) {
        const std::string id = cp.substr(5);
        // 87 is the driver of ANSI text without a Windows code page.
        if (id == "87") return "ISO-8859-1";
        // The length limit keeps std::stoi within range. "LDID/19" finds 932 and gives "CP932"; an
        // id missing from the table returns the text as it came.
        const int codePage = digits(id) && id.size() < 5 ? languageDriverCodePage(std::stoi(id)) : 0;
        return codePage ? windowsCodePage(std::to_string(codePage)) : std::string(named);
    }
    // ANSI 1252, ANSI_1251, CP1251, CP-1250, WINDOWS-1252, WIN1250, DOS850
    for (std::string_view prefix : {"ANSI", "CP", "WINDOWS", "WIN", "DOS"}) {
        if (cp.rfind(prefix, 0) != 0) continue;
        std::string_view rest = std::string_view(cp).substr(prefix.size());
        if (!rest.empty() && (rest.front() == '-' || rest.front() == '_')) rest.remove_prefix(1);
        // A rest that is no number only moves on to the next prefix. "WINDOWS-31J" passes the
        // whole loop this way and is caught by the fixed names below.
        if (digits(rest)) return windowsCodePage(rest);
    }
    // 8859-2, 88592, ISO8859-2, ISO-8859-2, ISO_8859_2
    if (const std::size_t at = cp.find("8859"); at == 0 || (at != std::string::npos && cp.rfind("ISO", 0) == 0)) {
        // Skips the four digits "8859": "ISO8859-2" leaves "-2", then "2". This has to come before
        // the test for bare numbers, which would turn "88592" into "CP88592".
        std::string_view part = std::string_view(cp).substr(at + 4);
        if (!part.empty() && (part.front() == '-' || part.front() == '_')) part.remove_prefix(1);
        if (digits(part)) return "ISO-8859-" + std::string(part);
    }
    if (digits(cp)) return windowsCodePage(cp);
    if (cp == "UTF8" || cp == "UTF-8") return "UTF-8";
    if (cp == "SJIS" || cp == "SHIFT_JIS" || cp == "SHIFT-JIS" || cp == "MS932" || cp == "WINDOWS-31J") return "CP932";
    // Other names are asked of the converters as they are written.
    std::string_view v = named;
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return std::string(v);
}

}  // namespace dorn::import::outside
