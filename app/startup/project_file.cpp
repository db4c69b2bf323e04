// The project file (*.kvp): a settings file copied from the template dorn.ini, read into
// the project state and written back key by key.
#include "app/startup/project_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QWidget>

#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_view.h"
#include "app/startup/main_services.h"
#include "common/ini/ini_file.h"
#include "common/ui/messagebox.h"
#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn {
namespace {

// The sections of the program's own settings, which no layer's link section may take away.
constexpr std::string_view kFixedSections[] = {"Project", "MainWindow", "NewDocument", "RasterSetting", "Sheet"};

bool isFixedSection(std::string_view name) {
    for (auto fixed : kFixedSections)
        if (vb::LCase(fixed) == vb::LCase(name)) return true;
    return false;
}

double numericOr(const std::string& text, double fallback) {
    auto v = vb::parseNumber(text);
    return v ? *v : fallback;
}

// "0" false, any other number true, an empty or unreadable value false.
bool flagOf(const std::string& text) {
    if (vb::LCase(vb::Trim(text)) == "true") return true;
    return numericOr(text, 0) != 0;
}

// A text that reads as a number too large for any (Val raises Overflow for it).
bool overflowsAsNumber(const std::string& text) {
    try {
        vb::Val(text);
        return false;
    } catch (const vb::Error&) {
        return true;
    }
}

// The value as the message shows it: a long one is cut.
std::string shownValue(const std::string& text) {
    const auto chars = vb::characters(text);
    if (chars.size() <= 40) return text;
    std::string cut;
    for (std::size_t i = 0; i < 40; ++i) cut += chars[i];
    return cut + "…";
}

// The keys of one project file as an open reads them. A number that does not fit its key
// is handled by what the key stands for: one of the view or the display is read as its
// default and noted for the message of the open; one the data depend on stops the open
// with an error naming the key and the file.
class KeyReader {
public:
    explicit KeyReader(const std::string& file) : file_(file) {}

    std::string text(std::string_view section, std::string_view key) const {
        return modFunc::ReadIniValue(file_, section, key);
    }

