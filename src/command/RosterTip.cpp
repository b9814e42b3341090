/*
 * Registers a tooltip's unit name and four texts under field names equal to their members.
 */
#include "command/RosterTip.h"

#include "runtime/scene/FieldTraits.h"

namespace ls {

LS_RECORD(RosterTip) {
    r.Field("Unit_name", &RosterTip::Unit_name);
    r.Field("title", &RosterTip::title);
    r.Field("about", &RosterTip::about);
    r.Field("command", &RosterTip::command);
    r.Field("busy", &RosterTip::busy);
}

}  // namespace ls
