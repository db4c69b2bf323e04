// Saving an image file as BMP, JPEG or PNG: parameters, names, refusals and what is written.

#include <QImageReader>

#include "common/ui/messagebox.h"
#include "picturelist/m_Lead.h"
#include "tests/picturelist/filmo2_fixture.h"
#include "tests/support/com_registry.h"

namespace dorn::picturelist::test {
namespace {

using m_Lead::ForceExtension;

// The tests cover the m_Lead save functions, two of their helpers, and the control's own save
// methods. A save checks its parameter, gives the target the extension of its format and writes
// the file; it returns true without a box, or false with exactly one message. SaveTest records the
// boxes in boxes_, so the tests clear it between refusals to count one box for each. Written files
// are judged from outside, by their bytes, the file command and Qt's readers.
TEST(ForceExtension, ReplacesOnlyTheFileNamesExtension) {
    struct Case {
        const char* name;
        int kind;
        const char* want;
    };
    // Kinds 0, 1 and 2 stand for bmp, jpg and png; any other kind gives an empty name. An
    // extension that already matches is kept whatever its case, but "jpeg" is replaced by "jpg".
    // Outer spaces are trimmed, and only the part after the last dot changes, so "a.b.c" becomes
    // "a.b.bmp".
    const Case cases[] = {
        {"a.jpeg", 1, "a.jpg"},
        {"photo", 1, "photo.jpg"},
        {"x.JPG", 1, "x.JPG"},
        {" b.png ", 2, "b.png"},
        {"c.tif", 0, "c.bmp"},
        {"/data/photos.2020/img", 1, "/data/photos.2020/img.jpg"},   // never a folder's dot
        {"D:\\photos.2020\\img", 1, "D:\\photos.2020\\img.jpg"},
        {"/data/photos.2020/img.tiff", 2, "/data/photos.2020/img.png"},
        {"a.b.c", 0, "a.b.bmp"},
        {"name.", 2, "name.png"},
        {"a.png", 3, ""},
        {"a.png", -1, ""},
    };
    for (const Case& k : cases) EXPECT_EQ(ForceExtension(k.name, k.kind), k.want) << k.name << " " << k.kind;
}

TEST(JpegQuality, MapsTheCompressionFactorOntoTheWritersScaleDecreasing) {
    EXPECT_EQ(m_Lead::jpegWriterQuality(2), 100);
    // The factor 2 is the best quality and 255 the poorest, the reverse of the writer's scale. For
    // 128 a straight line gives (255 - 128) × 100 / 253 = 50.2, so 50.
    EXPECT_EQ(m_Lead::jpegWriterQuality(128), 50);
    EXPECT_EQ(m_Lead::jpegWriterQuality(255), 0);
    // Neighbours may be equal, since 254 factors share the 101 values from 0 to 100.
    for (int q = 3; q <= 255; ++q) EXPECT_LE(m_Lead::jpegWriterQuality(q), m_Lead::jpegWriterQuality(q - 1)) << q;
}

class SaveTest : public Filmo2Test {
protected:
    // Reads the bits per pixel from a BMP header, stored at offset 28 as two bytes, low byte
    // first: 24 and 0 give 24. The casts keep bytes above 127 from turning negative. Data too
    // short to hold the field gives -1, which matches no depth.
    static int bmpBits(const std::string& path) {
        const std::string b = dorn::test::readFile(path);
        return b.size() > 29 ? static_cast<unsigned char>(b[28]) | (static_cast<unsigned char>(b[29]) << 8) : -1;
    }
    // The option -b leaves the file name out of the output, so a search in it cannot match the
    // path by accident.
    static std::string fileType(const std::string& path) {
        return dorn::test::runCommand("file -b '" + path + "'").out;
    }
    // As a member it lives through the whole test and also records boxes that a test does not
    // expect.
    ui::MessageBoxRecorder boxes_;
};

TEST_F(SaveTest, BadParametersShowTheirMessageAndWriteNothing) {
    const std::string src = image("src.png");
    auto c = make();
    struct Case {
        int format;  // 0 BMP, 1 JPEG, 2 PNG
        std::int16_t value;
        bool ok;
        const char* text;
    };
    const char* bits = "パラメータ[Bits]が不正です。\r\n1, 4, 8, 16, 24, 32を指定して下さい。";
    const char* quality = "パラメータ[Quality]が不正です。\r\n2～255を指定して下さい。";
    const char* pngBits = "パラメータ[Bits]が不正です。\r\n1, 4, 8, 24を指定して下さい。";
    // The values sit on the edges of what is accepted: quality 1 and 256 are refused while 2 and
    // 255 pass. Depths 16 and 32 are refused for PNG although the message for BMP lists them. A
    // null text marks the cases that must succeed.
    const Case cases[] = {
        {0, 2, false, bits},    {0, 0, false, bits},       {0, 33, false, bits},    {0, 24, true, nullptr},
        {1, 1, false, quality}, {1, 256, false, quality},  {1, 2, true, nullptr},   {1, 255, true, nullptr},
        {2, 16, false, pngBits}, {2, 32, false, pngBits},  {2, 8, true, nullptr},
    };
    int n = 0;
    for (const Case& k : cases) {
        boxes_.clear();
        // Each case gets a new name, so a file from an earlier success cannot disturb the check
        // that nothing was written. The name has no extension, which is why all three are tried
        // below.
        const std::string out = (dir_ / numbered("out", n++)).string();
        const bool ok = k.format == 0 ? c->SaveBmp(src, out, k.value)
                        : k.format == 1 ? c->SaveJpeg(src, out, k.value)
                                        : c->SavePng(src, out, k.value);
        EXPECT_EQ(ok, k.ok) << k.format << " " << k.value;
        if (k.text) {
            ASSERT_EQ(boxes_.boxes().size(), 1u);
            EXPECT_EQ(boxes_.boxes()[0].text, k.text);
            EXPECT_EQ(boxes_.boxes()[0].title, "エラーメッセージ");
            EXPECT_EQ(boxes_.boxes()[0].style, ui::Critical);
            EXPECT_FALSE(std::filesystem::exists(out + ".bmp") || std::filesystem::exists(out + ".jpg") ||
                         std::filesystem::exists(out + ".png"));
        } else {
            EXPECT_TRUE(boxes_.boxes().empty());
        }
    }
    // Nothing is logged by the save methods.
    EXPECT_EQ(c->ErrorCode(), 0);
}

TEST_F(SaveTest, BmpOfEveryDepthReadsBack) {
    const std::string src = image("src.png", 64, 48, QColor(200, 30, 30));
    for (std::int16_t bits : {1, 4, 8, 16, 24, 32}) {
        const std::string out = (dir_ / numbered("d", bits, ".bmp")).string();
        ASSERT_TRUE(m_Lead::SaveAsBmp(src, out, bits)) << bits;
        // The header must state the requested depth itself; reading the picture back would not
        // reveal a file saved at another depth.
        EXPECT_EQ(bmpBits(out), bits);
        EXPECT_NE(fileType(out).find(numbered("64 x 48 x ", bits)), std::string::npos) << fileType(out);
        const QImage back(QString::fromStdString(out));
        ASSERT_FALSE(back.isNull()) << bits;
        EXPECT_EQ(back.size(), QSize(64, 48));
        // One bit leaves only two colours, so red need not survive and just the size is checked.
        // From 4 bits on the limits stay loose, because few colours may shift the source's 200,
        // 30, 30.
        if (bits >= 4) {
            const QColor px = back.pixelColor(10, 10);
            EXPECT_GT(px.red(), 100) << bits;
            EXPECT_LT(px.green(), 100) << bits;
        }
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(SaveTest, JpegAndPngReadBackAndPngIsAlways24Bit) {
    const std::string src = image("src.bmp", 64, 48, QColor(20, 200, 20));
    ASSERT_TRUE(m_Lead::SaveAsJpeg(src, (dir_ / "fine").string(), 2));
    ASSERT_TRUE(m_Lead::SaveAsJpeg(src, (dir_ / "rough").string(), 255));
    EXPECT_NE(fileType((dir_ / "fine.jpg").string()).find("JPEG image data"), std::string::npos);
    // Factor 255 maps to writer quality 0 and factor 2 to 100, so the rough file has to be the
    // smaller one.
    EXPECT_LT(std::filesystem::file_size(dir_ / "rough.jpg"), std::filesystem::file_size(dir_ / "fine.jpg"));
    QImageReader jpeg(QString::fromStdString((dir_ / "fine.jpg").string()));
    EXPECT_EQ(jpeg.format(), "jpeg");
    EXPECT_EQ(jpeg.size(), QSize(64, 48));

    ASSERT_TRUE(m_Lead::SaveAsPng(src, (dir_ / "eight.png").string(), 8));
    // The depth 8 is accepted, but the file holds three channels of 8 bits. The comma in the
    // searched text rules out "RGBA,", a file with an alpha channel.
    EXPECT_NE(fileType((dir_ / "eight.png").string()).find("8-bit/color RGB,"), std::string::npos)
        << fileType((dir_ / "eight.png").string());
    const QImage png(QString::fromStdString((dir_ / "eight.png").string()));
    // The colour must match exactly, because PNG loses nothing and no palette was applied.
    EXPECT_EQ(png.pixelColor(5, 5), QColor(20, 200, 20));
}

TEST_F(SaveTest, AnEmptySaveNameWritesNextToTheSourceButNeverOverIt) {
    const std::string tif = image("b.tif", 32, 32, Qt::blue);
    // With no name given, b.tif leads to b.bmp in the same folder. The extension differs, so the
    // source is not touched, and the new file serves as a source below.
    ASSERT_TRUE(m_Lead::SaveAsBmp(tif, "", 24));
    EXPECT_EQ(bmpBits((dir_ / "b.bmp").string()), 24);

    // Saving a picture onto itself would re-encode the only copy: refused, untouched.
    const std::string jpg = image("c.jpg", 32, 32, Qt::green);
    const std::string bmp = (dir_ / "b.bmp").string();
    // The bytes are kept before the attempts, so that even a rewrite with the same picture would
    // show at the end.
    const std::string jpgBytes = dorn::test::readFile(jpg), bmpBytes = dorn::test::readFile(bmp);
    struct Case {
        const char* what;
        std::function<bool()> save;
    };
    // This spelling differs from the source in its folder part and its extension. ForceExtension
    // turns .JPEG into .jpg, and the "." step leads to the same folder, so the target is c.jpg
    // again; comparing the two names as text would miss that.
    const std::string sameByAnotherPath = (dir_ / "." / "c.JPEG").string();
    const Case cases[] = {
        {"jpeg onto itself", [&] { return m_Lead::SaveAsJpeg(jpg, "", 50); }},
        {"bmp onto itself", [&] { return m_Lead::SaveAsBmp(bmp, "", 1); }},
        {"through another spelling", [&] { return m_Lead::SaveAsJpeg(jpg, sameByAnotherPath, 50); }},
    };
    for (const Case& k : cases) {
        boxes_.clear();
        EXPECT_FALSE(k.save()) << k.what;
        ASSERT_EQ(boxes_.boxes().size(), 1u) << k.what;
        EXPECT_EQ(boxes_.boxes()[0].text, "保存先が元のファイルと同じです。\r\n別のファイル名を指定して下さい。");
    }
    EXPECT_EQ(dorn::test::readFile(jpg), jpgBytes);
    EXPECT_EQ(dorn::test::readFile(bmp), bmpBytes);
}

TEST_F(SaveTest, UnreadableSourcesAndUnwritableTargetsShowAMessage) {
    const std::string text = textFile("notes.txt");
    // The source exists but holds no image, so the save fails while reading.
    EXPECT_FALSE(m_Lead::SaveAsPng(text, (dir_ / "n.png").string(), 24));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "ファイルの読み込みに失敗しました。\r\nこのファイル形式には対応していません。");
    boxes_.clear();
    const std::string src = image("s.png");
    // Here the source is readable and the failure comes from the target, whose folders do not
    // exist. The save must report that and not create them, as the last check confirms.
    EXPECT_FALSE(m_Lead::SaveAsPng(src, (dir_ / "no" / "such" / "x.png").string(), 24));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "パスが見つかりません。");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

}  // namespace
}  // namespace dorn::picturelist::test
