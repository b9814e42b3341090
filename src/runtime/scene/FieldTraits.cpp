/*
 * Reads the two field types that accept several JSON forms: colours and layer masks. Each reader
 * tries the forms by JSON type and ends in ctx.Fail, which throws, when none fits. List elements
 * are read inside a PathScope so that an error names the element.
 */
#include "runtime/scene/FieldTraits.h"

#include <cctype>

namespace ls {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which non-ASCII text can produce.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

void FieldTraits<Vec4>::Read(const Json& j, Vec4& v, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
        float c[4] = {0, 0, 0, 1};
        // The length check leaves 6 or 8 digits, so s[i + 1] exists. For "#ff8000" the pairs give
        // 255, 128 and 0, that is 1, about 0.502 and 0, and alpha keeps its default of 1.
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) ctx.Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        v = {c[0], c[1], c[2], c[3]};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"");
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope scope(ctx, i);
        c[i] = detail::ReadNumber(j[i], ctx);
    }
    v = {c[0], c[1], c[2], c[3]};
}

void FieldTraits<LayerMask>::Read(const Json& j, LayerMask& v, LoadContext& ctx) {
    // A negative number matches no branch and ends at the list check, which fails.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<int64_t>() >= 0)) {
        const uint64_t bits = j.get<uint64_t>();
        if (bits > 0xFFFFFFFFull) ctx.Fail("a layer mask of 32 bits");
        v.value = static_cast<uint32_t>(bits);
        return;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "Everything") return void(v = LayerMask::Everything());
        if (s == "Nothing") return void(v = LayerMask::Nothing());
        ctx.Fail("a layer mask: a number, \"Everything\", \"Nothing\" or a list of layers");
    }
    if (!j.is_array()) ctx.Fail("a layer mask: a number, \"Everything\", \"Nothing\" or a list of layers");
    v.value = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope scope(ctx, i);
        // Layers 0 and 3 give 1 | 8 = 9; repeats change nothing and an empty list gives 0. The
        // shift is defined for 0 to 31 only, so ResolveLayer must return a number in that range.
        v.value |= 1u << static_cast<uint32_t>(ctx.ResolveLayer(j[i]));
    }
}

}  // namespace ls
