#pragma once
// The pixel size of an image file from its header, without decoding the picture. BMP,
// GIF, JPEG and PNG are told by their first bytes; any other file is handed to the image
// reader for its size. Files are only read; no state is kept between calls.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dorn::modImageSize {

struct ImageSizeInfo {
    std::int32_t Kind = 0;  // 0 not recognised, 2 GIF, 3 JPEG, 4 PNG
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Depth = 0;  // bits per pixel as the header tells; 0 when it gives none
};

// True when a BMP, GIF, JPEG or PNG header gave a width and a height both above 0 (a
// top-down bitmap's height given positive); a header that gives no size writes what it
// found and answers false. A missing file or an empty
// path gives false and leaves width and height alone; any other file is measured by the
// image reader, width and height written (0 when it cannot read it), and gives false.
bool GetImageSize(const std::string& path, std::int32_t& width, std::int32_t& height);

// Width and height of the bitmap info header; a top-down bitmap keeps its negative height.
// A missing file gives 0 by 0. No signature test.
void GetBmpSize(const std::string& path, std::int32_t& width, std::int32_t& height);

ImageSizeInfo GetGifSize(const std::string& path);
ImageSizeInfo GetJpegSize(const std::string& path);
ImageSizeInfo GetPngSize(const std::string& path);

// A file that exists but cannot be read (a folder, no permission) raises this.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace dorn::modImageSize
