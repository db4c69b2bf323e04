#include "app/startup/project_events.h"

#include "app/startup/modGlobal.h"

namespace dorn {

ProjectEvents& Events() {
    static ProjectEvents events;
    return events;
}

void SetModified(bool modified) {
    if (modGlobal::IsModified == modified) return;
    modGlobal::IsModified = modified;
    emit Events().modifiedChanged(modified);
}

}  // namespace dorn
