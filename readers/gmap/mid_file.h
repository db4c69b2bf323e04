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
// In CP932 text the second byte of a character may equal a delimiter such as "|" or "\":
// it never splits a field. UTF-8 text (cp932 false) has no such bytes.
void splitMidRow(std::string_view row, std::string_view delimiter, std::vector<std::string>& values,
                 bool cp932 = true);

}  // namespace dorn::readers::gmap
