#pragma once
#include <cstdint>
#include <vector>

#include "runtime/scene/FieldTraits.h"

namespace ls {

// Lists of flags: std::vector<bool> hands out proxies instead of bool&, so the generic list
// reader cannot fill it; this one reads and writes it as a JSON array of true/false.
template <>
struct FieldTraits<std::vector<bool>> {
    static void Read(const Json& j, std::vector<bool>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("a list");
        v.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(ctx, i);
            bool b = false;
            FieldTraits<bool>::Read(j[i], b, ctx);
            v[i] = b;
        }
    }
    static OrderedJson Write(const std::vector<bool>& v, DumpContext&) {
        OrderedJson out = OrderedJson::array();
        for (bool b : v) out.push_back(b);
        return out;
    }
};

// The city's grid: one cell per chunk, border included. Grids are indexed [x][y].
struct Map {
    int32_t height = 0;
    int32_t width = 0;
    std::vector<std::vector<int32_t>> chunkType;  // 0 = block, 1 = road
    std::vector<std::vector<bool>> chunkIsPlaced;
    int32_t roadChunkCount = 0;  // road markings; a cell marked twice counts twice
    int32_t humansPerChunk = 0;

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool IsBorder(int32_t x, int32_t y) const { return x == 0 || y == 0 || x == width - 1 || y == height - 1; }
    bool IsInnerRing(int32_t x, int32_t y) const {
        return !IsBorder(x, y) && (x == 1 || y == 1 || x == width - 2 || y == height - 2);
    }
};
LS_DECLARE_RECORD(Map);

}  // namespace ls
