/*
 * Finds the text file beside an image and computes the image's two outer corners from its numbers
 * and the pixel size passed in. ReadWorldFile locates the file through FindWorldFile, splits it
 * into lines, and picks the order of the corners by the project's coordinate type and the range of
 * the values.
 */
#include "app/layers/rasters/modWorldFile.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/text/filename.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modWorldFile {

std::optional<std::string> FindWorldFile(const std::string& imagePath) {
    const std::string ext = modFile::GetExtension(imagePath);
    if (ext.empty() || ext.size() >= imagePath.size()) return std::nullopt;
    const std::string base = imagePath.substr(0, imagePath.size() - ext.size());
    for (const std::string& candidate : {base + ext + "w", base + ext.front() + ext.back() + "w"}) {
        if (auto found = text::resolveNoCase(candidate)) return found->string();
    }
    return std::nullopt;
}

bool ReadWorldFile(const std::string& imagePath, std::int32_t widthPx, std::int32_t heightPx, double& x1, double& y1,
                   double& x2, double& y2, bool* swapped) {
    if (swapped) *swapped = false;
    const auto file = FindWorldFile(imagePath);
    if (!file) return false;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    for (char c : all.str()) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A last line without a line end still counts as one of the six.
    if (!line.empty()) lines.push_back(line);
    try {
        if (lines.size() < 6) throw vb::Error(vb::TypeMismatch, "ワールドファイルの形式が正しくありません。");
        double v[6];
        for (int i = 0; i < 6; ++i) v[i] = vb::CDbl(lines[static_cast<std::size_t>(i)]);
        if (v[1] != 0 || v[2] != 0) throw vb::Error(vb::InvalidCall, "回転を含むワールドファイルには対応していません。");
        const double A = v[0], E = v[3], C = v[4], F = v[5];
        // C and F lie at the centre of the first pixel, so half a pixel leads to the outer edge.
        // With A = 2, E = -2, C = 101, F = 199 and 100 × 50 pixels: left 100, right 300, top 200,
        // bottom 100.
        double left = C - A / 2;
        double right = left + widthPx * A;
        double top = F - E / 2;
        double bottom = top + heightPx * E;
        const auto inside = [](double a, double lo, double hi) { return a >= lo && a <= hi; };
        // All four edges must fit; a right edge of 300 keeps the plain x, y order even in a
        // latitude/longitude project.
        const bool degrees = inside(left, 0, 200) && inside(right, 0, 200) && inside(bottom, 0, 100) && inside(top, 0, 100);
        if (modGlobal::ProjCoordType == 0 && degrees) {
            if (swapped) *swapped = true;
            x1 = bottom;
            y1 = left;
            x2 = top;
            y2 = right;
        } else {
            x1 = left;
            y1 = bottom;
            x2 = right;
            y2 = top;
        }
        return true;
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return false;
    }
}

}  // namespace dorn::modWorldFile
