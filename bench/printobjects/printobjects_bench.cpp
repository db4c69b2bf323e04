// The page objects: one hover hit test over 200 objects whose lines hold 10,000 points, one
// drag step of a turned rectangle, the picture object's second Draw of a 12-megapixel
// photograph painted at screen size, beside its first decode; one overlay pass of 50 objects
// (a 20 x 10 table, five legends of 20 rows, ten picture reports with cached photos) drawn
// and painted on the preview page, beside the same commands painted straight onto an
// image; and a 100 x 20 table drawn and painted.

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/printobjects/objects/picture_cache.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_folder.h"
#include "common/com/dispatch.h"
#include "common/ui/page_document.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

#include <fstream>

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

// A map control with line types of three kinds: plain dashes, a user dash pattern, ticks.
struct MapWithLineTypes {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    std::vector<std::int32_t> codes;
    MapWithLineTypes() {
        const auto file = bench::ScratchPath("line.dat");
        std::ofstream(file) << "SYS,0,solid\r\nSYS,1,dash\r\nUSERA,10,dashes,2,12,4\r\nUSERB,30,ticks,6,5,90,0,1\r\n";
        ctrl->setPixelMetric(3780);
        ctrl->KvrInit();
        codes.resize(std::size_t(ctrl->KvrReadLineTypeData(file.string())));
        ctrl->KvrGetLineType(codes);
    }
};

// Ten different photographs of 3 megapixels, written once.
std::string reportPhoto(int i) {
    static std::vector<std::string> paths;
    if (paths.empty()) {
        QRandomGenerator rnd(5);
        for (int k = 0; k < 10; ++k) {
            QImage img(2000, 1500, QImage::Format_RGB32);
            img.fill(QColor::fromRgb(rnd.generate()));
            QPainter p(&img);
            for (int n = 0; n < 800; ++n) p.fillRect(rnd.bounded(2000), rnd.bounded(1500), 50, 30, QColor::fromRgb(rnd.generate()));
            p.end();
            paths.push_back(bench::ScratchPath("report" + std::to_string(k) + ".jpg").string());
            img.save(QString::fromStdString(paths.back()), "JPEG", 85);
        }
    }
    return paths[std::size_t(i)];
}

// A table of cols x rows cells, each with a text.
std::unique_ptr<clsTable> filledTable(int cols, int rows) {
    auto t = std::make_unique<clsTable>();
    t->CreateTable(cols, rows);
    for (int c = 1; c <= cols; ++c) t->SetColWidthPt(c, 1.0f / float(cols));
    for (int r = 1; r <= rows; ++r) {
        t->SetRowHeightPt(r, 1.0f / float(rows));
        for (int c = 1; c <= cols; ++c) {
            t->SetText(c, r, "値" + std::to_string(r * 100 + c));
            t->SetCell(c, r, 0, 0xFFFFFF, 6);
        }
    }
    return t;
}

// 50 objects over an A4 page: the table, five legends, ten reports and 34 boxes of text,
// scale bars and north arrows.
std::vector<std::unique_ptr<PrintObject>> overlayObjects(Page& page, MapWithLineTypes& map) {
    std::vector<std::unique_ptr<PrintObject>> list;
    QRandomGenerator rnd(9);
    auto table = filledTable(10, 20);
    table->Left = 600, table->Top = 600, table->Width = 6000, table->Height = 4000;
    table->Initialize(&page.form, &page.doc);
    list.push_back(std::move(table));
    for (int i = 0; i < 5; ++i) {
        auto l = std::make_unique<clsLegend>();
        l->Initialize(&page.form, map.ctrl.get(), &page.doc, map.codes);
        l->Left = 7000, l->Top = 600 + i * 3000, l->Width = 3000, l->Height = 2900;
        l->ClearList();
        for (int r = 0; r < 20; ++r) {
            const std::int16_t kind = std::int16_t(1 + r % 3);
            l->AddList("凡例" + std::to_string(r), kind, std::int16_t(kind == 2 ? r % 4 : r % 7), std::int32_t(rnd.generate() & 0xFFFFFF), "");
        }
        list.push_back(std::move(l));
    }
    for (int i = 0; i < 10; ++i) {
        auto r = std::make_unique<clsPicReport>();
        r->Initialize(&page.form, &page.doc);
        r->Left = 600 + (i % 2) * 3200, r->Top = 5000 + (i / 2) * 2300, r->Width = 3000, r->Height = 2200;
        r->ImgFileName = reportPhoto(i);
        r->Text1 = "写真の説明" + std::to_string(i);
        list.push_back(std::move(r));
    }
    for (int i = 0; i < 34; ++i) {
        std::unique_ptr<BoxObject> o;
        if (i % 3 == 0) {
            auto t = std::make_unique<clsText>();
            t->Text = "本文" + std::to_string(i);
            o = std::move(t);
        } else if (i % 3 == 1) {
            auto s = std::make_unique<clsScale>();
            s->Show = true, s->Zoom = 2500 * (1 + i);
            o = std::move(s);
        } else {
            auto n = std::make_unique<clsNorth>();
            n->Show = true, n->setAngle(std::int16_t(i * 10));
            o = std::move(n);
        }
        o->Initialize(&page.form, &page.doc);
        o->Left = rnd.bounded(9000), o->Top = rnd.bounded(14000);
        list.push_back(std::move(o));
    }
    return list;
}

void drawAll(Page& page, const std::vector<std::unique_ptr<PrintObject>>& list) {
    page.doc.beginOverlay();
    for (const auto& o : list) o->Draw();
    page.doc.endOverlay();
}

QImage previewImage() {
    QImage img(794, 1123, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// What the editor does after each release: every object draws, then the page is painted.
void BM_OverlayOf50ObjectsDrawnAndPainted(benchmark::State& state) {
    Page page;
    MapWithLineTypes map;
    const auto list = overlayObjects(page, map);
    drawAll(page, list);  // the photos decoded here
    QImage img = previewImage();
    for (auto _ : state) {
        drawAll(page, list);
        QPainter p(&img);
        p.scale(96 / 1440.0, 96 / 1440.0);
        page.doc.paintPage(p);
    }
    state.counters["commands"] = double(page.doc.overlay().commands.size());
}

// The same commands, recorded once, painted straight onto the image.
void BM_SameCommandsPaintedStraight(benchmark::State& state) {
    Page page;
    MapWithLineTypes map;
    const auto list = overlayObjects(page, map);
    drawAll(page, list);
    QImage img = previewImage();
    for (auto _ : state) {
        QPainter p(&img);
        p.scale(96 / 1440.0, 96 / 1440.0);
        p.fillRect(QRectF(0, 0, 11906, 16838), Qt::white);
        ui::replay(p, page.doc.overlay());
    }
}

// 2,000 cells with their texts, drawn and painted.
void BM_Table100x20DrawnAndPainted(benchmark::State& state) {
    Page page;
    auto table = filledTable(20, 100);
    table->Initialize(&page.form, &page.doc);
    table->Left = 300, table->Top = 300, table->Width = 11000, table->Height = 16000;
    QImage img = previewImage();
    for (auto _ : state) {
        page.doc.beginOverlay();
        table->Draw();
        page.doc.endOverlay();
        QPainter p(&img);
        p.scale(96 / 1440.0, 96 / 1440.0);
        page.doc.paintPage(p);
    }
}

}  // namespace

BENCHMARK(BM_HoverHitTestOver200Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeSizeOfATurnedRectangle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDecodeOf12MpJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondDrawOf12MpJpegAtScreenSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayOf50ObjectsDrawnAndPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameCommandsPaintedStraight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table100x20DrawnAndPainted)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