    // A number read from the whole text (Whole) or from its leading part as Val reads it
    // (Leading), put into the key's type by convert, which raises Overflow beyond it.
    enum Reading { Whole, Leading };
    template <class Convert>
    auto viewNumber(std::string_view section, std::string_view key, Reading reading, double fallback,
                    Convert convert) -> decltype(convert(0.0)) {
        const std::string t = text(section, key);
        try {
            return convert(number(t, reading, fallback));
        } catch (const vb::Error& e) {
            if (e.number() != vb::Overflow) throw;
            note(section, key, t, "既定の " + vb::CStr(fallback) + " を使います");
            return convert(fallback);
        }
    }
    // Beyond the key's type, or outside the range (least, most) when one is given, the open
    // is refused.
    template <class Convert>
    auto dataNumber(std::string_view section, std::string_view key, Reading reading, Convert convert,
                    std::optional<std::pair<double, double>> range = std::nullopt) -> decltype(convert(0.0)) {
        const std::string t = text(section, key);
        if (reading == Whole && !vb::parseNumber(t) && !overflowsAsNumber(t))
            throw vb::Error(vb::TypeMismatch, "プロジェクトファイルの [" + std::string(section) + "] " +
                                                  std::string(key) + " が数値ではありません。(" + file_ + ")");
        auto refuse = [&](const char* why) {
            return vb::Error(vb::Overflow, "プロジェクトファイルの [" + std::string(section) + "] " + std::string(key) +
                                               " の値 " + shownValue(t) + " は" + why +
                                               "ため、プロジェクトを開けません。(" + file_ + ")");
        };
        decltype(convert(0.0)) value{};
        try {
            value = convert(number(t, reading, 0));
        } catch (const vb::Error& e) {
            if (e.number() != vb::Overflow) throw;
            throw refuse("大きすぎる");
        }
        if (range && value < range->first) throw refuse("小さすぎる");
        if (range && value > range->second) throw refuse("大きすぎる");
        return value;
    }
    // The centre keys: a pair of numbers, or none.
    std::optional<std::pair<double, double>> centre() {
        const std::string cx = text("Project", "CenterX"), cy = text("Project", "CenterY");
        for (const auto& [key, t] : {std::pair{"CenterX", &cx}, std::pair{"CenterY", &cy}})
            if (!vb::IsNumeric(*t) && overflowsAsNumber(*t)) note("Project", key, *t, "中心は移しません");
        if (vb::IsNumeric(cx) && vb::IsNumeric(cy)) return std::pair{vb::CDbl(cx), vb::CDbl(cy)};
        return std::nullopt;
    }
    void note(std::string_view section, std::string_view key, const std::string& value, const std::string& instead) {
        notes_ += "\n[" + std::string(section) + "] " + std::string(key) + " の値 " + shownValue(value) +
                  " は大きすぎるため、" + instead + "。";
    }
    void noteName(const std::string& problem, const std::string& usable) {
        notes_ += "\n[Project] Name: " + problem + "「" + usable + "」として開きます。";
    }
    // One box for everything read otherwise than stored.
    void tell() const {
        if (notes_.empty()) return;
        ShowMessage("プロジェクトファイルの値の一部を読み替えて開きます。(" + file_ + ")" + notes_, ui::Exclamation,
                    modGlobal::MainTitle);
    }

private:
    // Raises Overflow for a text too large for a number.
    static double number(const std::string& t, Reading reading, double fallback) {
        if (reading == Leading) return vb::Val(t);
        if (auto v = vb::parseNumber(t)) return *v;
        if (overflowsAsNumber(t)) vb::raise(vb::Overflow);
        return fallback;
    }
    std::string file_;
    std::string notes_;
};

std::string wholeNumber(double x) { return std::to_string(vb::CLng(x)); }

bool isControl(std::string_view ch) {
    return ch.size() == 1 && (static_cast<unsigned char>(ch[0]) < 0x20 || ch[0] == 0x7F);
}

// What the project file cannot hold: no CP932 form, or the replacement of bytes that had none.
bool unwritable(std::string_view ch) { return ch == "\uFFFD" || !text::utf8ToCp932(ch); }

// One settings file held in memory while a save writes its keys.
class ProjectFileWriter {
public:
    explicit ProjectFileWriter(const std::string& file) : path_(file), ini_(ini::IniFile::load(file)) {}

    // An unchanged text keeps the bytes the file holds (duplicate codes, enclosing quotes).
    void put(std::string_view section, std::string_view key, std::string_view value) {
        const std::string sec = encode(section), k = encode(key);
        if (auto raw = ini_.get(sec, k)) {
            std::string_view v = *raw;
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            if (text::cp932ToUtf8(v) == std::optional<std::string>(std::string(value))) return;
        }
        ini_.set(sec, k, encode(value));
    }
    std::string get(std::string_view section, std::string_view key) const {
        auto raw = ini_.get(encode(section), encode(key));
        return raw ? text::cp932ToUtf8Lossy(*raw) : std::string();
    }
    void removeSection(std::string_view section) { ini_.removeSection(encode(section)); }
    // The keys of a section in one step (a link may hold hundreds of thousands); keys put into a
    // section that is there keep the bytes put keeps.
    void putSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keys) {
        const std::string sec = encode(section);
        if (!ini_.hasSection(sec)) {
            std::vector<std::pair<std::string, std::string>> raw;
            raw.reserve(keys.size());
            for (const auto& [key, value] : keys) raw.emplace_back(encode(key), encode(value));
            ini_.addSection(sec, raw);
            return;
        }
        for (const auto& [key, value] : keys) put(section, key, value);
    }
    void save() {
        if (!ini_.save(path_))
            throw vb::Error(vb::PermissionDenied, "プロジェクトファイルに書き込めません。(" + path_ + ")");
    }

private:
    static std::string encode(std::string_view utf8) {
        auto bytes = text::utf8ToCp932(utf8);
        if (!bytes)
            throw vb::Error(vb::InvalidCall,
                            "「" + std::string(utf8) + "」はプロジェクトファイルに書けない文字を含みます。");
        return *bytes;
    }
    std::string path_;
    ini::IniFile ini_;
};

}  // namespace

