#pragma once
// What one Draw of a page object records, as the tests read it.

#include <QString>
#include <QStringList>

#include "app/printobjects/objects/PrintObject.h"
#include "common/ui/page_document.h"

namespace dorn::printobjects {

// The overlay of one Draw.
inline QString drawn(ui::PageDocument& page, PrintObject& o) {
    page.beginOverlay();
    o.Draw();
    page.endOverlay();
    return page.overlay().dump();
}

// The recorded lines of one Draw that start with one of the commands.
inline QStringList drawnLines(ui::PageDocument& page, PrintObject& o, const QStringList& ops) {
    QStringList out;
    for (const QString& line : drawn(page, o).split('\n', Qt::SkipEmptyParts))
        if (ops.contains(line.section(' ', 0, 0))) out << line;
    return out;
}

}  // namespace dorn::printobjects
