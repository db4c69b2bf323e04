#pragma once
// Printer paper codes as the settings and dialogs store them (the Windows paper-size
// numbers) and the page sizes they stand for. B4 and B5 are the JIS sizes (257 x 364 mm and
// 182 x 257 mm), which those codes name, not the ISO ones.

#include <cstdint>
#include <optional>

#include <QPageLayout>
#include <QPageSize>

namespace dorn::ui {

inline constexpr std::int32_t kPaperA3 = 8;
inline constexpr std::int32_t kPaperA4 = 9;
inline constexpr std::int32_t kPaperA5 = 11;
inline constexpr std::int32_t kPaperB4 = 12;
inline constexpr std::int32_t kPaperB5 = 13;

// nullopt for a code without a size here.
std::optional<QPageSize> PageSizeOfPaperCode(std::int32_t code);

// The code of a page size of the table; nullopt for any other size.
std::optional<std::int32_t> PaperCodeOfPageSize(const QPageSize& size);

// 1 portrait, 2 landscape; nullopt for any other code.
std::optional<QPageLayout::Orientation> OrientationOfCode(std::int32_t code);

}  // namespace dorn::ui
