/*
 * Follows painters registered under integer ids: they can be looked up until released, by hand or
 * by the end of a PainterHandle's scope, after which the lookup gives null.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "common/com/handles.h"

using namespace dorn::com;

TEST(Handles, PaintersTravelAsSmallIds) {
    QImage img(4, 4, QImage::Format_ARGB32);
    QPainter a(&img);
    // Compared again at the end, so both registrations must have been undone and the null painter
    // must not have added one.
    int32_t before = handleCount();
    int32_t idA, idB;
    {
        PainterHandle ha(&a);
        idA = ha.id();
        QPainter* other = reinterpret_cast<QPainter*>(&img);  // only its identity matters here
        idB = registerPainter(other);
        EXPECT_GT(idA, 0);
        EXPECT_NE(idA, idB);
        EXPECT_EQ(painterFromHandle(idA), &a);
        EXPECT_EQ(painterFromHandle(idB), other);
        releaseHandle(idB);
        EXPECT_EQ(painterFromHandle(idB), nullptr);
    }
    EXPECT_EQ(painterFromHandle(idA), nullptr);
    EXPECT_EQ(painterFromHandle(0), nullptr);
    EXPECT_EQ(painterFromHandle(-5), nullptr);
    EXPECT_EQ(registerPainter(nullptr), 0);
    EXPECT_EQ(handleCount(), before);
    releaseHandle(12345678);  // unknown ids are ignored
    a.end();
}
