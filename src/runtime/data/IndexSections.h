#pragma once
#include <string>
#include <vector>

namespace ls {

class DataFolder;
class Scene;

// Lists of files in the level index (data/levels/index.json) that a part of the runtime reads
// before any level, such as "materials": the loader knows only the key, and whoever owns the
// files' contents registers the reader, so the loader never depends on the renderer or the
// mixer. Readers register before main() (LS_INDEX_SECTION) and the list is only read afterwards.
struct IndexSection {
    using Reader = void (*)(Scene& scene, const DataFolder& folder, const std::string& relativePath);
    const char* key;   // the index's key, e.g. "materials"
    const char* file;  // what one entry names, for errors: "material file"
    Reader read;       // throws DataError naming the file
};

class IndexSections {
public:
    static bool Add(const IndexSection& section);
    // Sorted by key, so the files are read in the same order whatever the link order.
    static const std::vector<IndexSection>& All();
};

#define LS_INDEX_SECTION_JOIN2(a, b) a##b
#define LS_INDEX_SECTION_JOIN(a, b) LS_INDEX_SECTION_JOIN2(a, b)
#define LS_INDEX_SECTION(key, file, reader) \
    static const bool LS_INDEX_SECTION_JOIN(kLsIndexSection_, __LINE__) = ::ls::IndexSections::Add({key, file, reader})

}  // namespace ls
