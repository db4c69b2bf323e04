#pragma once
// Pictures of the page objects, decoded once and kept by path, file size, modification
// time and the size asked for: a redraw of the page decodes nothing, a changed file is
// decoded again.

#include <QImage>
#include <QSize>

#include <filesystem>
#include <string>

namespace dorn::printobjects {

// The picture of a file, null when it is no file or cannot be decoded. A picture larger
// than drawnAt (device pixels) is read at that size, its aspect kept when keepAspect, so a
// large photo needs no more memory than its place on the page; an empty drawnAt reads it
// whole. Whatever the size asked, it is read no larger than the reader's limit allows, its
// aspect kept. Orientation tags are not applied, so the picture has the size its header gives.
QImage LoadPicture(const std::filesystem::path& path, QSize drawnAt = {}, bool keepAspect = true);

// The device pixels a box of the page covers at a resolution, and at no less than 300 dpi:
// the preview enlarges the page it draws at screen resolution.
QSize DrawnSize(double widthTwips, double heightTwips, int dpi);

// Why the file cannot be shown as a picture, with its path; empty when it can: it is
// missing, it is no image, or it is too large to be read.
std::string PictureProblem(const std::filesystem::path& path);

// Forgets every kept picture.
void ClearPictureCache();

}  // namespace dorn::printobjects
