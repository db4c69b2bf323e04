#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/gmap/mid_file.h"
#include "readers/gmap/text_lines.h"

using namespace dorn::readers::gmap;

// Line ends are looked for in steps: lines of any length, and a CR LF split by a step,
// end where they do, in the MIF's lines and in the MID's rows alike.
TEST(TextLines, LineEndsWhereverTheyFall) {
    for (std::size_t length : {0u, 1u, 254u, 255u, 256u, 257u, 511u, 512u, 1000u}) {
        for (const char* end : {"\n", "\r\n", "\r"}) {
            SCOPED_TRACE(std::to_string(length) + (end[0] == '\n' ? " LF" : end[1] ? " CR LF" : " CR"));
            const std::string a(length, 'a'), b(3, 'b');
            std::vector<std::string> want = {a, b, a, b};
            std::string text;
            for (const std::string& line : want) text += line + end;
            text += "last";  // no line end after it
            want.push_back("last");

            TextLines lines(text);
            std::vector<std::string> got;
            std::string_view line;
            while (lines.next(line)) got.emplace_back(line);
            EXPECT_EQ(got, want);

            MidFile mid(text);
            got.clear();
            while (!mid.atEnd()) got.emplace_back(mid.nextRow());
            EXPECT_EQ(got, want);
        }
    }
}
