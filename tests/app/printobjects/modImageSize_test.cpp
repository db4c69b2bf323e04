#include "app/printobjects/imagesize/modImageSize.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

using namespace dorn::modImageSize;

namespace {

class ImageSizeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const std::string& name) { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const auto p = path(name);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::string image(const std::string& name, int w, int h, QImage::Format format, const char* kind) {
        QImage img(w, h, format);
        img.fill(Qt::red);
        const auto p = path(name);
        EXPECT_TRUE(img.save(QString::fromStdString(p), kind));
        return p;
    }
};

std::vector<unsigned char> pngHeader(unsigned w, unsigned h, int bitDepth, int colourType) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
    b.push_back(static_cast<unsigned char>(bitDepth));
    b.push_back(static_cast<unsigned char>(colourType));
    b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0});
    return b;
}

// A JPEG of the start marker, one APP0 segment of the given length and a frame header.
std::vector<unsigned char> jpeg(unsigned char frameMarker, int w, int h) {
    const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F',
                                   0xFF, frameMarker, 0x00, 0x11, 0x08, static_cast<unsigned char>(h >> 8),
                                   static_cast<unsigned char>(h), static_cast<unsigned char>(w >> 8),
                                   static_cast<unsigned char>(w), 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return std::vector<unsigned char>(std::begin(bytes), std::end(bytes));
}

// The header of a top-down bitmap 7 pixels wide and 5 high: its height stored as -5.
std::vector<unsigned char> topDownBmp() {
    std::vector<unsigned char> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[18] = 7;
    b[22] = 0xFB;
    b[23] = b[24] = b[25] = 0xFF;
    return b;
}

}  // namespace

TEST_F(ImageSizeTest, PngHeaderGivesSizeAndDepthByColourType) {
    struct Case {
        int colourType, bitDepth, depth;
    } cases[] = {{2, 8, 24}, {6, 8, 0}, {0, 16, 16}, {3, 4, 4}, {4, 8, 0}};
    for (const auto& c : cases) {
        const auto p = write("a.png", pngHeader(640, 480, c.bitDepth, c.colourType));
        const auto info = GetPngSize(p);
        EXPECT_EQ(info.Kind, 4);
        EXPECT_EQ(info.Width, 640);
        EXPECT_EQ(info.Height, 480);
        EXPECT_EQ(info.Depth, c.depth) << "colour type " << c.colourType;
        std::int32_t w = 0, h = 0;
        EXPECT_TRUE(GetImageSize(p, w, h));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
    }
}

TEST_F(ImageSizeTest, GifDepthFromTheColourTableField) {
    std::vector<unsigned char> b = {'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0xC8, 0x00, 0xF7, 0, 0};
    const auto info = GetGifSize(write("a.gif", b));
    EXPECT_EQ(info.Kind, 2);
    EXPECT_EQ(info.Width, 300);
    EXPECT_EQ(info.Height, 200);
    EXPECT_EQ(info.Depth, 8);
}

TEST_F(ImageSizeTest, JpegFrameHeadersAndBrokenSegments) {
    for (unsigned char marker : {0xC0, 0xC2}) {
        const auto info = GetJpegSize(write("a.jpg", jpeg(marker, 1024, 768)));
        EXPECT_EQ(info.Kind, 3);
        EXPECT_EQ(info.Width, 1024);
        EXPECT_EQ(info.Height, 768);
        EXPECT_EQ(info.Depth, 24);
    }
    // A segment that does not start with 0xFF: nothing found, so no size, though the
    // signature was a JPEG's.
    auto broken = jpeg(0xC0, 10, 10);
    broken[2] = 0x00;
    const auto p = write("b.jpg", broken);
    EXPECT_EQ(GetJpegSize(p).Kind, 0);
    std::int32_t w = 5, h = 5;
    EXPECT_FALSE(GetImageSize(p, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Fewer than five bytes, and a frame header cut off by the end of the file.
    EXPECT_EQ(GetJpegSize(write("c.jpg", {0xFF, 0xD8, 0xFF, 0xC0})).Width, 0);
    auto cut = jpeg(0xC0, 10, 10);
    cut.resize(14);
    EXPECT_EQ(GetJpegSize(write("d.jpg", cut)).Kind, 0);
    // A real file written by the image library.
    const auto real = image("e.jpg", 123, 45, QImage::Format_RGB32, "JPG");
    EXPECT_TRUE(GetImageSize(real, w, h));
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 45);
}

TEST_F(ImageSizeTest, BmpHeightKeepsItsSignAndShortFilesReadAsZero) {
    const auto p = image("a.bmp", 32, 20, QImage::Format_RGB32, "BMP");
    std::int32_t w = 0, h = 0;
    GetBmpSize(p, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 20);  // bottom-up
    const std::vector<unsigned char> topDown = topDownBmp();
    GetBmpSize(write("t.bmp", topDown), w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, -5);
    GetBmpSize(write("s.bmp", {'B', 'M', 0, 0}), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    w = h = 9;
    GetBmpSize(path("missing.bmp"), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(ImageSizeTest, ContentDecidesAndOtherFormatsFallBack) {
    std::int32_t w = 0, h = 0;
    // A PNG named .jpg is read as a PNG.
    EXPECT_TRUE(GetImageSize(write("png.jpg", pngHeader(16, 9, 8, 2)), w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 9);
    // TIFF has no header reader of its own: the image reader measures it, the result is false.
    const auto tif = image("a.tif", 40, 30, QImage::Format_RGB32, "TIFF");
    EXPECT_FALSE(GetImageSize(tif, w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // Missing or empty path: false, outputs untouched.
    w = h = 77;
    EXPECT_FALSE(GetImageSize(path("none.png"), w, h));
    EXPECT_FALSE(GetImageSize("", w, h));
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 77);
    // A folder exists but cannot be read as a file.
    EXPECT_THROW(GetBmpSize(dir.path().toStdString(), w, h), ReadError);
}

// A recognised signature without a size is no success: the callers judge by the result.
TEST_F(ImageSizeTest, NoSizeFromAKnownSignatureIsFalse) {
    auto cut = jpeg(0xC0, 640, 480);
    cut.resize(14);
    const std::vector<unsigned char> topDown = topDownBmp();
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool ok;
        std::int32_t w, h;
    };
    const Case cases[] = {
        {"cut JPEG", cut, false, 0, 0},
        {"0 x 0 GIF", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0xF7, 0, 0}, false, 0, 0},
        {"GIF of no height", {'G', 'I', 'F', '8', '9', 'a', 10, 0, 0, 0, 0xF7, 0, 0}, false, 10, 0},
        {"header-only PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, false, 0, 0},
        {"PNG of width 0", pngHeader(0, 480, 8, 2), false, 0, 480},
        {"top-down BMP", topDown, true, 7, 5},
        {"BMP header cut short", {'B', 'M', 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t w = -1, h = -1;
        EXPECT_EQ(GetImageSize(write("x.bin", c.bytes), w, h), c.ok);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}