std::string modFunc::ProjectNameProblem(std::string_view name) {
    std::size_t count = 0;
    for (std::string_view ch : vb::characters(name)) {
        ++count;
        if (isControl(ch)) return "プロジェクト名に制御文字は使えません。";
        if (ch == "\uFFFD") return "プロジェクト名に文字として読めないバイトがあります。";
        if (unwritable(ch))
            return "「" + std::string(ch) + "」はプロジェクトファイルに書けない文字のため、プロジェクト名に使えません。";
    }
    if (count > kMaxProjectNameChars)
        return "プロジェクト名は" + std::to_string(kMaxProjectNameChars) + "文字までです。";
    return {};
}

std::string modFunc::WritableProjectName(std::string_view name) {
    std::string out;
    std::size_t count = 0;
    for (std::string_view ch : vb::characters(name)) {
        if (count == kMaxProjectNameChars) break;
        if (isControl(ch)) continue;
        out += unwritable(ch) ? std::string_view("_") : ch;
        ++count;
    }
    return out;
}

bool modFunc::IsProjectFileName(std::string_view path) {
    return modFile::GetExtension(modFile::GetFileName(path)) == "kvp";
}

std::string modFunc::ProjectSibling(std::string_view projectFile, std::string_view ext) {
    const std::size_t keep = projectFile.size() >= 4 ? projectFile.size() - 4 : 0;
    return std::string(projectFile.substr(0, keep)).append(ext);
}

namespace {

// Whether the file lies in the folder of the project file or in a folder under it.
bool inProjectFolder(const std::string& file, const std::string& projectFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both as the system reaches them: ".." and links resolved, so that no spelling of a
    // path elsewhere passes for one inside.
    auto real = [&](const fs::path& folder) {
        return fs::weakly_canonical(fs::absolute(folder.empty() ? fs::path(".") : folder, ec), ec);
    };
    const fs::path folder = real(fs::path(projectFile).parent_path());
    const fs::path at = real(fs::path(file).parent_path());
    auto f = folder.begin();
    for (auto a = at.begin(); f != folder.end() && a != at.end(); ++f, ++a) {
        if (f->empty()) break;  // a trailing separator
        if (*f != *a) return false;
    }
    return f == folder.end() || f->empty();
}

}  // namespace

modFunc::ProjectPath modFunc::ResolveProjectPath(const std::string& value, const std::string& projectFile) {
    namespace fs = std::filesystem;
    ProjectPath r;
    r.stored = r.file = ProjectKeyFile(value, projectFile);
    if (r.stored.empty() || inProjectFolder(r.stored, projectFile)) return r;
    r.where = ProjectPath::Outside;
    std::error_code ec;
    const fs::path folder = fs::path(projectFile).parent_path();
    const auto own = text::resolveNoCase(folder / fs::path(r.stored).filename());
    if (!own || !fs::is_regular_file(*own, ec)) return r;
    r.where = ProjectPath::Beside;
    r.file = own->string();
    return r;
}

std::string modFunc::ProjectDatabaseFile(const std::string& dbPath, const std::string& projectFile) {
    return ResolveProjectPath(dbPath, projectFile).file;
}

std::string modFunc::KeyFromProjectFolder(const std::string& value) {
    const std::string p = modFile::NativePath(value);
    const char d = p.empty() ? '\0' : p[0];
    const bool drive = p.size() >= 2 && p[1] == ':' && ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'));
    if (p.empty() || p[0] == '.' || p[0] == '/' || drive) return value;
    return (modFile::WrittenHere(value) ? "./" : ".\\") + value;
}

std::string modFunc::ProjectKeyFile(const std::string& value, const std::string& projectFile) {
    return modFile::CanonicalizePath(KeyFromProjectFolder(value), projectFile);
}

void modFunc::ApplyView(mapcontrol::IKelvra4& map, const ProjectView& view) {
    map.put_ScaleBarMode(view.scaleBarMode);
    map.put_Zoom(vb::CLng(view.zoom));
}

