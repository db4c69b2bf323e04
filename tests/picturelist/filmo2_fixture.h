#pragma once
// A picture-list control on a shown host widget (so that resizes lay it out at once), with
// small images made on the spot and the events it raises.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

#include "common/com/dispatch.h"
#include "picturelist/filmo2.h"
#include "tests/support/test_paths.h"

namespace dorn::picturelist::test {

// stem, the number and the rest joined (appended one by one: GCC 12 warns falsely on a
// literal + string chain).
inline std::string numbered(const char* stem, int n, const char* rest = "") {
    std::string s(stem);
    s.append(std::to_string(n)).append(rest);
    return s;
}

struct RaisedEvent {
    com::DISPID id;
    std::vector<com::Variant> args;  // dereferenced
};

class Filmo2Test : public ::testing::Test {
protected:
    // A control of w × h pixels (4800 × 3600 twips by default).
    com::ComPtr<Filmo2> make(int w = 320, int h = 240) {
        auto c = com::makeObject<Filmo2>(&host_);
        host_.resize(std::max(w, 1) + 10, std::max(h, 1) + 10);
        host_.show();
        c->resize(w, h);
        c->show();
        return c;
    }

    // Records every event of c from now on.
    void listen(Filmo2* c) {
        sink_ = com::makeObject<com::EventSink>([this](com::DISPID id, std::span<com::Variant> args) {
            RaisedEvent e{id, {}};
            for (auto& a : args) e.args.push_back(a.deref());
            events_.push_back(std::move(e));
        });
        // Through a reference: GCC's sanitizer build warned of the null check a pointer cast
        // takes.
        com::IDispatch& source = *c;
        ASSERT_EQ(com::connectEvents(&source, com::Guid{}, sink_.get(), conn_), com::S_OK);
    }

    std::vector<com::DISPID> eventIds() const {
        std::vector<com::DISPID> ids;
        for (const auto& e : events_) ids.push_back(e.id);
        return ids;
    }

    // An image file of one colour (Qt's writer for the format named by the extension).
    std::string image(const std::string& name, int w = 64, int h = 48, QColor colour = Qt::red) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const std::string path = (dir_ / name).string();
        const auto dot = name.rfind('.');
        EXPECT_TRUE(img.save(QString::fromStdString(path), name.substr(dot + 1).c_str())) << path;
        return path;
    }

    std::string textFile(const std::string& name, const std::string& text = "memo\n") {
        const std::string path = (dir_ / name).string();
        dorn::test::writeFile(path, text);
        return path;
    }

    void TearDown() override {
        conn_.disconnect();
    }

    QWidget host_;
    dorn::test::TempDir dir_;
    std::vector<RaisedEvent> events_;

private:
    com::ComPtr<com::EventSink> sink_;
    com::EventConnection conn_;
};

}  // namespace dorn::picturelist::test
