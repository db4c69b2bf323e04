// The dirty flag follows the project's own announcements of change, and nothing else.

#include <gtest/gtest.h>

#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"

namespace dorn {
namespace {

namespace G = modGlobal;

TEST(ProjectEvents, TheAnnouncedChangesMarkTheProjectModified) {
    struct Case {
        const char* what;
        void (*announce)();
        bool marks;
    } cases[] = {
        {"layer set", [] { emit Events().layersChanged(); }, true},
        {"link rows", [] { emit Events().linkRowsChanged("T_a"); }, true},
        {"content", [] { emit Events().contentChanged(); }, true},
        // A pane refilled or a sheet let go after a dialog may follow no change at all.
        {"attribute rows", [] { emit Events().attributesChanged(1); }, false},
        {"figures", [] { emit Events().figuresChanged(); }, false},
        {"selection", [] { emit Events().selectionChanged(); }, false},
        {"opened", [] { emit Events().projectOpened(ProjectView{}); }, false},
        {"closed", [] { emit Events().projectClosed(); }, false},
    };
    int announced = 0;
    QObject context;
    QObject::connect(&Events(), &ProjectEvents::modifiedChanged, &context, [&](bool on) { announced += on ? 1 : 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetModified(false);
        announced = 0;
        c.announce();
        EXPECT_EQ(G::IsModified, c.marks);
        EXPECT_EQ(announced, c.marks ? 1 : 0);
        // A project being read or loading shows its layers without being changed.
        SetModified(false);
        {
            const ProjectReading reading;
            c.announce();
        }
        EXPECT_FALSE(G::IsModified);
        G::IsProjectLoading = true;
        c.announce();
        G::IsProjectLoading = false;
        EXPECT_FALSE(G::IsModified);
    }
    SetModified(false);
}

}  // namespace
}  // namespace dorn
