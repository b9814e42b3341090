/*
 * Registers the five template lists of ChunkSet as record fields under their member names.
 */
#include "world/ChunkSet.h"

namespace ls {

LS_RECORD(ChunkSet) {
    r.Field("chunkObjects", &ChunkSet::chunkObjects);
    r.Field("chunkRoadsI", &ChunkSet::chunkRoadsI);
    r.Field("chunkRoadsL", &ChunkSet::chunkRoadsL);
    r.Field("chunkRoadsT", &ChunkSet::chunkRoadsT);
    r.Field("chunkRoadsX", &ChunkSet::chunkRoadsX);
}

}  // namespace ls
