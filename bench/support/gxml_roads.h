#pragma once
// The roads of the G-XML import benchmark, three attributes each in latitude and longitude,
// to 24 MB; and the same roads as GML for the peer that reads GML.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace dorn::bench {

// Road n as a G-XML feature into buf; the length of its text.
inline int gxmlRoad(char* buf, std::size_t size, int n) {
    const double lon = 139.5 + (n % 1000) * 1e-4, lat = 35.5 + (n / 1000 % 1000) * 1e-4;
    return std::snprintf(
        buf, size,
        "<GeometricFeature category=\"道路\"><Property propertytypename=\"名称\">道%d</Property>"
        "<Property propertytypename=\"幅員\">%d</Property><Property propertytypename=\"種別\">%d</Property>"
        "<Geometry><LineString category=\"中心線\"><Coordinates>%.6f,%.6f %.6f,%.6f %.6f,%.6f</Coordinates>"
        "</LineString></Geometry></GeometricFeature>\n",
        n, n % 20, n % 5, lon, lat, lon + 1e-5, lat, lon + 2e-5, lat + 1e-5);
}

// The same road as a GML feature member.
inline int gmlRoad(char* buf, std::size_t size, int n) {
    const double lon = 139.5 + (n % 1000) * 1e-4, lat = 35.5 + (n / 1000 % 1000) * 1e-4;
    return std::snprintf(
        buf, size,
        "<gml:featureMember><ogr:road fid=\"road.%d\"><ogr:geometryProperty><gml:LineString srsName=\"EPSG:4326\">"
        "<gml:coordinates>%.6f,%.6f %.6f,%.6f %.6f,%.6f</gml:coordinates></gml:LineString></ogr:geometryProperty>"
        "<ogr:name>道%d</ogr:name><ogr:width>%d</ogr:width><ogr:kind>%d</ogr:kind></ogr:road></gml:featureMember>\n",
        n, lon, lat, lon + 1e-5, lat, lon + 2e-5, lat + 1e-5, n, n % 20, n % 5);
}

// The roads, as many as make 24 MB of G-XML; in GML when gml.
inline void writeRoads(const std::filesystem::path& p, bool gml) {
    std::ofstream out(p, std::ios::binary);
    out << (gml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<ogr:FeatureCollection xmlns:ogr=\"http://ogr.maptools.org/\" xmlns:gml=\"http://www.opengis.net/gml\">\n"
                : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GXML version=\"2.0\">\n"
                  "<MetricGeospace spatialreferencesystem=\"4326\">\n");
    std::uint64_t bytes = 0;
    char buf[768];
    for (int n = 0; bytes < 24'000'000; ++n) {
        const int w = gxmlRoad(buf, sizeof buf, n);
        bytes += static_cast<std::uint64_t>(w);
        out.write(buf, gml ? gmlRoad(buf, sizeof buf, n) : w);
    }
    out << (gml ? "</ogr:FeatureCollection>\n" : "</MetricGeospace>\n</GXML>\n");
}

inline void writeGxmlRoads(const std::filesystem::path& p) { writeRoads(p, false); }
inline void writeGmlRoads(const std::filesystem::path& p) { writeRoads(p, true); }

}  // namespace dorn::bench
