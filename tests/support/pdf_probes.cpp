#include "tests/support/pdf_probes.h"

#include <QColor>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace dorn::test {

bool havePoppler() {
    for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext", "pdftoppm", "pdftocairo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

bool haveIdentify() { return !QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty(); }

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

QImage rasterisePdf(const QString& pdf, const QString& dir, int dpi) {
    const QString stem = dir + QStringLiteral("/page");
    runTool(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-png", "-singlefile", pdf, stem});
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
        box |= QRectF(QPointF(std::stod(m[1]), std::stod(m[2])), QPointF(std::stod(m[3]), std::stod(m[4])));
    }
    return box;
}

QRectF pdfFillBox(const QString& pdf, const QColor& colour) {
    // pdftocairo's print modes round the page up to whole points, then shrink that to the real
    // page and centre it: 595.276 / 596 on A4. -noshrink -nocenter keep the page's own scale.
    const std::string svg =
        runTool(QStringLiteral("pdftocairo"), {"-svg", "-noshrink", "-nocenter", pdf, "-"}).toStdString();
    const std::regex path(R"re(<path style="[^"]*fill:rgb\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\)[^"]*" d="([^"]*)"(?: transform="matrix\(([^)]*)\)")?)re");
    const std::regex number(R"(-?[0-9.]+(?:e-?[0-9]+)?)");
    const auto channel = [](const std::string& percent) { return int(std::lround(std::stod(percent) * 2.55)); };
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        if (std::abs(channel(m[1]) - colour.red()) > 1 || std::abs(channel(m[2]) - colour.green()) > 1 ||
            std::abs(channel(m[3]) - colour.blue()) > 1)
            continue;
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
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
            const double x = t[0] * xy[i] + t[2] * xy[i + 1] + t[4], y = t[1] * xy[i] + t[3] * xy[i + 1] + t[5];
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (left > right) return {};
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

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
    if (parts.size() != 2) return {};
    return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace dorn::test
