/*
 * Translates stored paper and orientation codes to Qt page types and back. The reverse lookup runs
 * the forward one over the known codes, so both directions share one table.
 */
#include "common/ui/paper_size.h"

namespace dorn::ui {

std::optional<QPageSize> PageSizeOfPaperCode(std::int32_t code) {
    switch (code) {
        case kPaperA3: return QPageSize(QPageSize::A3);
        case kPaperA4: return QPageSize(QPageSize::A4);
        case kPaperA5: return QPageSize(QPageSize::A5);
        case kPaperB4: return QPageSize(QPageSize::JisB4);
        case kPaperB5: return QPageSize(QPageSize::JisB5);
        default: return std::nullopt;
    }
}

std::optional<std::int32_t> PaperCodeOfPageSize(const QPageSize& size) {
    // A code listed here must have a case in PageSizeOfPaperCode, because its optional is
    // dereferenced unchecked.
    for (std::int32_t code : {kPaperA3, kPaperA4, kPaperA5, kPaperB4, kPaperB5})
        if (PageSizeOfPaperCode(code)->isEquivalentTo(size)) return code;
    return std::nullopt;
}

std::optional<QPageLayout::Orientation> OrientationOfCode(std::int32_t code) {
    if (code == 1) return QPageLayout::Portrait;
    if (code == 2) return QPageLayout::Landscape;
    return std::nullopt;
}

}  // namespace dorn::ui
