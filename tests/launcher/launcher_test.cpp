// The launcher's splash: when it starts the main program, with what, and that it ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "launcher/FormStart.h"
#include "tests/support/test_paths.h"

namespace dorn::launcher {
namespace {

// One request to start a program, with the values the form handed over.
struct Start {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
};

struct Splash {
    // Declared before the form, so the list exists when the callback can first run and is
    // destroyed after the form.
    std::vector<Start> starts;
    FormStart form;
    // The callback only notes the request and reports success, so no program is really started.
    explicit Splash(std::vector<std::string> args)
        : form(std::move(args), "/opt/dorn", [this](const std::string& p, const std::vector<std::string>& a,
                                                    const std::string& f) {
              starts.push_back({p, a, f});
              return true;
          }) {
        form.show();
    }
};

TEST(Launcher, StartsTheMainProgramAtTheSecondTick) {
    const std::vector<std::string> args = {"\"/home/u/my maps/a.kvp\"", "--x"};
    Splash s(args);
    EXPECT_EQ(s.form.Timer1()->interval(), 3000);
    EXPECT_TRUE(s.form.Timer1()->isActive());
    s.form.OnTimer();  // 3 s: only the flag
    EXPECT_TRUE(s.starts.empty());
    EXPECT_TRUE(s.form.isVisible());
    s.form.OnTimer();  // 6 s
    ASSERT_EQ(s.starts.size(), 1u);
    EXPECT_EQ(s.starts[0].program, "/opt/dorn/Dorn");
    // The quotes around the path belong to the argument and are handed on unchanged.
    EXPECT_EQ(s.starts[0].arguments, args);
    EXPECT_EQ(s.starts[0].folder, "/opt/dorn");
    EXPECT_FALSE(s.form.isVisible());
    EXPECT_FALSE(s.form.Timer1()->isActive());
}

TEST(Launcher, AClickOnThePictureOrThePromptStartsAtOnce) {
    for (int target = 0; target < 2; ++target) {
        Splash s({});
        QWidget* w = target == 0 ? static_cast<QWidget*>(s.form.TarsvikPic()) : s.form.Label2();
        QTest::mouseClick(w, Qt::LeftButton);
        ASSERT_EQ(s.starts.size(), 1u);
        EXPECT_TRUE(s.starts[0].arguments.empty());
        EXPECT_FALSE(s.form.isVisible());
        // No tick follows.
        s.form.OnTimer();
        // A start by timer takes two ticks, so one tick alone would not show that the click has
        // ended the countdown.
        s.form.OnTimer();
        EXPECT_EQ(s.starts.size(), 1u);
    }
    Splash s({});
    // The title picture is no start button: a click on it leaves the splash waiting.
    QTest::mouseClick(s.form.TitlePic(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(s.starts.empty());
    EXPECT_TRUE(s.form.isVisible());
    EXPECT_EQ(s.form.Label2()->text(), "Click to Start");
}

TEST(Launcher, TheTimerRunsByItself) {
    Splash s({});
    // Shortens the 3000 ms interval. The ticks now come from the event loop that qWait runs, not
    // from direct calls.
    s.form.Timer1()->setInterval(20);
    QElapsedTimer t;
    t.start();
    while (s.starts.empty() && t.elapsed() < 2000) QTest::qWait(5);
    ASSERT_EQ(s.starts.size(), 1u);
    // Two intervals make 40 ms, and 2 ms are left for timer rounding. A start at the first tick,
    // near 20 ms, would still fail.
    EXPECT_GE(t.elapsed(), 38);  // two intervals, never one
}

TEST(Launcher, HandsItsArgumentsOnOneByOne) {
    test::TempDir dir;
    const auto script = dir / "Dorn";
    const auto out = dir / "args.txt";
    test::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out.string() + "\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Quotes, an empty string and a blank are the cases that a command line joined into one string
    // would lose or split.
    ASSERT_TRUE(FormStart::startDetached(script.string(), {"\"a b.kvp\"", "", "x y"}, dir.path().string()));
    QElapsedTimer t;
    // The program runs detached, so its output is polled until the last argument is there, for at
    // most 5 s.
    t.start();
    while (test::readFile(out).find("[x y]") == std::string::npos && t.elapsed() < 5000) QTest::qWait(10);
    EXPECT_EQ(test::readFile(out), "[\"a b.kvp\"]\n[]\n[x y]\n");
}

}  // namespace
}  // namespace dorn::launcher
