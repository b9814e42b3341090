/*
 * Passes the request on to the scene's ReplayDesk, but only while that desk is recording and not
 * watching.
 */
#include "autoplay/WatchReplay.h"

#include "runtime/engine/ReplayDesk.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(WatchReplay) { c.Method<&WatchReplay::Watch>("Watch"); }

void WatchReplay::Watch() {
    ReplayDesk& desk = ReplayDesk::Of(scene());
    if (desk.watching() || !desk.recording()) return;
    desk.RequestWatch();
}

}  // namespace ls
