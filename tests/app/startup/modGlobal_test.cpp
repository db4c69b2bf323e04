/*
 * Covers the containers and range tests of the shared program state: the one-based Table, the
 * scale limits of rasters and of the project, and the holder that creates a form on demand. The
 * scale limits of the project are globals, so the test that sets them puts them back to zero.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "app/startup/form_instance.h"
#include "app/startup/modGlobal.h"

using namespace dorn;

TEST(ModGlobal, TablesAreOneBased) {
    Table<LayerEntry> t;
    EXPECT_EQ(t.UBound(), 0);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.begin(), t.end());
    LayerEntry l;
    l.Code = "ADD0001";
    // append returns the index of the new row, and the first row is 1, so UBound is also the
    // number of rows.
    EXPECT_EQ(t.append(l), 1);
    EXPECT_EQ(t[1].Code, "ADD0001");
    t.resize(3);
    EXPECT_EQ(t.UBound(), 3);
    EXPECT_EQ(t[1].Code, "ADD0001");  // kept by the resize
    t.reset();
    EXPECT_EQ(t.UBound(), 0);
    EXPECT_THROW(t[1], std::out_of_range);
}

TEST(ModGlobal, RasterAndZoomRanges) {
    RasterSettingEntry r;
    r.Show = -1;
    r.MinScale = 1000;
    r.MaxScale = vb::Currency::fromDouble(50000);
    // Both ends of the range count as visible, but Show at 0 hides the raster at every scale.
    EXPECT_TRUE(modGlobal::RasterVisibleAt(r, 1000));
    EXPECT_TRUE(modGlobal::RasterVisibleAt(r, 50000));
    EXPECT_FALSE(modGlobal::RasterVisibleAt(r, 999));
    EXPECT_FALSE(modGlobal::RasterVisibleAt(r, 50001));
    r.Show = 0;
    for (double z : {1000.0, 20000.0, 50000.0}) EXPECT_FALSE(modGlobal::RasterVisibleAt(r, z));

    // A project limit of 0 means no limit on that side, so with only the minimum set a huge scale
    // still passes.
    modGlobal::ProjMinScale = 0;
    modGlobal::ProjMaxScale = 0;
    EXPECT_TRUE(modGlobal::ZoomInsideProjectBounds(1));
    EXPECT_TRUE(modGlobal::ZoomInsideProjectBounds(1e9));
    modGlobal::ProjMinScale = 500;
    EXPECT_FALSE(modGlobal::ZoomInsideProjectBounds(499));
    EXPECT_TRUE(modGlobal::ZoomInsideProjectBounds(1e9));
    modGlobal::ProjMaxScale = 100000;
    EXPECT_TRUE(modGlobal::ZoomInsideProjectBounds(100000));
    EXPECT_FALSE(modGlobal::ZoomInsideProjectBounds(100001));
    modGlobal::ProjMinScale = modGlobal::ProjMaxScale = 0;
}

namespace {

class frmProbe : public QDialog {
public:
    int value = 0;
};

}  // namespace

TEST(ModGlobal, FormInstanceComesBackFreshAfterUnload) {
    FormInstance<frmProbe> form;
    // Constructing the holder creates no form; the first use through the arrow does.
    EXPECT_FALSE(form.isLoaded());
    form->value = 7;
    EXPECT_TRUE(form.isLoaded());
    EXPECT_EQ(form->value, 7);  // the same instance on every reference
    form.unload();
    EXPECT_FALSE(form.isLoaded());
    // The arrow has made a new form, so the 7 set before the unload is gone.
    EXPECT_EQ(form->value, 0);
    // Deleted by other means (close with delete-on-close) counts as unloaded too.
    delete &form.get();
    EXPECT_FALSE(form.isLoaded());
}
