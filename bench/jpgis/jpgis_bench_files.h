/*
 * Generates two synthetic JPGIS documents, one of about 100 million bytes and one of about 50
 * million, for readers to be measured on. Each generator appends numbered features to a string,
 * streams it out and counts its bytes until the target is reached, taking positions from one
 * shared formula, so the content is the same on every run. The finished path is kept in a
 * function-local static: the first call in a process writes the file and later calls only return
 * the path. The target folder has to exist beforehand.
 */
#pragma once
// The big JPGIS files of the benchmarks, written once per process into a folder.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace dorn::bench {

namespace fs = std::filesystem;

// Position k of feature i as two numbers with a space between. Features fill rows of 1000, and the
// integer division i / 1000 picks the row: i = 2005, k = 2 gives "35.003560 139.001840". With k at
// most 3 the offset stays within 0.00009, well under the 0.0007 step between neighbours.
inline std::string coordinate(int i, int k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f %.6f", 35.0 + (i % 1000) * 0.0007 + k * 0.00003, 139.0 + (i / 1000) * 0.0009 + k * 0.00002);
    return buf;
}

// Two point features for every line feature of four positions, each with an id that is
// no attribute and two attributes.
inline const fs::path& jpgisSecondGeneration(const fs::path& dir) {
    // The folder counts only on the first call; a later call with another one still gets the first
    // path. The stream closes when the lambda returns, so the file is flushed before a caller sees
    // the path.
    static const fs::path path = [&] {
        const fs::path p = dir / "gen2.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GI xmlns:jps=\"http://example.org/jpgis/standardSchemas2.1\">\n<dataset>\n";
        std::string s;
        std::size_t written = 0;
        // The size is tested before each feature, so the last one may run slightly past the limit.
        // A stream that fails ends the loop early.
        for (int i = 0; out && written < 100'000'000; ++i) {
            s.clear();
            const std::string n = std::to_string(i);
            s.append("<Spot id=\"K").append(n).append("\">\n<fid>f-").append(n).append("</fid>\n");
            s.append("<name>地点 ").append(n).append("</name>\n<kind>").append(std::to_string(i % 7)).append("</kind>\n");
            // Numbers 0 and 1 become points, 2 a curve, 3 and 4 points again, 5 a curve.
            if (i % 3 != 2) {
                s.append("<pos><jps:GM_Point><jps:position><jps:coordinate>").append(coordinate(i, 0)).append("</jps:coordinate></jps:position></jps:GM_Point></pos>\n");
            } else {
                s.append("<loc><jps:GM_Curve><jps:segment><jps:GM_LineString><jps:controlPoint><jps:GM_PointArray>\n");
                for (int k = 0; k < 4; ++k)
                    s.append("<jps:column><jps:direct><jps:coordinate>").append(coordinate(i, k)).append("</jps:coordinate></jps:direct></jps:column>\n");
                s.append("</jps:GM_PointArray></jps:controlPoint></jps:GM_LineString></jps:segment></jps:GM_Curve></loc>\n");
            }
            s.append("</Spot>\n");
            out << s;
            written += s.size();
        }
        out << "</dataset>\n</GI>\n";
        return p;
    }();
    return path;
}

// Points, curves through them by reference and direct positions, orientable curves,
// surfaces of two generators, and one feature per curve that refers to it.
inline const fs::path& jpgisFirstGeneration(const fs::path& dir) {
    static const fs::path path = [&] {
        const fs::path p = dir / "gen1.xml";
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GI xmlns:jps=\"http://example.org/jpgis/standardSchemas\">\n<CI_Citation.title>bench</CI_Citation.title>\n<dataset>\n";
        std::string s;
        std::size_t written = 0;
        // Each pass writes a point, curve, orientable curve and road that share the number i.
        // Definitions come before their uses, so an idref points backwards in the file.
        for (int i = 0; out && written < 50'000'000; ++i) {
            s.clear();
            const std::string n = std::to_string(i);
            s.append("<GM_Point id=\"p").append(n).append("\"><GM_Point.position><DirectPosition><DirectPosition.coordinate>")
                .append(coordinate(i, 0)).append("</DirectPosition.coordinate></DirectPosition></GM_Point.position></GM_Point>\n");
            s.append("<GM_Curve id=\"c").append(n).append("\"><GM_Curve.segment><GM_LineString><GM_LineString.controlPoint><GM_PointArray>\n");
            // The curve's first position is p's own point, k = 0; the three direct positions
            // continue from it with k = 1 to 3.
            s.append("<GM_PointArray.column><GM_Position.indirect><GM_PointRef.point idref=\"p").append(n)
                .append("\"/></GM_Position.indirect></GM_PointArray.column>\n");
            for (int k = 1; k < 4; ++k)
                s.append("<GM_PointArray.column><GM_Position.direct><DirectPosition.coordinate>").append(coordinate(i, k))
                    .append("</DirectPosition.coordinate></GM_Position.direct></GM_PointArray.column>\n");
            s.append("</GM_PointArray></GM_LineString.controlPoint></GM_LineString></GM_Curve.segment></GM_Curve>\n");
            s.append("<GM_OrientableCurve id=\"o").append(n).append("\"><GM_OrientablePrimitive.orientation>-</GM_OrientablePrimitive.orientation>")
                .append("<GM_OrientablePrimitive.primitive idref=\"c").append(n).append("\"/></GM_OrientableCurve>\n");
            // Odd numbers close a pair: i = 1 writes s1 from curve c0 of the pass before and the
            // reversed curve o1. This gives one surface for every two curves and puts both
            // generator kinds in each ring.
            if (i % 2 == 1) {
                const std::string m = std::to_string(i - 1);
                s.append("<GM_Surface id=\"s").append(n).append("\"><GM_Surface.patch><GM_Polygon><GM_Polygon.boundary><GM_SurfaceBoundary>")
                    .append("<GM_SurfaceBoundary.exterior><GM_Ring><GM_CompositeCurve.generator idref=\"c").append(m)
                    .append("\"/><GM_CompositeCurve.generator idref=\"o").append(n)
                    .append("\"/></GM_Ring></GM_SurfaceBoundary.exterior></GM_SurfaceBoundary></GM_Polygon.boundary></GM_Polygon></GM_Surface.patch></GM_Surface>\n");
            }
            s.append("<Road id=\"r").append(n).append("\"><name>道路 ").append(n).append("</name><width>5.5</width><centerline idref=\"c")
                .append(n).append("\"/></Road>\n");
            out << s;
            written += s.size();
        }
        out << "</dataset>\n</GI>\n";
        return p;
    }();
    return path;
}

}  // namespace dorn::bench
