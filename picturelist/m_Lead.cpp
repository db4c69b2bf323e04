/*
 * Decodes pictures, brings them to a wanted size, and re-encodes them as BMP, JPEG or PNG. Each
 * save method checks its parameter first and then hands saveAs a small encoder; saveAs reads the
 * source, settles the target name, refuses to write over the source, and runs the encoder on a
 * temporary file that replaces the target only on commit. Most encoders end in Qt's image writer,
 * but 16 and 32 bit BMPs are assembled byte by byte. A failure at any of these steps passes
 * through fail, which shows the message and supplies the false result.
 */
#include "picturelist/m_Lead.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/strings.h"

namespace dorn::picturelist::m_Lead {

namespace fs = std::filesystem;

namespace {

constexpr const char* kErrorTitle = "エラーメッセージ";

bool fail(const std::string& text) {
    ui::MsgBox(text, ui::Critical | ui::OkOnly, kErrorTitle);
    return false;
}

QString qpath(const std::string& p) { return QString::fromStdString(p); }

// The 16 colours of a 4-bit picture: the standard window palette.
QList<QRgb> sixteenColours() {
    // The table must not grow past 16 entries, or the BMP writer would move from 4 to 8 bits per
    // pixel.
    static const QList<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

// BMP numbers are little-endian, so the bytes are split by shifts and do not depend on the host's
// own order: 3780 (0x0EC4) is written as C4 0E.
void put16(QByteArray& b, std::uint16_t v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
void put32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 16 and 32 bits per pixel, which the platform writer does not give: BI_RGB, rows bottom-up.
QByteArray directColourBmp(const QImage& src, int bits) {
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Each row is rounded up to a multiple of 4 bytes. Three pixels at 16 bits are 48 bits, (48 +
    // 31) / 32 = 2 words, so 8 bytes: 6 of pixels and 2 of padding.
    const std::uint32_t stride = ((static_cast<std::uint32_t>(w) * bits + 31) / 32) * 4;
    const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(h);
    QByteArray b;
    b.reserve(static_cast<qsizetype>(54 + dataSize));
    b.append("BM");
    // The 54 bytes before the pixels are a 14-byte file header and a 40-byte info header. The same
    // 54 is given below as the offset of the pixel data, so the three places must change together.
    put32(b, 54 + dataSize);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(w));
    // A positive height declares the rows bottom-up, which is why the loop below starts at the
    // last line.
    put32(b, static_cast<std::uint32_t>(h));
    put16(b, 1);
    put16(b, static_cast<std::uint16_t>(bits));
    put32(b, 0);  // BI_RGB
    put32(b, dataSize);
    // The unit is pixels per metre: 96 / 0.0254 = 3779.5, rounded up.
    put32(b, 3780);  // 96 dpi
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    // One zero-filled buffer serves every row. The pixel loop never touches the padding at its
    // end, so that stays zero.
    QByteArray row(static_cast<qsizetype>(stride), '\0');
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        char* out = row.data();
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            if (bits == 16) {  // 5-5-5
                // Each channel keeps its top five bits. Red 255, green 128, blue 8 become 31, 16
                // and 1, so v is 0x7E01, stored as 01 7E.
                const std::uint16_t v = static_cast<std::uint16_t>(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) |
                                                                   (qBlue(c) >> 3));
                out[2 * x] = static_cast<char>(v & 0xFF);
                out[2 * x + 1] = static_cast<char>(v >> 8);
            } else {
                // Pixels are stored blue first; the fourth byte carries no colour in this format
                // and is left at zero.
                out[4 * x] = static_cast<char>(qBlue(c));
                out[4 * x + 1] = static_cast<char>(qGreen(c));
                out[4 * x + 2] = static_cast<char>(qRed(c));
                out[4 * x + 3] = 0;
            }
        }
        b.append(row);
    }
    return b;
}

// The text of a failed write: the path's own trouble when it has one.
std::string writeFailure(const fs::path& target, const QString& writerText) {
    std::error_code ec;
    // A bare file name has no parent path, so the current folder is tested in its place.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) return vb::errorDescription(vb::PathNotFound);
    if (fs::is_directory(target, ec)) return vb::errorDescription(vb::PathFileAccess);
    if (!writerText.isEmpty()) return writerText.toStdString();
    return vb::errorDescription(vb::PermissionDenied);
}

// equivalent compares the files themselves, so a link or another spelling of the source is
// recognised. It fails when a path does not exist, and then the normalised absolute names decide.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// Steps shared by the three formats once the parameter is known to be good.
template <class Write>
bool saveAs(const std::string& FileName, const std::string& SaveName, int kind, Write write) {
    const std::string source = FileName;
    const std::string name = SaveName.empty() ? FileName : SaveName;
    const QImage image = readImage(source);
    if (image.isNull())
        return fail("ファイルの読み込みに失敗しました。\r\nこのファイル形式には対応していません。");
    // The comparison needs the final name, so the extension is settled first. With an empty
    // SaveName, "a.jpg" saved as BMP goes to "a.bmp", while "a.bmp" saved as BMP is refused.
    const fs::path target(ForceExtension(name, kind));
    // Writing over the source would re-encode the only copy at a lower depth or quality.
    if (sameFile(fs::path(source), target))
        return fail("保存先が元のファイルと同じです。\r\n別のファイル名を指定して下さい。");
    // QSaveFile writes to a temporary file and renames it in commit, so an encoder that fails
    // halfway leaves an existing target as it was.
    QSaveFile file(qpath(target.string()));
    QString writerText;
    if (!file.open(QIODevice::WriteOnly)) return fail(writeFailure(target, file.errorString()));
    if (!write(image, file, writerText)) {
        file.cancelWriting();
        return fail(writeFailure(target, writerText));
    }
    if (!file.commit()) return fail(writeFailure(target, file.errorString()));
    return true;
}

// A negative quality leaves the writer at its default. The format is passed explicitly, so the
// encoding does not depend on a file name; error is set only when the write fails.
bool writeWithQt(const QImage& image, QIODevice& device, const char* format, int quality, QString& error) {
    QImageWriter writer(&device, format);
    if (quality >= 0) writer.setQuality(quality);
    if (writer.write(image)) return true;
    error = writer.errorString();
    return false;
}

}  // namespace

