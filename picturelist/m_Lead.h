#pragma once
// Image work of the picture-list control: thumbnails decoded straight to their size, and
// saving an image file as BMP, JPEG or PNG.
//
// JPEG quality: the control's Quality runs from 2 (finest) to 255 (smallest file), a
// compression factor; the writer's scale runs from 100 (finest) to 0. One rule maps the
// first onto the second, decreasing: jpegWriterQuality(q) = round((255 - q) * 100 / 253),
// so 2 gives 100, 128 gives 50 and 255 gives 0.

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>
#include <QSize>

class QIODevice;

namespace dorn::picturelist::m_Lead {

enum SaveKind : int { KindBmp = 0, KindJpeg = 1, KindPng = 2 };

// Decodes path at size (aspect not kept; the decoder scales while it reads where it can).
// A null image when the file cannot be read as a picture.
QImage readScaled(const std::string& path, QSize size);
// The whole image of path, or a null image.
QImage readImage(const std::string& path);
// Resamples image to size, aspect not kept.
QImage resampled(const QImage& image, QSize size);

// The imaging component's decoder: readScaled, replaceable by a caller with its own.
using ImageReader = std::function<QImage(const std::string& path, QSize size)>;

// The name with the extension of kind: trimmed of blanks; kept when its last three
// characters already are the extension in any case; otherwise the extension after the last
// dot of the file name (never a dot of a folder) is replaced, or ".ext" appended. An unknown
// kind gives "".
std::string ForceExtension(const std::string& name, int kind);

int jpegWriterQuality(int quality);

// Writes image as a BMP of bits per pixel (1, 4, 8, 16, 24 or 32) to device. False, with a
// text in error, when the depth is not one of these or the device fails.
bool writeBmp(const QImage& image, int bits, QIODevice& device, std::string* error = nullptr);

// The save methods: every failure is shown in a critical message box titled
// "エラーメッセージ" and gives False. An empty SaveName saves next to FileName under its
// name; a target that is the source file itself is refused, never overwritten.
bool SaveAsBmp(const std::string& FileName, const std::string& SaveName, std::int16_t Bits);
bool SaveAsJpeg(const std::string& FileName, const std::string& SaveName, std::int16_t Quality);
bool SaveAsPng(const std::string& FileName, const std::string& SaveName, std::int16_t Bits);

}  // namespace dorn::picturelist::m_Lead
