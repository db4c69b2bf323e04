#include "readers/gmap/mid_file.h"

#include "common/text/cp932.h"

namespace dorn::readers::gmap {

void splitMidRow(std::string_view row, std::string_view delimiter, std::vector<std::string>& values, bool cp932) {
    values.clear();
    if (row.empty()) return;
    std::string field;
    bool quoted = false;
    std::size_t i = 0;
    while (i < row.size()) {
        const char c = row[i];
        if (cp932 && text::isCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < row.size()) {
            field += c;
            field += row[i + 1];
            i += 2;
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < row.size() && row[i + 1] == '"') {
                field += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        if (!quoted && !delimiter.empty() && row.substr(i).starts_with(delimiter)) {
            values.push_back(std::move(field));
            field.clear();
            i += delimiter.size();
            continue;
        }
        field += c;
        ++i;
    }
    values.push_back(std::move(field));
}

}  // namespace dorn::readers::gmap
