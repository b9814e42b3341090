/*
 * Registers the label's fields, so level data can set them, and names the alignments.
 */
#include "runtime/ui/Text.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

EnumNameList<TextAlignment> EnumNames(TextAlignment) {
    static const char* const kNames[] = {"upperLeft",  "upperCenter", "upperRight",  "middleLeft", "middleCenter",
                                         "middleRight", "lowerLeft",  "lowerCenter", "lowerRight"};
    // The names follow the enumerators' order, and 9 must stay equal to the array's length.
    return {kNames, 9};
}

LS_CLASS(Text) {
    c.Base<Graphic>();
    c.Field("text", &Text::text);
    c.Field("fontSize", &Text::fontSize);
    c.Field("alignment", &Text::alignment);
    c.Field("bold", &Text::bold);
    c.Field("maxLines", &Text::maxLines);
}

}  // namespace ls
