#pragma once
// Files dragged from the desktop onto a window: the local paths they carry, and the copy
// effect for drags that carry files.

#include <QDragMoveEvent>
#include <QEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace dorn::fileDrop {

inline QStringList DroppedFiles(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile()) out << u.toLocalFile();
    return out;
}

// For drag-enter and drag-move events: shows the copy effect over files, none otherwise.
// True when the event was such an event.
inline bool AnswerDrag(QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove) return false;
    auto* e = static_cast<QDragMoveEvent*>(event);
    if (!DroppedFiles(e->mimeData()).isEmpty()) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
    return true;
}

}  // namespace dorn::fileDrop
