#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ls {

// Everything the game keeps between runs: 32-bit signed integers under case-sensitive text keys,
// in one SQLite file. Reads and writes go to an in-memory copy, because the game reads keys at
// every level start and writes several per menu action; only Save touches the file, and each
// Save is one transaction, so a crash or a kill leaves either the old or the new values.
//
// Opening never fails: a file that is not a store of ours is moved aside (never overwritten) and
// an empty store is started; a file that cannot be opened at all leaves the store in memory only.
// Either way the one-line description goes to *warning (emptied when there is nothing to report).
// Values in the file that are not 32-bit integers read as absent and are named in the warning.
// Used from the main loop only; not thread-safe.
class SettingsStore {
public:
    // What to do with a file that is not a store of ours. The player's own store is moved aside
    // so the game still starts; a file someone named on purpose is left alone and refused.
    enum class Foreign { MoveAside, Refuse };
    explicit SettingsStore(std::string path, std::string* warning = nullptr, Foreign foreign = Foreign::MoveAside);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool HasKey(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;  // default when absent
    void SetInt(const std::string& key, int32_t value);
    void DeleteAll();  // takes effect in the file at the next Save

    // Writes every change since the last successful Save as one committed transaction. Returns
    // false, with the reason in lastError(), when the file refuses (disk full, read-only, locked)
    // or the store is in memory only; the changes are kept and the next Save tries them again.
    bool Save();

    // Every key and value, sorted by key (for the state dump and tools).
    std::vector<std::pair<std::string, int32_t>> Entries() const;
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return lastError_; }  // empty after a successful Save
    bool persistent() const { return db_ != nullptr; }          // false: memory only
    // Foreign::Refuse met a file that is not a store: nothing was read or changed, the store is
    // in memory only, and the warning says why.
    bool refused() const { return refused_; }

    // $XDG_DATA_HOME/last-streets/settings.db, or $HOME/.local/share/last-streets/settings.db when
    // XDG_DATA_HOME is unset or not absolute (relative to the working folder when HOME is too).
    static std::string DefaultPath();

private:
    enum class OpenResult { Ok, NotAStore, CannotOpen };

    OpenResult Open(std::string& reason);
    OpenResult Check(std::string& reason);
    OpenResult CreateSchema(std::string& reason);
    OpenResult LoadValues(std::string& reason);
    OpenResult Prepare(std::string& reason);
    static OpenResult Classify(int code, const std::string& message, std::string& reason);
    bool MoveAside(std::string& movedTo, std::string& reason) const;
    void Close();
    bool Fail(const char* what);

    std::string path_;
    std::string lastError_;
    std::string loadNote_;          // rows skipped while loading, for the warning
    bool refused_ = false;
    std::string memoryOnlyReason_;  // why Save cannot work, when the file could not be used
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;

    std::unordered_map<std::string, int32_t> values_;
    std::unordered_set<std::string> changed_;  // keys to write at the next Save
    bool clearPending_ = false;                // DeleteAll happened since the last Save
};

}  // namespace ls
