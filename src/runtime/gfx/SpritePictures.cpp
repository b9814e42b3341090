#include "runtime/gfx/SpritePictures.h"

namespace ls {

std::optional<QuadPicture> SpritePicture(std::string_view sprite) {
    static const struct {
        const char* name;
        QuadPicture picture;
    } kNames[] = {{"", QuadPicture::Solid},          {"solid", QuadPicture::Solid},   {"blood", QuadPicture::Blood},
                  {"cross", QuadPicture::Cross},     {"landing", QuadPicture::Landing}, {"circle", QuadPicture::Circle},
                  {"ring", QuadPicture::Ring},       {"dot", QuadPicture::SoftDot},   {"glow", QuadPicture::Flash},
                  {"streak", QuadPicture::Streak},   {"scorch", QuadPicture::Scorch}, {"danger", QuadPicture::Danger},
                  {"sector", QuadPicture::Sector},   {"mine", QuadPicture::Mine},     {"tracer", QuadPicture::Tracer}};
    for (const auto& n : kNames)
        if (sprite == n.name) return n.picture;
    return std::nullopt;
}

}  // namespace ls
