#pragma once
// The roads of the G-XML import benchmark, three attributes each in latitude and longitude,
// to 24 MB; and the same roads as GML for the peer that reads GML.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace dorn::bench {

inline void writeGxmlRoads(const std::filesystem::path& p) {
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GXML version=\"2.0\">\n"
           "<MetricGeospace spatialreferencesystem=\"4326\">\n";
    std::uint64_t bytes = 0;
    char buf[512];
    for (int n = 0; bytes < 24'000'000; ++n) {
        const double lon = 139.5 + (n % 1000) * 1e-4, lat = 35.5 + (n / 1000 % 1000) * 1e-4;
        const int w = std::snprintf(
            buf, sizeof buf,
            "<GeometricFeature category=\"道路\"><Property propertytypename=\"名称\">道%d</Property>"
            "<Property propertytypename=\"幅員\">%d</Property><Property propertytypename=\"種別\">%d</Property>"
            "<Geometry><LineString category=\"中心線\"><Coordinates>%.6f,%.6f %.6f,%.6f %.6f,%.6f</Coordinates>"
            "</LineString></Geometry></GeometricFeature>\n",
            n, n % 20, n % 5, lon, lat, lon + 1e-5, lat, lon + 2e-5, lat + 1e-5);
        out.write(buf, w);
        bytes += static_cast<std::uint64_t>(w);
    }
    out << "</MetricGeospace>\n</GXML>\n";
}

// The same roads as a GML feature collection (a .gfs beside it is not needed: GDAL reads
// the schema from the first features).
inline void writeGmlRoads(const std::filesystem::path& p) {
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ogr:FeatureCollection xmlns:ogr=\"http://ogr.maptools.org/\" xmlns:gml=\"http://www.opengis.net/gml\">\n";
    std::uint64_t bytes = 0;
    char buf[768];
    for (int n = 0; bytes < 24'000'000; ++n) {
        const double lon = 139.5 + (n % 1000) * 1e-4, lat = 35.5 + (n / 1000 % 1000) * 1e-4;
        // The G-XML text of the same road, for the count.
        bytes += static_cast<std::uint64_t>(std::snprintf(
            buf, sizeof buf,
            "<GeometricFeature category=\"道路\"><Property propertytypename=\"名称\">道%d</Property>"
            "<Property propertytypename=\"幅員\">%d</Property><Property propertytypename=\"種別\">%d</Property>"
            "<Geometry><LineString category=\"中心線\"><Coordinates>%.6f,%.6f %.6f,%.6f %.6f,%.6f</Coordinates>"
            "</LineString></Geometry></GeometricFeature>\n",
            n, n % 20, n % 5, lon, lat, lon + 1e-5, lat, lon + 2e-5, lat + 1e-5));
        const int w = std::snprintf(
            buf, sizeof buf,
            "<gml:featureMember><ogr:road fid=\"road.%d\"><ogr:geometryProperty><gml:LineString srsName=\"EPSG:4326\">"
            "<gml:coordinates>%.6f,%.6f %.6f,%.6f %.6f,%.6f</gml:coordinates></gml:LineString></ogr:geometryProperty>"
            "<ogr:name>道%d</ogr:name><ogr:width>%d</ogr:width><ogr:kind>%d</ogr:kind></ogr:road></gml:featureMember>\n",
            n, lon, lat, lon + 1e-5, lat, lon + 2e-5, lat + 1e-5, n, n % 20, n % 5);
        out.write(buf, w);
    }
    out << "</ogr:FeatureCollection>\n";
}

}  // namespace dorn::bench
