#pragma once
// The classes of a layer as the sub-layer editor holds them, and their three tables:
// T_サブレイヤ (the heading: title and which table the conditions test), T_サブレイヤ設定
// (one row per class) and T_サブレイヤ条件 (one row per condition). Plain data, so that
// everything here runs without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/startup/table.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modSubLayerData {

// The catch-all class of the map and the tree; never stored.
inline constexpr std::int32_t kOtherClass = 9999;

// Colours are Windows values 0x00BBGGRR.
struct SubLayerClass {
    std::int32_t Index = 0;
    std::string Name;
    std::int32_t Color = 0;
    std::int16_t Style = 0;
    std::int16_t PgnStyle = 0;
    bool PgnMode = false;
    std::int32_t PgnColor = 0;
    bool FillMode = false;
    std::string BMPPath;
    std::string BMPAPath;
    bool BMPUseScale = false;
    double BMPMinScale = 0;
    double BMPMaxScale = 0;
    std::int16_t BMPPos = 0;
    std::int16_t Weight = 0;

    bool operator==(const SubLayerClass&) const = default;
};

struct SubLayerCondition {
    std::int32_t Index = 0;  // the class
    std::int32_t No = 0;     // from 1 within the class
    std::string Data;
    std::int16_t Condition = 0;  // 0 ＝, 1 ＜, 2 ＞, 3 ≦, 4 ≧
    std::int16_t Field = 0;

    bool operator==(const SubLayerCondition&) const = default;
};

using ClassTable = Table<SubLayerClass>;
using ConditionTable = Table<SubLayerCondition>;

struct SubLayerHeading {
    std::string Title;
    std::int16_t Type = 0;  // 0 the attribute table, 1 the linked table
};

std::int32_t RGB(int r, int g, int b);
int RedOf(std::int32_t color);
int GreenOf(std::int32_t color);
int BlueOf(std::int32_t color);

// Replaces both lists by the layer's rows: conditions by (Index, No), classes by Index.
// A Null key, flag or anchor raises dao::Error (94); the lists then hold what was read.
// A table without the Weight column leaves every width 0.
void LoadSubLayerData(dao::Database& db, const std::string& code, ClassTable& classes, ConditionTable& conditions);

// The editor keeps a class's Index equal to its position, which is also the sub-layer
// number of the map. Rows stored with gaps (3, 7, 9) are renumbered 1, 2, 3 with their
// conditions; conditions of no class stay classless, numbered after the classes.
// True when something changed.
bool NumberByPosition(ClassTable& classes, ConditionTable& conditions);

// The heading row of the layer, when it has one.
std::optional<SubLayerHeading> ReadHeading(dao::Database& db, const std::string& code);

// Whether any layer is classified (T_サブレイヤ holds a row).
bool HasSubLayerHeadings(dao::Database& db);

// Index, Name, Style, Color (from ColorR, ColorG, ColorB) and BMPPath of every class row of
// every layer, read in one pass: by ClassStyleKey of the layer code, each list in Index
// order. Null values read as 0 and "".
std::unordered_map<std::string, std::vector<SubLayerClass>> LoadClassStyles(dao::Database& db);
// Layer codes compare without case, as the tables' Code columns do.
std::string ClassStyleKey(std::string code);

// Writes the heading row (added when missing) and replaces the layer's class and
// condition rows by the lists, in list order; the width only where the table has the
// column. All of it or nothing: on an error the layer's rows are as before and the
// error is raised again.
void SaveSubLayerData(dao::Database& db, const std::string& code, const SubLayerHeading& heading,
                      const ClassTable& classes, const ConditionTable& conditions);

}  // namespace dorn::modSubLayerData
