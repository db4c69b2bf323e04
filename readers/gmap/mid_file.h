#pragma once
// MID: the attribute rows that go with the objects of a MIF file, one row per object. A row
// ends at a line end outside double quotes: a quoted text field may hold line breaks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

class MidFile {
public:
    explicit MidFile(std::string_view content, TextSupply supply = {}) : text_(content, std::move(supply)) {}
    // The next row without its line end; a line end (LF, CR LF or a lone CR) inside quotes
    // stays in the row as it stands. A quote left open runs to the end of the file. The
    // empty string once the file is used up.
    std::string_view nextRow();
    // Whether every row has been taken; blank lines at the end count as no row.
    bool atEnd();
    // Whether a line, blank or not, is still to come; a last ^Z, the old mark of a file's
    // end, is none.
    bool lineLeft();
    // Where the next row starts.
    std::size_t position() const { return pos_; }

private:
    SuppliedText text_;
    std::size_t pos_ = 0;
};

// The values of a row. Fields are separated by the delimiter; a field in double quotes
// keeps the delimiters and line breaks inside it, and a doubled quote inside it stands for
// one quote. In CP932 text the second byte of a character may equal a delimiter such as
// "|" or "\": it never splits a field. UTF-8 text (cp932 false) has no such bytes.
void splitMidRow(std::string_view row, std::string_view delimiter, std::vector<std::string>& values,
                 bool cp932 = true);

}  // namespace dorn::readers::gmap
