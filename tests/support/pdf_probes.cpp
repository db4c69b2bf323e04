/*
 * Reads PDF files and pictures back so that tests can compare sizes, colours, texts and pens. The
 * command-line tools run through runTool, which gives empty output on failure, and the probes turn
 * that into an empty or zero result, so a test sees a missing answer rather than an exception.
 * pictureRmse runs its tool itself, because it needs the error stream. pdfStrokes uses no tool:
 * pageContent cuts a content stream out of the file's bytes, and a small reader follows the
 * graphics state through it.
 */
#include "tests/support/pdf_probes.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace dorn::test {

double pictureRmse(const QString& a, const QString& b) {
    QProcess p;
    p.start("compare", {"-metric", "RMSE", a, b, "null:"});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardError());
    const int open = out.indexOf('('), close = out.indexOf(')');
    return open < 0 ? 1.0 : out.mid(open + 1, close - open - 1).toDouble();
}

// An odd width gives blue the extra column: with 5, columns 0 and 1 are red, 2 to 4 blue. scanLine
// finds each row because QImage pads rows to a multiple of 4 bytes.
bool writeHalvesJpeg(const QString& file, int width, int height) {
    QImage photo(width, height, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < photo.width(); ++x) {
            const bool left = x < photo.width() / 2;
            row[3 * x] = left ? 220 : 0, row[3 * x + 1] = 0, row[3 * x + 2] = left ? 0 : 220;
        }
    }
    return photo.save(file, "JPEG", 80);
}

bool havePoppler() {
    for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext", "pdftoppm", "pdftocairo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

bool haveIdentify() { return !QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty(); }

// A tool that cannot start, runs past 60 seconds, crashes or ends with a non-zero code gives an
// empty string, the same as a tool that prints nothing.
QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::pair<double, double> pdfPageSizePoints(const QString& pdf) {
    const std::string info = runTool(QStringLiteral("pdfinfo"), {pdf}).toStdString();
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) return {0, 0};
    return {std::stod(m[1]), std::stod(m[2])};
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        // The mask drops the top byte, and each unequal pair adds 1.
        for (int c = 0; c < x.width(); ++c) n += (p[c] & 0xFFFFFF) != (q[c] & 0xFFFFFF);
    }
    return n;
}

QImage rasterisePdf(const QString& pdf, const QString& dir, int dpi, const QRect& crop) {
    const QString stem = dir + QStringLiteral("/page");
    QStringList args{"-r", QString::number(dpi), "-png", "-singlefile"};
    if (!crop.isNull())
        args << "-x" << QString::number(crop.x()) << "-y" << QString::number(crop.y()) << "-W"
             << QString::number(crop.width()) << "-H" << QString::number(crop.height());
    // Without this, a failed pdftoppm would leave the page of an earlier run to be loaded and
    // compared; now the result is a null image. -singlefile above makes the name exactly page.png,
    // with no page number.
    QFile::remove(stem + QStringLiteral(".png"));
    runTool(QStringLiteral("pdftoppm"), args << pdf << stem);
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QString pdfText(const QString& pdf) { return runTool(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}); }

QString pdfFonts(const QString& pdf) { return runTool(QStringLiteral("pdffonts"), {pdf}); }

QRectF pdfTextBox(const QString& pdf) {
    const std::string html = runTool(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}).toStdString();
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">)re");
    QRectF box;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        // Uniting with a null rectangle gives the other one, so box needs no first case and stays
        // null when there are no words.
        box |= QRectF(QPointF(std::stod(m[1]), std::stod(m[2])), QPointF(std::stod(m[3]), std::stod(m[4])));
    }
    return box;
}

QString pdfSvg(const QString& pdf) {
    // pdftocairo's print modes round the page up to whole points, then shrink that to the real
    // page and centre it: 595.276 / 596 on A4. -noshrink -nocenter keep the page's own scale.
    return runTool(QStringLiteral("pdftocairo"), {"-svg", "-noshrink", "-nocenter", pdf, "-"});
}

