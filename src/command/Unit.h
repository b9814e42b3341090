#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/RecordDescriptor.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace ls {

// One placeable unit kind of the roster: its templates, its button and indicators, its limits
// and recharge, and where it may not be placed. Filled from level data; the roster step changes
// only the flags and the countdown.
struct Unit {
    std::string Unit_name;
    bool Unit_enabled = false;
    bool Unit_ready = false;
    bool Unit_ready_on_start = false;
    std::vector<TemplateRef> Unit_prefab;
    std::vector<ObjectRef> Unit_object_list;
    Ref<Button> Unit_button;
    Ref<Image> Unit_radial;
    ObjectRef Unit_img_extra;
    Ref<Text> Unit_text_extra;
    Ref<Image> Unit_select;
    bool Unit_reset = false;
    float Unit_time_reset_current = 0.0f;
    float Unit_time_reset = 0.0f;
    float Unit_time_delay = 0.0f;
    int32_t Unit_max_value = 0;
    std::vector<std::string> Unit_restricted_tags;
    float Unit_need_space_radius = 0.0f;
    bool Unit_is_used = false;
};

LS_DECLARE_RECORD(Unit);

}  // namespace ls
