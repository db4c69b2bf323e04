#pragma once
// Reading and writing the layer columns of one record: the conversions a layer table row
// goes through (whole numbers rounded half to even, a value that does not fit is an
// error, colours in three components, yes/no columns), shared by the layer table and the
// layer templates. Internal to the start-up modules.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/vb/numbers.h"

namespace dorn::layer_row {

// The columns of one recordset by name, looked up once: the loads read some 45 columns of
// thousands of rows.
class Reader {
public:
    explicit Reader(const dao::Recordset& rs);

    bool has(std::string_view column) const;
    // nullGives empty: a Null raises "invalid use of Null" (94). A missing column raises
    // the recordset's item-not-found error.
    std::string text(std::string_view column, std::optional<std::string> nullGives) const;
    std::int16_t integer(std::string_view column, std::optional<std::int16_t> nullGives) const;
    std::int32_t longInt(std::string_view column, std::optional<std::int32_t> nullGives) const;
    bool flag(std::string_view column, std::optional<bool> nullGives) const;
    double real(std::string_view column, std::optional<double> nullGives) const;
    vb::Currency currency(std::string_view column, std::optional<vb::Currency> nullGives) const;
    // R + 256 G + 65536 B of three component columns; a component above 255 counts as 255,
    // a negative one is an invalid argument (5). nullGivesZero: a Null component counts
    // as 0, otherwise it is an error.
    std::int32_t color(std::string_view r, std::string_view g, std::string_view b, bool nullGivesZero) const;

private:
    const dao::Value& value(std::string_view column) const;
    const dao::Recordset& rs_;
    std::unordered_map<std::string, int> index_;  // lower-case name -> field index
    mutable dao::Value current_;
};

// Where the layer table and the template tables differ: what a Null gives in the
// columns that one of them requires (empty: required), and which columns hold the label
// colour. The Null rules of the other columns are the same in both.
struct LayerColumns {
    bool colorNullGivesZero = false;
    std::optional<std::int16_t> fontSize, fontPos;
    std::int32_t fontStyle = 0;
    std::optional<std::int32_t> index, minScale;
    std::optional<vb::Currency> maxScale;
    const char* fontColor[3] = {"FontColorR", "FontColorG", "FontColorB"};
};

// The columns every layer row has, into l in the order of the template tables, so that
// a failing column leaves the fields read before it. HasAttrTable is the caller's.
void readColumns(const Reader& row, LayerEntry& l, const LayerColumns& rules);
// The columns older tables lack, each read with every error ignored: without a readable
// BMPUseScale the bitmaps get the range bmpMin..bmpMax; a column that cannot be read
// leaves its field; a Null ZMax or ZMin gives 1.
void readOptionalColumns(const Reader& row, LayerEntry& l, double bmpMin, double bmpMax);

// The three components of a colour value, as the table stores them.
struct Rgb {
    std::int32_t r, g, b;
};
Rgb split(std::int32_t color);

}  // namespace dorn::layer_row
