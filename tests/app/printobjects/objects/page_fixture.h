#pragma once
// An A4 page document and an editor window of 15 twips a pixel for the page-object tests.

#include <gtest/gtest.h>

#include "app/printobjects/objects/PrintObject.h"
#include "common/ui/page_document.h"

namespace dorn::printobjects {

struct FixedForm : PrintForm {
    double x = 15, y = 15;
    double TwipsPerPixelX() const override { return x; }
    double TwipsPerPixelY() const override { return y; }
};

class PageFixture : public ::testing::Test {
protected:
    PageFixture() {
        page.startDoc();
        page.endDoc();
    }
    void init(PrintObject& o) { o.Initialize(&form, &page); }
    FixedForm form;
    ui::PageDocument page;
};

}  // namespace dorn::printobjects
