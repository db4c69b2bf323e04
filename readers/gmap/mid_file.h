#pragma once
// MID: the attribute rows that go with the objects of a MIF file, one line per object.

#include <string>
#include <string_view>
#include <vector>

#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

class MidFile {
public:
    explicit MidFile(std::string_view content) : lines_(content) {}
    // The next row; the empty string once the file is used up.
    std::string_view nextRow() {
        std::string_view row;
        return lines_.next(row) ? row : std::string_view();
    }

private:
    TextLines lines_;
};

// The values of a row. Fields are separated by the delimiter; a field in double quotes
// keeps the delimiters inside it, and a doubled quote inside it stands for one quote.
// The bytes are CP932, whose second bytes may equal a delimiter such as "|" or "\":
// they never split a field.
void splitMidRow(std::string_view row, std::string_view delimiter, std::vector<std::string>& values);

}  // namespace dorn::readers::gmap
