// The project file (*.kvp): a settings file copied from the template dorn.ini, read into
// the project state and written back key by key.
#include "app/startup/project_file.h"

#include <cmath>
#include <filesystem>

#include <QWidget>

#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_view.h"
#include "common/ini/ini_file.h"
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

// A whole-number key that the project cannot do without.
std::int16_t requiredInteger(const std::string& file, std::string_view section, std::string_view key) {
    const std::string text = modFunc::ReadIniValue(file, section, key);
    auto v = vb::parseNumber(text);
    if (!v)
        throw vb::Error(vb::TypeMismatch, "プロジェクトファイルの [" + std::string(section) + "] " +
                                              std::string(key) + " が数値ではありません。(" + file + ")");
    return vb::CInt(*v);
}

// "0" false, any other number true, an empty or unreadable value false.
bool flagOf(const std::string& text) {
    if (vb::LCase(vb::Trim(text)) == "true") return true;
    return numericOr(text, 0) != 0;
}

std::string wholeNumber(double x) { return std::to_string(vb::CLng(x)); }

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
    auto read = [&](std::string_view section, std::string_view key) { return ReadIniValue(file, section, key); };

    // Without these the project's coordinates mean nothing: refused before anything changes.
    const std::int16_t datum = requiredInteger(file, "Project", "Datum");
    const std::int16_t coordType = requiredInteger(file, "Project", "CoodType");

    ProjName = read("Project", "Name");
    MainTitle = read("MainWindow", "Title");
    ProjectView view;
    view.caption = ProjName + (ProjName.empty() ? "" : " - ") + MainTitle;
    view.scaleBarMode = vb::CInt(numericOr(read("MainWindow", "ScaleBar"), 0));
    view.scaleFlag = flagOf(read("MainWindow", "Scale"));
    view.xyCurFlag = flagOf(read("MainWindow", "XYCur"));
    view.zoom = numericOr(read("Project", "Zoom"), 10000);
    const std::string cx = read("Project", "CenterX"), cy = read("Project", "CenterY");
    if (vb::IsNumeric(cx) && vb::IsNumeric(cy)) view.centre.emplace(vb::CDbl(cx), vb::CDbl(cy));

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
    ProjMaxGroupNo = vb::CLng(vb::Val(read("Project", "MaxGroupNo")));
    RasterDrawMode = vb::Val(read("RasterSetting", "DrawMode")) != 0;
    SheetTitle = read("Sheet", "Title");
    SheetOpenType = vb::CInt(numericOr(read("Sheet", "OpenType"), 0));

    LinkDefinitions.reset();
    RasterSettings.reset();
    for (std::int32_t n = 1;; ++n) {
        const std::string num = std::to_string(n);
        const std::string name = read("RasterSetting", "Name" + num);
        if (name.empty()) break;
        RasterSettingEntry e;
        e.Name = name;
        e.Show = vb::Val(read("RasterSetting", "Show" + num)) != 0 ? -1 : 0;
        e.MinScale = vb::CLng(vb::Val(read("RasterSetting", "MinScale" + num)));
        e.MaxScale = vb::Currency::fromDouble(vb::Val(read("RasterSetting", "MaxScale" + num)));
        RasterSettings.append(std::move(e));
    }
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
        out.put(d.Code, "Name", d.Name);
        out.put(d.Code, "File", d.File);
        out.put(d.Code, "Table", d.Table);
        out.put(d.Code, "IsEdit", d.IsEdit);
        std::string categories;
        for (const std::string& c : d.CategoryName) categories += (categories.empty() ? "\"" : ",\"") + c + "\"";
        out.put(d.Code, "CategoryName", categories);
        for (std::int32_t k = 1; k <= d.AtrKey.UBound(); ++k) {
            const std::string num = std::to_string(k);
            out.put(d.Code, "AtrKey" + num, d.AtrKey[k]);
            out.put(d.Code, "LnkKey" + num, k <= d.LnkKey.UBound() ? d.LnkKey[k] : std::string());
        }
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