QRectF pdfFillBox(const QString& pdf, const QColor& colour) {
    const std::string svg = pdfSvg(pdf).toStdString();
    const std::regex path(R"re(<path style="[^"]*fill:rgb\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\)[^"]*" d="([^"]*)"(?: transform="matrix\(([^)]*)\)")?)re");
    const std::regex number(R"(-?[0-9.]+(?:e-?[0-9]+)?)");
    // Percent to 0..255: 50.196 times 2.55 is 127.9998, rounded to 128. The comparison below
    // allows 1 either way for rounding in the SVG's figures.
    const auto channel = [](const std::string& percent) { return int(std::lround(std::stod(percent) * 2.55)); };
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        if (std::abs(channel(m[1]) - colour.red()) > 1 || std::abs(channel(m[2]) - colour.green()) > 1 ||
            std::abs(channel(m[3]) - colour.blue()) > 1)
            continue;
        // The six numbers of SVG's matrix in its own order; the identity serves paths without a
        // transform.
        std::vector<double> t{1, 0, 0, 1, 0, 0};
        if (m[5].matched) {
            const std::string matrix = m[5];
            t.clear();
            for (auto n = std::sregex_iterator(matrix.begin(), matrix.end(), number); n != std::sregex_iterator(); ++n)
                t.push_back(std::stod(n->str()));
            if (t.size() != 6) continue;
        }
        const std::string d = m[4];
        std::vector<double> xy;
        for (auto n = std::sregex_iterator(d.begin(), d.end(), number); n != std::sregex_iterator(); ++n)
            xy.push_back(std::stod(n->str()));
        // Takes the numbers in pairs as x and y, curve control points included. With the matrix 2
        // 0 0 2 10 20, the point 3,4 lands on 2*3+10 = 16 and 2*4+20 = 28.
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
            const double x = t[0] * xy[i] + t[2] * xy[i + 1] + t[4], y = t[1] * xy[i] + t[3] * xy[i + 1] + t[5];
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // The bounds are still at their starting infinities: no path had the colour.
    if (left > right) return {};
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

namespace {

// The first page's content stream, inflated.
QByteArray pageContent(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    // Latin-1 maps each byte to one character, so positions found in text are valid in data.
    const QString text = QString::fromLatin1(data);
    const QRegularExpressionMatch contents = QRegularExpression(QStringLiteral(R"(/Contents (\d+) 0 R)")).match(text);
    if (!contents.hasMatch()) return {};
    const auto object = [&](const QString& number) {
        // The leading space or start keeps object 5 from being found in "15 0 obj".
        return QRegularExpression(QStringLiteral(R"((?:^|\s)%1 0 obj\b)").arg(number)).match(text);
    };
    const QRegularExpressionMatch obj = object(contents.captured(1));
    if (!obj.hasMatch()) return {};
    const qsizetype streamAt = text.indexOf(QStringLiteral("stream"), obj.capturedEnd());
    if (streamAt < 0) return {};
    const QString dict = text.mid(obj.capturedEnd(), streamAt - obj.capturedEnd());
    qsizetype length = -1;
    const QRegularExpressionMatch direct = QRegularExpression(QStringLiteral(R"(/Length (\d+)(?! \d+ R))")).match(dict);
    const QRegularExpressionMatch indirect = QRegularExpression(QStringLiteral(R"(/Length (\d+) 0 R)")).match(dict);
    // Looked at first, because the direct pattern can also match a reference: in "/Length 12 0 R"
    // it backs off to the digit 1, whose next character is no space.
    if (indirect.hasMatch()) {
        const QRegularExpressionMatch lengthObj = object(indirect.captured(1));
        if (lengthObj.hasMatch()) {
            const QRegularExpressionMatch n = QRegularExpression(QStringLiteral(R"(\s*(\d+))")).match(text, lengthObj.capturedEnd());
            if (n.hasMatch()) length = n.captured(1).toLongLong();
        }
    } else if (direct.hasMatch()) {
        length = direct.captured(1).toLongLong();
    }
    // 6 is the length of "stream"; the line end after it, CR LF or LF, is not data.
    qsizetype from = streamAt + 6;
    if (data.at(from) == '\r') ++from;
    if (data.at(from) == '\n') ++from;
    if (length < 0 || from + length > data.size()) return {};
    QByteArray stream = data.mid(from, length);
    if (!dict.contains(QStringLiteral("/FlateDecode"))) return stream;
    // qUncompress wants the inflated size first, a hint it grows past when short.
    stream.prepend(QByteArray(4, '\0'));
    return qUncompress(stream);
}

}  // namespace

// Reads the stream token by token: operands gather in numbers or array until an operator uses
// them, and q and Q push and pop the state. Widths and dashes are scaled when a stroke is painted,
// not when they are set, since the matrix in force at painting counts.
std::vector<PdfStroke> pdfStrokes(const QString& pdf) {
    const QByteArray content = pageContent(pdf);
    struct State {
        double ctm[6] = {1, 0, 0, 1, 0, 0};
        double width = 1;
        std::vector<double> dashes;
    };
    // One state stays at the bottom for good, so back() is valid; a surplus Q is ignored below.
    std::vector<State> stack(1);
    std::vector<double> numbers, array;
    bool inArray = false;
    std::vector<PdfStroke> out;
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; };
    const auto isDelimiter = [](char c) { return std::strchr("()<>[]{}/%", c) != nullptr; };
    for (qsizetype i = 0; i < content.size();) {
        const char c = content[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '%') {
            while (i < content.size() && content[i] != '\n' && content[i] != '\r') ++i;
        } else if (c == '(') {
            // A string, nested brackets and escapes skipped.
            int depth = 0;
            for (; i < content.size(); ++i) {
                // A backslash takes the next character with it, so an escaped bracket does not
                // change the depth.
                if (content[i] == '\\') ++i;
                else if (content[i] == '(') ++depth;
                else if (content[i] == ')' && --depth == 0) break;
            }
            ++i;
            numbers.clear();
        } else if (c == '<') {
            while (i < content.size() && content[i] != '>') ++i;
            while (i < content.size() && content[i] == '>') ++i;
            numbers.clear();
        } else if (c == '[') {
            inArray = true;
            array.clear();
            ++i;
        } else if (c == ']') {
            inArray = false;
            ++i;
        } else {
            // Starting at i + 1 uses up at least one character, so a name's slash or a stray
            // bracket cannot stall the loop.
            qsizetype j = i + 1;
            while (j < content.size() && !isSpace(content[j]) && !isDelimiter(content[j])) ++j;
            const QByteArray token = content.mid(i, j - i);
            i = j;
            bool isNumber = false;
            const double v = token.toDouble(&isNumber);
            if (isNumber) {
                (inArray ? array : numbers).push_back(v);
                continue;
            }
            State& s = stack.back();
            if (token == "q") {
                // s refers into stack, so it must not be used after a push or pop.
                stack.push_back(s);
            } else if (token == "Q") {
                if (stack.size() > 1) stack.pop_back();
            } else if (token == "cm" && numbers.size() >= 6) {
                // The new matrix is the operands' times the old (row vectors).
                const double* m = &numbers[numbers.size() - 6];
                const double* t = s.ctm;
                // Worked out in r first, as t still reads the old s.ctm. After a scale of 2, a
                // shift by 10,0 gives r[4] = 10*2 = 20.
                const double r[6] = {m[0] * t[0] + m[1] * t[2],        m[0] * t[1] + m[1] * t[3],
                                     m[2] * t[0] + m[3] * t[2],        m[2] * t[1] + m[3] * t[3],
                                     m[4] * t[0] + m[5] * t[2] + t[4], m[4] * t[1] + m[5] * t[3] + t[5]};
                std::copy(r, r + 6, s.ctm);
            } else if (token == "w" && !numbers.empty()) {
                s.width = numbers.back();
            } else if (token == "d") {
                s.dashes = array;
            } else if (token == "S" || token == "s" || token == "B" || token == "B*" || token == "b" || token == "b*") {
                // The root of the area factor: scale 2 by 2 gives 2, so a width of 0.5 reports 1;
                // unequal scales 1 and 4 also give 2.
                const double scale = std::sqrt(std::abs(s.ctm[0] * s.ctm[3] - s.ctm[1] * s.ctm[2]));
                PdfStroke stroke{s.width * scale, {}};
                for (double d : s.dashes) stroke.dashes.push_back(d * scale);
                out.push_back(std::move(stroke));
            }
            // Operands belong to one operator; leftovers must not reach the next.
            numbers.clear();
        }
    }
    return out;
}

// The bound is strict: with near 40 a channel may be off by up to 39.
QRect colourBox(const QImage& source, const QColor& colour, int near) {
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            if (std::abs(qRed(c) - colour.red()) < near && std::abs(qGreen(c) - colour.green()) < near &&
                std::abs(qBlue(c) - colour.blue()) < near)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QSize identifySize(const QString& picture) {
    const QStringList parts =
        runTool(QStringLiteral("identify"), {"-format", "%w %h", picture}).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A file with several frames prints its pairs run together, so the count is off and the size
    // stays empty.
    if (parts.size() != 2) return {};
    return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace dorn::test