ProjectView modFunc::CurrentView(mapcontrol::IKelvra4& map) {
    ProjectView view;
    view.scaleBarMode = map.get_ScaleBarMode();
    view.zoom = map.get_Zoom();
    view.scaleFlag = modGlobal::ScaleFlag;
    view.xyCurFlag = modGlobal::XYCurFlag;
    if (const QWidget* w = map.widget()) {
        // Half the control's size, in pixels rounded half to even, as the keys take the centre.
        const auto px = static_cast<std::int32_t>(vb::roundHalfEven(w->width() / 2.0));
        const auto py = static_cast<std::int32_t>(vb::roundHalfEven(w->height() / 2.0));
        view.centre.emplace(map.KvrGetScreenPosX(px), map.KvrGetScreenPosY(py));
    }
    return view;
}

std::optional<ProjectView> modFunc::LoadProjectFile(const std::string& file) {
    using namespace modGlobal;
    if (file.empty()) return std::nullopt;
    KeyReader keys(file);
    auto read = [&](std::string_view section, std::string_view key) { return keys.text(section, key); };
    using R = KeyReader;
    auto integer = [](double x) { return vb::CInt(x); };
    auto longInt = [](double x) { return vb::CLng(x); };
    auto asIs = [](double x) { return x; };

    // Without these the project's coordinates and groups mean nothing: refused before
    // anything changes.
    const std::int16_t datum = keys.dataNumber("Project", "Datum", R::Whole, integer);
    const std::int16_t coordType = keys.dataNumber("Project", "CoodType", R::Whole, integer);
    const std::int32_t maxGroupNo =
        keys.dataNumber("Project", "MaxGroupNo", R::Leading, longInt, std::pair{0.0, double(kMaxGroupNo)});

    ProjName = read("Project", "Name");
    // A name no save could write: opened under one that can be.
    if (const std::string problem = ProjectNameProblem(ProjName); !problem.empty()) {
        const std::string usable = WritableProjectName(ProjName);
        keys.noteName(problem, usable);
        ProjName = usable;
    }
    MainTitle = read("MainWindow", "Title");
    ProjectView view;
    view.caption = ProjName + (ProjName.empty() ? "" : " - ") + MainTitle;
    view.scaleBarMode = keys.viewNumber("MainWindow", "ScaleBar", R::Whole, 0, integer);
    view.scaleFlag = flagOf(read("MainWindow", "Scale"));
    view.xyCurFlag = flagOf(read("MainWindow", "XYCur"));
    // The zoom goes to the map as a Long.
    view.zoom = keys.viewNumber("Project", "Zoom", R::Whole, 10000, [](double x) { return double(vb::CLng(x)); });
    view.centre = keys.centre();

    const std::string icon = read("MainWindow", "Icon");
    if (!icon.empty()) {
        const std::string resolved = modFile::CanonicalizePath(icon, file);
        std::error_code ec;
        if (auto found = resolved.empty() ? std::nullopt : text::resolveNoCase(resolved);
            found && std::filesystem::is_regular_file(*found, ec))
            view.icon = found->string();
    }

    ProjDatum = datum;
    ProjCoordType = coordType;
    ScaleFlag = view.scaleFlag;
    XYCurFlag = view.xyCurFlag;
    DataClickExe = read("Project", "DataClickEXE");
    DbPath = read("Project", "DBPath");
    NewDocumentTitle = read("NewDocument", "Title");
    MapFilePath = read("Project", "KVFile");
    IconPath = icon;
    ProjMaxGroupNo = maxGroupNo;
    ProjMinScale = keys.viewNumber("Project", "MinScale", R::Leading, 0, longInt);
    ProjMaxScale = keys.viewNumber("Project", "MaxScale", R::Leading, 0, longInt);
    RasterDrawMode = keys.viewNumber("RasterSetting", "DrawMode", R::Leading, 0, asIs) != 0;
    SheetTitle = read("Sheet", "Title");
    SheetOpenType = keys.viewNumber("Sheet", "OpenType", R::Whole, 0, integer);

    LinkDefinitions.reset();
    RasterSettings.reset();
    for (std::int32_t n = 1;; ++n) {
        const std::string num = std::to_string(n);
        const std::string name = read("RasterSetting", "Name" + num);
        if (name.empty()) break;
        RasterSettingEntry e;
        e.Name = name;
        e.Show = keys.viewNumber("RasterSetting", "Show" + num, R::Leading, 0, asIs) != 0 ? -1 : 0;
        e.MinScale = keys.viewNumber("RasterSetting", "MinScale" + num, R::Leading, 0, longInt);
        e.MaxScale = keys.viewNumber("RasterSetting", "MaxScale" + num, R::Leading, 0,
                                     [](double x) { return vb::Currency::fromDouble(x); });
        RasterSettings.append(std::move(e));
    }
    keys.tell();
    return view;
}

