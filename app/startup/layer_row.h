#pragma once
// Reading and writing the layer columns of one record: the conversions a layer table row
// goes through (whole numbers rounded half to even, a value that does not fit is an
// error, colours in three components, yes/no columns), shared by the layer table and the
// layer templates. Internal to the start-up modules.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The three components of a colour value, as the table stores them.
struct Rgb {
    std::int32_t r, g, b;
};
Rgb split(std::int32_t color);

}  // namespace dorn::layer_row
