// The picture list's hot paths: a 12-megapixel JPEG to a 200 × 200 thumbnail, one row of
// scrolling on a page of ready thumbnails (the redraw included), and FileSort of 10,000 items.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "bench/support/qt_bench_main.h"
#include "picturelist/filmo2.h"
#include "picturelist/m_Lead.h"

using namespace dorn;
using namespace dorn::picturelist;

namespace {

// A photograph-like 4000 × 3000 JPEG at quality 90: gradients with grain of the given
// amplitude. The decoder reads every coded bit whatever the scale, so the time follows the
// file's size: grain 8 gives about 2 MB, as a camera's 12-megapixel picture, grain 24 about
// 4.7 MB, a hard case.
std::string photo12mp(int grain) {
    static QTemporaryDir dir;
    static std::map<int, std::string> made;
    if (auto it = made.find(grain); it != made.end()) return it->second;
    const std::string path = [&] {
        QImage img(4000, 3000, QImage::Format_RGB32);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-grain, grain);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = qRgb(std::clamp(x / 16 + noise(rng), 0, 255), std::clamp(y / 12 + noise(rng), 0, 255),
                               std::clamp((x + y) / 28 + noise(rng), 0, 255));
        }
        const std::string p = QDir(dir.path()).filePath(QString("photo%1.jpg").arg(grain)).toStdString();
        img.save(QString::fromStdString(p), "jpeg", 90);
        return p;
    }();
    return made[grain] = path;
}

void BM_Thumbnail12MegapixelJpeg(benchmark::State& state) {
    const std::string path = photo12mp(static_cast<int>(state.range(0)));
    state.counters["MB"] = static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
    for (auto _ : state) {
        QImage t = m_Lead::readScaled(path, QSize(200, 200));
        benchmark::DoNotOptimize(t.constBits());
        if (t.size() != QSize(200, 200)) state.SkipWithError("no thumbnail");
    }
}
BENCHMARK(BM_Thumbnail12MegapixelJpeg)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

// The whole add of one such file: decode, item, and the cell drawn.
void BM_FileAdd12MegapixelJpeg(benchmark::State& state) {
    const std::string path = photo12mp(8);
    auto c = com::makeObject<Filmo2>();
    c->put_ImgWidth(200);
    c->put_ImgHeight(200);
    c->resize(900, 700);
    for (auto _ : state) {
        c->FileAdd(path, "photo", c->fileCount() > 0 ? 1 : -1);
    }
}
BENCHMARK(BM_FileAdd12MegapixelJpeg)->Unit(benchmark::kMillisecond);

// One row step on a 1280 × 1024 control of 200 × 200 thumbnails, with the repaint it causes.
void BM_ScrollOneRow(benchmark::State& state) {
    auto c = com::makeObject<Filmo2>();
    c->put_ImgWidth(200);
    c->put_ImgHeight(200);
    c->resize(1280, 1024);
    QImage thumb(200, 200, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    auto picture = makePicture(thumb);
    for (int i = 0; i < 1000; ++i) c->Add("/photos/p" + std::to_string(i) + ".jpg", "写真 " + std::to_string(i),
                                          picture.get(), -1, false);
    c->ReVeiw();
    QImage screen(c->size(), QImage::Format_ARGB32_Premultiplied);
    const int max = c->scrollBar()->maximum();
    int row = 0;
    for (auto _ : state) {
        row = row >= max ? 0 : row + 1;
        c->scrollToRow(row);
        c->render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["rows"] = c->rows();
    state.counters["columns"] = c->columns();
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMillisecond);

void BM_FileSort10000(benchmark::State& state) {
    auto c = com::makeObject<Filmo2>();
    QImage thumb(8, 8, QImage::Format_RGB32);
    thumb.fill(Qt::gray);
    auto picture = makePicture(thumb);
    constexpr int n = 10000;
    for (int i = 0; i < n; ++i) c->Add("/p/" + std::to_string(i), "x", picture.get(), -1, false);
    std::mt19937 rng(11);
    const char* words[] = {"現場", "photo", "Bridge", "北側", "river", "道路", "Site", "east"};
    std::vector<std::string> titles(n);
    for (auto& t : titles) t = std::string(words[rng() % 8]) + " " + std::to_string(rng() % 100000);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= n; ++i) c->put_FileTitle(static_cast<std::int16_t>(i), titles[i - 1]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(c->FileSort());
    }
}
BENCHMARK(BM_FileSort10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
