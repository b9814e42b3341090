/*
 * Registers the fields of Unit by name, so that roster entries can be filled from level data. A
 * field added to the struct needs its own line here to be reached that way.
 */
#include "command/Unit.h"

#include "runtime/scene/FieldTraits.h"

namespace ls {

LS_RECORD(Unit) {
    r.Field("Unit_name", &Unit::Unit_name);
    r.Field("Unit_enabled", &Unit::Unit_enabled);
    r.Field("Unit_ready", &Unit::Unit_ready);
    r.Field("Unit_ready_on_start", &Unit::Unit_ready_on_start);
    r.Field("Unit_prefab", &Unit::Unit_prefab);
    r.Field("Unit_object_list", &Unit::Unit_object_list);
    r.Field("Unit_button", &Unit::Unit_button);
    r.Field("Unit_radial", &Unit::Unit_radial);
    r.Field("Unit_img_extra", &Unit::Unit_img_extra);
    r.Field("Unit_text_extra", &Unit::Unit_text_extra);
    r.Field("Unit_select", &Unit::Unit_select);
    r.Field("Unit_reset", &Unit::Unit_reset);
    // Loaded as the full recharge time: UnitController::Awake copies it to Unit_time_reset, after
    // which it serves as the running countdown.
    r.Field("Unit_time_reset_current", &Unit::Unit_time_reset_current);
    r.Field("Unit_time_reset", &Unit::Unit_time_reset);
    r.Field("Unit_time_delay", &Unit::Unit_time_delay);
    r.Field("Unit_max_value", &Unit::Unit_max_value);
    r.Field("Unit_restricted_tags", &Unit::Unit_restricted_tags);
    r.Field("Unit_need_space_radius", &Unit::Unit_need_space_radius);
    r.Field("Unit_is_used", &Unit::Unit_is_used);
}

}  // namespace ls