void modFile::SaveProjectFile(const std::string& file, const ProjectView& view) {
    using namespace modGlobal;
    ProjectFileWriter out(file);
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };

    const auto [x, y] = view.centre.value_or(std::pair{std::nan(""), std::nan("")});
    if (std::isfinite(x) && std::isfinite(y)) {
        out.put("Project", "CenterX", vb::CStr(x));
        out.put("Project", "CenterY", vb::CStr(y));
    }
    out.put("Project", "Zoom", wholeNumber(view.zoom));
    out.put("Project", "Name", ProjName);
    out.put("Project", "DBPath", DbPath);
    out.put("Project", "KVFile", MapFilePath);
    out.put("Project", "CoodType", std::to_string(ProjCoordType));
    out.put("Project", "Datum", std::to_string(ProjDatum));
    out.put("Project", "DataClickEXE", DataClickExe);
    out.put("NewDocument", "Title", NewDocumentTitle);
    out.put("MainWindow", "Icon", IconPath);
    out.put("Project", "MaxGroupNo", std::to_string(ProjMaxGroupNo));
    out.put("RasterSetting", "DrawMode", flag(RasterDrawMode));
    out.put("Sheet", "Title", SheetTitle);
    out.put("Sheet", "OpenType", std::to_string(SheetOpenType));
    out.put("MainWindow", "Title", MainTitle);
    out.put("MainWindow", "ScaleBar", std::to_string(view.scaleBarMode));
    out.put("MainWindow", "Scale", flag(view.scaleFlag));
    out.put("MainWindow", "XYCur", flag(view.xyCurFlag));

    // Old link sections go; a layer whose code names one of the program's sections
    // must not take that section with it.
    for (const LayerEntry& l : Layers)
        if (!l.Code.empty() && !isFixedSection(l.Code)) out.removeSection(l.Code);
    for (const LinkDefinition& d : LinkDefinitions) {
        if (d.Code.empty() || isFixedSection(d.Code)) continue;
        std::string categories;
        for (const std::string& c : d.CategoryName) categories += (categories.empty() ? "\"" : ",\"") + c + "\"";
        std::vector<std::pair<std::string, std::string>> keys{
            {"Name", d.Name}, {"File", d.File}, {"Table", d.Table}, {"IsEdit", d.IsEdit}, {"CategoryName", categories}};
        keys.reserve(keys.size() + 2 * std::size_t(std::max(0, d.AtrKey.UBound())));
        for (std::int32_t k = 1; k <= d.AtrKey.UBound(); ++k) {
            const std::string num = std::to_string(k);
            keys.emplace_back("AtrKey" + num, d.AtrKey[k]);
            keys.emplace_back("LnkKey" + num, k <= d.LnkKey.UBound() ? d.LnkKey[k] : std::string());
        }
        out.putSection(d.Code, keys);
    }

    // Every entry is written; past the list, stored entries are emptied so that the run
    // a reader follows ends where the list ends.
    const std::int32_t count = RasterSettings.UBound();
    for (std::int32_t n = 1;; ++n) {
        const std::string num = std::to_string(n);
        if (n <= count) {
            const RasterSettingEntry& e = RasterSettings[n];
            out.put("RasterSetting", "Show" + num, flag(e.Show != 0));
            out.put("RasterSetting", "Name" + num, e.Name);
            out.put("RasterSetting", "MinScale" + num, std::to_string(e.MinScale));
            out.put("RasterSetting", "MaxScale" + num, e.MaxScale.str());
            continue;
        }
        const bool stored = !out.get("RasterSetting", "Name" + num).empty();
        if (stored) {
            for (const char* key : {"Show", "Name", "MinScale", "MaxScale"}) out.put("RasterSetting", key + num, "");
        } else if (n > 100) {
            break;
        }
    }
    out.save();
}

}  // namespace dorn