QImage resampled(const QImage& image, QSize size) {
    // An image already at the right size is returned without resampling, which spares readScaled a
    // second pass when the decoder has done the scaling.
    if (image.isNull() || image.size() == size) return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage readScaled(const std::string& path, QSize size) {
    QImageReader reader(qpath(path));
    // Orientation stored in the file's metadata is not applied, so width and height refer to the
    // pixels as they are stored.
    reader.setAutoTransform(false);
    if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) reader.setScaledSize(size);
    QImage img = reader.read();
    if (img.isNull()) return img;
    return resampled(img, size);
}

QImage readImage(const std::string& path) {
    QImageReader reader(qpath(path));
    reader.setAutoTransform(false);
    return reader.read();
}

std::string ForceExtension(const std::string& name, int kind) {
    // The order follows the values of SaveKind, as kind is used directly as the index.
    static const std::array<const char*, 3> exts = {"bmp", "jpg", "png"};
    if (kind < 0 || kind > 2) return "";
    const std::string ext = exts[static_cast<size_t>(kind)];
    std::string n = name;
    const auto first = n.find_first_not_of(' ');
    if (first == std::string::npos) n.clear();
    else n = n.substr(first, n.find_last_not_of(' ') - first + 1);
    if (vb::LCase(vb::Right(n, 3)) == ext) return n;
    // Both slashes count as separators, so a dot in a folder name is not taken for an extension:
    // "/a.b/pic" becomes "/a.b/pic.jpg", while "pic.tiff" becomes "pic.jpg".
    const size_t sep = n.find_last_of("/\\");
    const size_t dot = n.rfind('.');
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) return n.substr(0, dot + 1) + ext;
    return n + "." + ext;
}

