#include "app/startup/project_events.h"

#include "app/startup/modGlobal.h"

namespace dorn {

namespace {

int readings = 0;

// A layer set read while a project loads is the project as stored.
void markModified() {
    if (readings == 0 && !modGlobal::IsProjectLoading) SetModified(true);
}

}  // namespace

ProjectEvents& Events() {
    static ProjectEvents events;
    // The one subscriber that keeps the dirty flag: the project's own changes raise it. The
    // attribute and figure announcements also follow a dialog that changed nothing, so they
    // come with a content change where rows or figures were written.
    static const bool subscribed = [] {
        QObject::connect(&events, &ProjectEvents::layersChanged, &events, markModified);
        QObject::connect(&events, &ProjectEvents::linkRowsChanged, &events, markModified);
        QObject::connect(&events, &ProjectEvents::contentChanged, &events, markModified);
        return true;
    }();
    (void)subscribed;
    return events;
}

ProjectReading::ProjectReading() { ++readings; }
ProjectReading::~ProjectReading() { --readings; }

void SetModified(bool modified) {
    if (modGlobal::IsModified == modified) return;
    modGlobal::IsModified = modified;
    emit Events().modifiedChanged(modified);
}

}  // namespace dorn
