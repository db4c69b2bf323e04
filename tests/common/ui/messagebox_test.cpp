/*
 * Checks that a live MessageBoxRecorder answers MsgBox calls and records them, that the innermost
 * recorder gets the box, and that a box without one ends the process.
 */
#include <gtest/gtest.h>

#include "common/ui/messagebox.h"

using namespace dorn::ui;

TEST(MessageBox, RecorderAnswersFromItsQueueThenWithTheDefaultButton) {
    MessageBoxRecorder rec;
    rec.answer(ResNo);
    // This uses up the only queued answer; the next two boxes get their default buttons, such as
    // ResNo for YesNo with DefaultButton2.
    EXPECT_EQ(MsgBox("保存しますか？", YesNoCancel | Question, "確認"), ResNo);
    EXPECT_EQ(MsgBox("続けますか？", YesNo | DefaultButton2), ResNo);
    EXPECT_EQ(MsgBox("エラー", OkOnly | Critical, "エラーメッセージ"), ResOk);
    // Asserted, since the indexing below needs these entries.
    ASSERT_EQ(rec.boxes().size(), 3u);
    EXPECT_EQ(rec.boxes()[0].text, "保存しますか？");
    EXPECT_EQ(rec.boxes()[0].title, "確認");
    EXPECT_EQ(rec.boxes()[2].style, OkOnly | Critical);
}

TEST(MessageBox, RecordersNestAndRestore) {
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        MsgBox("inner");
        EXPECT_EQ(inner.boxes().size(), 1u);
    }
    // With inner destroyed, this box must reach outer, whose single entry also shows it missed the
    // inner one.
    MsgBox("outer");
    ASSERT_EQ(outer.boxes().size(), 1u);
    EXPECT_EQ(outer.boxes()[0].text, "outer");
}

// The test programs, like the benchmark programs, stop at a box that no handler answers
// and name it, rather than wait for a click that never comes.
TEST(MessageBoxDeathTest, ABoxNoOneAnswersEndsTheRunNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MsgBox("取り込める図形がありません。", OkOnly | Exclamation, "確認"),
                 "no one answers: \"取り込める図形がありません。\" \\(title \"確認\"\\)");
}

TEST(MessageBox, DefaultAnswers) {
    // The last row names a third button that OkOnly lacks, and still expects ResOk.
    struct Case {
        int style, answer;
    } cases[] = {
        {OkOnly, ResOk},           {OkCancel, ResOk},
        {OkCancel | DefaultButton2, ResCancel},
        {YesNoCancel | DefaultButton3, ResCancel},
        {AbortRetryIgnore | DefaultButton2, ResRetry},
        {YesNo | Exclamation, ResYes},
        {OkOnly | DefaultButton3, ResOk},
    };
    for (const auto& c : cases) EXPECT_EQ(defaultAnswer(c.style), c.answer) << c.style;
}
