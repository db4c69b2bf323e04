#pragma once
// Pictures of the page objects, decoded once and kept by path, file size and modification
// time: a redraw of the page decodes nothing, a changed file is decoded again.

#include <QImage>

#include <filesystem>

namespace dorn::printobjects {

// The picture of a file, null when it is no file or cannot be decoded. Orientation tags
// are not applied, so the picture has the size its header gives.
QImage LoadPicture(const std::filesystem::path& path);

// Forgets every kept picture.
void ClearPictureCache();

}  // namespace dorn::printobjects
