/*
 * Fills a store with one fixed set of layers, groups and data that tests can share. Layers come
 * first, then each group, then its data and their points, text or colours, because every later
 * call finds its target by the layer code, group number and datum id given before. The data range
 * from fully styled to empty. Results of the calls are not checked here, so a call that fails
 * shows up later as missing content.
 */
#include "sample_store.h"

#include <vector>

namespace dorn::mapcontrol::testing {

void fillSampleStore(CMapDataStore& s) {
    s.Init();
    s.MakeLayer("ROAD", LTypeLine);
    s.MakeLayer("MESH", LTypeMesh);
    s.MakeLayer("NAME", LTypeText);
    s.MakeLayer("EMPTY", LTypePoint);
    {
        // Slot 0 is ROAD because it is the first layer made; putting another before it would send
        // these values to the wrong record.
        LayerRecord& l = s.layerMutable(0);
        l.name = "道路";
        l.index = 30;
        l.color = 0x00112233;
        l.color2 = 0x00445566;
        l.lineType = 3;
        l.lineSize = 2;
        l.polygonType = 4;
        l.pointType = 5;
        l.display = 1;
        l.outlineMode = 0;
        l.extraFlag = 1;
        l.fillMode = 0;
        l.imgDisplay = 1;
        l.imgPos = 6;
        l.imgFile = "bmp/道.bmp";
        l.imgActFile = "bmp/act.bmp";
        l.bmWidth = 16;
        l.bmHeight = 17;
        l.imgMinScale = 100.5;
        l.imgMaxScale = 25000.25;
        l.active = 1;
        l.editFlag = 1;
    }
    s.SetSubLayer("ROAD", "sub", 1, 1, 2, 3, 0xFF, 0);
    s.AllocGroup("ROAD", 1, LTypeLine, "a/road.arc", 30, 1000.0, 2000.0);
    s.AddDatum("ROAD", 1, 11, 5);
    // These fractions are sums of powers of two, so a double holds them exactly.
    const std::vector<double> x1{0.5, 10.25, 20.125}, y1{1.5, -2.75, 3.0}, z1{0.0, 4.5, -1.25};
    s.AddDatumEx("ROAD", 1, 11, x1, y1, z1);
    s.AddDatum("ROAD", 1, 12, 200);  // does not fit the file's 8 bits
    const std::vector<double> x2{-30.0, -40.0}, y2{50.0, 60.5}, z2{0.0, 0.0};
    s.AddDatumEx("ROAD", 1, 12, x2, y2, z2);
    s.SetDatumText("ROAD", 1, 12, -35.0, 55.25, "国道,一号");
    LabelStyle st;
    st.fontName = "ＭＳ ゴシック";
    st.size = 12;
    st.style = 3;
    st.pos = 6;
    st.angle = 22.5;
    st.fill = 1;
    st.underline = 1;
    st.strike = 0;
    st.foreColor = 0x000000FF;
    st.backColor = 0x00FFEEDD;
    s.SetDatumTextStyle("ROAD", 1, 12, st);
    s.SetDatumSubLayer("ROAD", 1, 12, 1);

    s.AllocGroup("MESH", 2, LTypeMesh, "", 20, -5.0, 7.5);
    s.AddDatum("MESH", 2, 1, 0);
    const std::vector<double> mx{0, 1, 0, 1, 0, 1}, my{0, 0, 1, 1, 2, 2}, mz{1, 2, 3, 4, 5, 6.5};
    // The 2 by 3 mesh takes six points, with x changing fastest. The flags and colours below also
    // have six entries, one per point.
    s.AddMeshDatum("MESH", 2, 1, 2, 3, mx, my, mz);
    const std::vector<std::uint8_t> flags{0xFF, 0, 0xFF, 0xFF, 7, 0};
    s.SetMeshUseFlag("MESH", 2, 1, flags);
    const std::vector<COLORREF> colors{0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF, 0, 0x00123456};
    s.SetMeshColor("MESH", 2, 1, colors);

    // Group number 1 is used under ROAD too, so a group is identified by code and number together.
    s.AllocGroup("NAME", 1, LTypeText, "", 10, 0, 0);
    s.AddDatum("NAME", 1, 7, 0);
    const std::vector<double> px{100}, py{200}, pz{0};
    s.AddDatumEx("NAME", 1, 7, px, py, pz);
    s.SetDatumText("NAME", 1, 7, 100, 205, "station");
    // This datum gets neither points nor text.
    s.AddDatum("NAME", 1, 8, -1);

    // A group without any data.
    s.AllocGroup("EMPTY", 9, LTypePoint, "", 5, 0, 0);
}

}  // namespace dorn::mapcontrol::testing
