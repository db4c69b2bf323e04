#pragma once
// Shapely (GEOS through Python) as the outside reference of the analysis tests: a script
// run with the figures written into it as Python lists, its printed numbers read back.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace dorn::testing {

// The printed lines of a Python script; nullopt when Python or shapely is missing.
inline std::optional<std::vector<std::string>> runShapely(const std::string& script) {
    // Debian's Python, which holds Debian's shapely, before any other on the path.
    QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    if (python.isEmpty()) python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(python, {"-"});
    p.write(QByteArray::fromStdString("from shapely.geometry import *\nfrom shapely import ops\n"
                                      "from shapely.validation import make_valid\nfrom functools import reduce\n" +
                                      script));
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// [(x0, y0), (x1, y1), ...] with every digit a double carries.
inline std::string pyPoints(std::span<const double> x, std::span<const double> y) {
    std::ostringstream s;
    s.precision(17);
    s << "[";
    for (std::size_t i = 0; i < x.size(); ++i) s << (i ? ", " : "") << "(" << x[i] << ", " << y[i] << ")";
    s << "]";
    return s.str();
}

}  // namespace dorn::testing