// Expects 2 to 255, which SaveAsJpeg checks beforehand; 0 would give 101, beyond the writer's
// scale. In between, 100 gives 155 * 100 / 253 = 61.26, so 61.
int jpegWriterQuality(int quality) {
    return static_cast<int>(std::lround((255.0 - quality) * 100.0 / 253.0));
}

bool writeBmp(const QImage& image, int bits, QIODevice& device, std::string* error) {
    // Returns false so that it can end an "or" chain: it runs only after writeWithQt has failed,
    // and by then text has been filled in.
    auto failed = [&](const QString& text) {
        if (error) *error = text.toStdString();
        return false;
    };
    QString text;
    switch (bits) {
    case 1:
        // Qt writes a one-bit picture from a monochrome image, four bits from a table of at
        // most 16 colours, eight from an indexed one and 24 from any other.
        return writeWithQt(image.convertToFormat(QImage::Format_Mono), device, "bmp", -1, text) || failed(text);
    case 4:
        return writeWithQt(image.convertToFormat(QImage::Format_Indexed8, sixteenColours()), device, "bmp", -1, text) ||
               failed(text);
    case 8: {
        QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
        // A picture of 16 colours or fewer would come out as 4 bits; pad its table.
        QList<QRgb> table = indexed.colorTable();
        while (table.size() <= 16) table.push_back(qRgb(0, 0, 0));
        // The added entries lie past the indices the pixels use, so the picture looks the same; 17
        // entries are enough to make the writer choose 8 bits.
        indexed.setColorTable(table);
        return writeWithQt(indexed, device, "bmp", -1, text) || failed(text);
    }
    case 24:
        return writeWithQt(image.convertToFormat(QImage::Format_RGB32), device, "bmp", -1, text) || failed(text);
    case 16:
    case 32: {
        const QByteArray bytes = directColourBmp(image, bits);
        // A short write counts as a failure too, since a truncated BMP would otherwise be
        // committed.
        if (device.write(bytes) != bytes.size()) return failed(device.errorString());
        return true;
    }
    default:
        return failed(QStringLiteral("unsupported depth"));
    }
}

bool SaveAsBmp(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) {
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
        return fail("パラメータ[Bits]が不正です。\r\n1, 4, 8, 16, 24, 32を指定して下さい。");
    // Capturing by reference is sound here because saveAs calls the encoder before it returns.
    return saveAs(FileName, SaveName, KindBmp, [&](const QImage& img, QIODevice& dev, QString& err) {
        std::string e;
        if (writeBmp(img, Bits, dev, &e)) return true;
        err = QString::fromStdString(e);
        return false;
    });
}

bool SaveAsJpeg(const std::string& FileName, const std::string& SaveName, std::int16_t Quality) {
    if (Quality < 2 || Quality > 255)
        return fail("パラメータ[Quality]が不正です。\r\n2～255を指定して下さい。");
    return saveAs(FileName, SaveName, KindJpeg, [&](const QImage& img, QIODevice& dev, QString& err) {
        // RGB888 has no alpha channel, so transparency is dropped before encoding.
        return writeWithQt(img.convertToFormat(QImage::Format_RGB888), dev, "jpeg", jpegWriterQuality(Quality), err);
    });
}

bool SaveAsPng(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) {
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24)
        return fail("パラメータ[Bits]が不正です。\r\n1, 4, 8, 24を指定して下さい。");
    // Always 24 bits per pixel, whatever Bits says.
    return saveAs(FileName, SaveName, KindPng, [&](const QImage& img, QIODevice& dev, QString& err) {
        return writeWithQt(img.convertToFormat(QImage::Format_RGB888), dev, "png", -1, err);
    });
}

}  // namespace dorn::picturelist::m_Lead
