// Answers relation and overlay requests on stdin so that a script can compare them with an
// outside geometry library. One request a line:
//   R qkind n x1 y1 ... dkind m x1 y1 ...   -> the eight relations, "0"/"1" each
//   I|U n x1 y1 ... m x1 y1 ...              -> "count x1 y1 ..." of the intersection / union

#include "mapcontrol/store/geometry/buffering.h"
#include "mapcontrol/store/geometry/predicates.h"
#include "mapcontrol/store/map_data_store.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace dorn::mapcontrol;

namespace {
std::vector<Point3> readPoints(std::istream& in) {
    int n = 0;
    in >> n;
    std::vector<Point3> p(n > 0 ? n : 0);
    for (auto& q : p) in >> q.x >> q.y;
    return p;
}
}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "R") {
            int qk = 0, dk = 0;
            in >> qk;
            const auto q = readPoints(in);
            in >> dk;
            const auto d = readPoints(in);
            const Shape qs(q, qk), ds(d, dk);
            for (int op = 0; op < 8; ++op) std::cout << EvaluateRelation(op, qs, ds) << (op < 7 ? ' ' : '\n');
        } else if (kind == "I" || kind == "U") {
            const auto a = readPoints(in), b = readPoints(in);
            std::vector<Point3> ca, cb, out;
            CMapDataStore::CleanPointList(a, ca);
            CMapDataStore::CleanPointList(b, cb);
            if (kind == "I")
                BufferPolygon(ca, cb, out);
            else
                CMapDataStore::BufferPolygonUnion(ca, cb, out);
            std::cout << out.size();
            char buf[64];
            for (const auto& p : out) {
                std::snprintf(buf, sizeof buf, " %.17g %.17g", p.x, p.y);
                std::cout << buf;
            }
            std::cout << '\n';
        }
        std::cout.flush();
    }
    return 0;
}
