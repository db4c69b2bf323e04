// The page objects: one hover hit test over 200 objects whose lines hold 10,000 points, one
// drag step of a turned rectangle, and the picture object's second Draw of a 12-megapixel
// photograph painted at screen size, beside its first decode.

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/picture_cache.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_folder.h"
#include "common/ui/page_document.h"

using namespace dorn;
using namespace dorn::printobjects;

namespace {

struct Form : PrintForm {
    double TwipsPerPixelX() const override { return 15; }
    double TwipsPerPixelY() const override { return 15; }
};

struct Page {
    Form form;
    ui::PageDocument doc;
    Page() {
        doc.startDoc();
        doc.endDoc();
    }
};

// 200 objects: 50 lines of 200 points each, 75 rectangles and ellipses, 75 pictures; drawn
// once selected, so every test runs.
std::vector<std::unique_ptr<PrintObject>> objects(Page& page) {
    std::vector<std::unique_ptr<PrintObject>> list;
    QRandomGenerator rnd(3);
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<PrintObject> o;
        if (i % 4 == 0) {
            auto l = std::make_unique<clsLine>();
            for (int k = 0; k < 200; ++k) l->AddXY(float(rnd.bounded(11906)), float(rnd.bounded(16838)));
            l->Weight = 1;
            o = std::move(l);
        } else if (i % 4 == 1 || i % 4 == 2) {
            auto r = std::make_unique<clsRect>();
            r->Left = rnd.bounded(10000), r->Top = rnd.bounded(15000), r->RotateDeg = rnd.bounded(360);
            r->Mode = std::int16_t(i % 2);
            o = std::move(r);
        } else {
            auto p = std::make_unique<clsPic>();
            p->Left = rnd.bounded(10000), p->Top = rnd.bounded(15000), p->Width = 1500, p->Height = 1000;
            o = std::move(p);
        }
        o->Initialize(&page.form, &page.doc);
        o->Selected = true;
        list.push_back(std::move(o));
    }
    page.doc.beginOverlay();
    for (auto& o : list) o->Draw();
    page.doc.endOverlay();
    return list;
}

void BM_HoverHitTestOver200Objects(benchmark::State& state) {
    Page page;
    auto list = objects(page);
    std::int64_t hits = 0;
    for (auto _ : state) {
        // From the top down, as the editor asks, at a point most objects miss.
        for (auto it = list.rbegin(); it != list.rend(); ++it) hits += (*it)->HitTest(11000, 16500) != 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["linePoints"] = 10000;
}

void BM_ChangeSizeOfATurnedRectangle(benchmark::State& state) {
    Page page;
    clsRect r;
    r.Initialize(&page.form, &page.doc);
    r.Left = 3000, r.Top = 3000, r.RotateDeg = 37;
    r.SetDragStartXY(5500, 4500);
    float x = 5500;
    for (auto _ : state) {
        r.ChangeSize(9, x, 4700);
        x += 0.5f;
        if (x > 7000) x = 5500;
        benchmark::DoNotOptimize(r.Width);
    }
}

std::string photo() {
    static const std::string path = [] {
        QImage img(4000, 3000, QImage::Format_RGB32);
        QPainter p(&img);
        QRandomGenerator rnd(11);
        img.fill(Qt::darkGreen);
        for (int i = 0; i < 3000; ++i) p.fillRect(rnd.bounded(4000), rnd.bounded(3000), 60, 40, QColor::fromRgb(rnd.generate()));
        p.end();
        const std::string file = bench::ScratchPath("photo.jpg").string();
        img.save(QString::fromStdString(file), "JPEG", 85);
        return file;
    }();
    return path;
}

void BM_FirstDecodeOf12MpJpeg(benchmark::State& state) {
    const QString file = QString::fromStdString(photo());
    for (auto _ : state) {
        QImageReader reader(file);
        reader.setAutoTransform(false);
        benchmark::DoNotOptimize(reader.read());
    }
}

// The picture object 8 x 6 cm on the 96-dpi preview page: Draw, then the overlay painted.
void BM_SecondDrawOf12MpJpegAtScreenSize(benchmark::State& state) {
    Page page;
    clsPic pic;
    pic.Initialize(&page.form, &page.doc);
    pic.Left = 1440, pic.Top = 1440, pic.Width = 4535, pic.Height = 3402, pic.Stretch = true;
    pic.FileName = photo();
    ClearPictureCache();
    QImage screen(794, 1123, QImage::Format_RGB32);
    auto drawOnce = [&] {
        page.doc.beginOverlay();
        pic.Draw();
        page.doc.endOverlay();
        QPainter p(&screen);
        p.scale(96 / 1440.0, 96 / 1440.0);
        ui::replay(p, page.doc.overlay());
    };
    drawOnce();  // the first: decoded here
    for (auto _ : state) drawOnce();
}

}  // namespace

BENCHMARK(BM_HoverHitTestOver200Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeSizeOfATurnedRectangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDecodeOf12MpJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondDrawOf12MpJpegAtScreenSize)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
