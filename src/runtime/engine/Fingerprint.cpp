/*
 * Reduces the running program and a data folder to hexadecimal strings that can be compared for
 * equality. Build takes the linker's build id from the program's loaded note segments and falls
 * back to hashing the executable; Data hashes a folder's files in a fixed order. Both hashes go
 * through the same running Hash, so the order of the Add calls is part of the result.
 */
#include "runtime/engine/Fingerprint.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace ls {

namespace {

// FNV-1a, 64 bits: small, and the same everywhere.
struct Hash {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
    // The zero byte closes the string, so that "ab" followed by "c" hashes differently from "a"
    // followed by "bc".
    void Add(const std::string& s) {
        Add(s.data(), s.size());
        Add("\0", 1);
    }
    std::string Hex() const {
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
        return text;
    }
};

// Called by dl_iterate_phdr, which stops at the first nonzero return. Both exits return 1, so no
// library's build id is ever taken for the program's.
int FindBuildId(struct dl_phdr_info* info, size_t, void* out) {
    // The first object is the program itself.
    auto* id = static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        size_t left = ph.p_memsz;
        while (left >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            // Name and description are each padded to a multiple of four: a 4-byte name and a
            // 20-byte id after the 12-byte header make a note of 36 bytes.
            const size_t nameSize = (note.n_namesz + 3) & ~size_t{3}, descSize = (note.n_descsz + 3) & ~size_t{3};
            const size_t size = sizeof note + nameSize + descSize;
            // A note that claims more than the segment holds ends this segment's walk before
            // anything past its end is read.
            if (size > left) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(p + sizeof note, "GNU", 4) == 0) {
                const unsigned char* d = p + sizeof note + nameSize;
                char hex[3];
                for (size_t k = 0; k < note.n_descsz && k < 64; ++k) {
                    std::snprintf(hex, sizeof hex, "%02x", d[k]);
                    *id += hex;
                }
                return 1;
            }
            p += size;
            left -= size;
        }
    }
    return 1;
}

}  // namespace

std::string Fingerprint::Build() {
    std::string id;
    dl_iterate_phdr(FindBuildId, &id);
    if (!id.empty()) return id;
    Hash h;
    std::ifstream in("/proc/self/exe", std::ios::binary);
    // The last read usually comes up short and fails the stream, yet gcount still tells how much
    // arrived: 100000 bytes are hashed as 65536 and then 34464.
    char piece[64 * 1024];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) h.Add(piece, static_cast<size_t>(in.gcount()));
    return h.Hex();
}

std::string Fingerprint::Data(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->is_regular_file(sec)) files.push_back(it->path());
    }
    // Directory iteration has no defined order; without the sort the same data could hash
    // differently on another machine.
    std::sort(files.begin(), files.end());
    Hash h;
    for (const fs::path& f : files) {
        // The path is taken relative to the folder, so moving the whole folder keeps the hash
        // while renaming a file in it changes it.
        h.Add(fs::relative(f, folder, ec).generic_string());
        std::ifstream in(f, std::ios::binary);
        char piece[64 * 1024];
        while (in.read(piece, sizeof piece) || in.gcount() > 0) h.Add(piece, static_cast<size_t>(in.gcount()));
    }
    return h.Hex();
}

}  // namespace ls
