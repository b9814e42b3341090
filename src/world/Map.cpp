/*
 * Binds the grid's fields to their data names; chunkIsPlaced goes through the flag-list reader in
 * Map.h.
 */
#include "world/Map.h"

namespace ls {

LS_RECORD(Map) {
    r.Field("height", &Map::height);
    r.Field("width", &Map::width);
    r.Field("chunkType", &Map::chunkType);
    r.Field("chunkIsPlaced", &Map::chunkIsPlaced);
    r.Field("roadChunkCount", &Map::roadChunkCount);
    r.Field("humansPerChunk", &Map::humansPerChunk);
}

}  // namespace ls
