#pragma once
// The process's own memory figures from /proc, for benchmarks that name a memory bound.

#include <QByteArray>
#include <QFile>

namespace dorn::bench {

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MB; 0 when it cannot be read.
inline double statusMb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

}  // namespace dorn::bench
