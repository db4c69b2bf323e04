/*
 * Gives the forms and modules thin helpers over the settings files, the message box and the global
 * tables. Error and help messages end in ShowMessage, while the lookups and the layer numbering
 * walk the tables from 1 to UBound and change nothing. Only NextToken keeps state between calls:
 * its scan lives in one shared TokenSource, so a loop over one text must finish before another
 * text is started.
 */
#include "app/startup/modFunc.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "app/startup/modGlobal.h"
#include "common/ini/ini_file.h"
#include "app/startup/main_services.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modFunc {
namespace {

// The scan in progress: its text as characters and the 1-based position of the next one.
struct TokenSourceState {
    // The entries of chars are views into this string, so it is set before they are cut and must
    // not change during a scan.
    std::string Text;
    std::vector<std::string_view> chars;
    std::int32_t Pos = 1;
} TokenSource;

}  // namespace

void ShowHelp() {
    // The help file has no viewer of its own here: the system's browser shows it.
    const std::filesystem::path help = modGlobal::AppPath() / "help" / "index.html";
    std::error_code ec;
    // The browser is tried only when the file is there; the error code makes an unreadable path
    // count as missing instead of throwing.
    if (!std::filesystem::is_regular_file(help, ec) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string()))))
        ShowMessage("ヘルプを表示できません。\r\nヘルプファイルか、それを表示するブラウザがありません。\r\n" + help.string(),
                   ui::Information, modGlobal::MainTitle);
}

namespace {
constexpr std::size_t kIniValueBytes = 4096;
}

std::string ReadIniValue(const std::string& file, std::string_view section, std::string_view key) {
    return ini::getPrivateProfileString(section, key, "", kIniValueBytes, file);
}

std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& file, std::string_view section) {
    return ini::getPrivateProfileSection(section, kIniValueBytes, file);
}

bool WriteIniValue(const std::string& file, std::string_view section, std::optional<std::string_view> key,
                   std::optional<std::string_view> value) {
    return ini::writePrivateProfileString(section, key, value, file);
}

dao::Value NullToDefault(const dao::Value& value, const std::optional<dao::Value>& defaultValue) {
    if (!value.IsNull()) return value;
    if (defaultValue) return *defaultValue;
    return dao::Value(0);
}

void ShowErrorMessage(const std::string& description, int number) {
    ShowMessage(description + "(" + std::to_string(number) + ")", ui::Critical, "エラーメッセージ");
}

// The error's dynamic type picks the number; an exception of neither program type shows its what()
// text with 0, as in "text(0)".
void ShowErrorMessage(const std::exception& error) {
    if (auto* e = dynamic_cast<const vb::Error*>(&error)) return ShowErrorMessage(e->description(), e->number());
    if (auto* e = dynamic_cast<const dao::Error*>(&error)) return ShowErrorMessage(e->Description(), e->Number());
    ShowErrorMessage(error.what(), 0);
}

// The separator is compared with one character at a time, so a longer one never matches. "a,,b"
// split at "," gives "a", "", "b" and then "" on every further call: an empty token does not by
// itself mean the end.
std::string NextToken(const std::string& source, std::string_view separator) {
    if (!source.empty()) {
        TokenSource.Text = source;
        TokenSource.chars = vb::characters(TokenSource.Text);
        TokenSource.Pos = 1;
    }
    const auto len = static_cast<std::int32_t>(TokenSource.chars.size());
    if (len > 32767) vb::raise(vb::Overflow);
    std::string token;
    while (TokenSource.Pos <= len) {
        std::string_view ch = TokenSource.chars[static_cast<std::size_t>(TokenSource.Pos - 1)];
        ++TokenSource.Pos;
        if (ch == separator) return token;
        token += ch;
    }
    return token;
}

std::int32_t FindLayerIndexByName(std::string_view name) {
    const auto& layers = modGlobal::Layers;
    for (std::int32_t i = 1; i <= layers.UBound(); ++i)
        if (layers[i].Name == name && !layers[i].Code.empty()) return i;
    return 0;
}

std::int32_t FindLinkDefinition(std::string_view code) {
    const auto& links = modGlobal::LinkDefinitions;
    for (std::int32_t i = 1; i <= links.UBound(); ++i)
        if (links[i].Code == code) return i;
    return 0;
}

// A free slot has an empty code, so an empty argument finds the first free slot, if there is one.
std::int32_t FindLayerIndexByCode(std::string_view code) {
    const auto& layers = modGlobal::Layers;
    for (std::int32_t i = 1; i <= layers.UBound(); ++i)
        if (layers[i].Code == code) return i;
    return -1;
}

// With codes ending in 0007 and 0012 for the file type, m goes from 1 to 8 to 13, and offset 0
// gives "0013". Free slots and tails that are not numeric are passed over.
std::string GetNextLayerCode(std::string_view fileType, std::int32_t offset) {
    std::int16_t m = 1;
    const auto& layers = modGlobal::Layers;
    try {
        for (std::int32_t i = 1; i <= layers.UBound(); ++i) {
            const LayerEntry& l = layers[i];
            if (l.FileType != fileType || l.Code.empty()) continue;
            const std::string tail = vb::Right(l.Code, 4);
            if (!vb::IsNumeric(tail)) continue;
            std::int16_t n = vb::CInt(vb::CDbl(tail));
            if (n >= m) m = vb::toInteger(static_cast<long long>(n) + 1);
        }
    } catch (const vb::Error&) {
        // A tail that does not fit ends the scan; the number reached so far stands.
    }
    // This conversion stands outside the try, so an overflow from the offset reaches the caller.
    return vb::Format(static_cast<double>(vb::toInteger(static_cast<long long>(m) + offset)), "0000");
}

std::string DropLastChar(std::string_view text) {
    // The length is unsigned, so n - 1 would wrap around for an empty text.
    std::size_t n = vb::Len(text);
    return n == 0 ? std::string() : vb::Left(text, n - 1);
}

bool IsNullOrNonNumeric(const dao::Value& value) {
    if (value.IsNull() || value.isInteger() || value.isReal()) return true;
    const std::string s = value.toString();
    return s.empty() || vb::IsNumeric(s);
}

}  // namespace dorn::modFunc
