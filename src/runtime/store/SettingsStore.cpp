#include "runtime/store/SettingsStore.h"

#include <algorithm>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace ls {

namespace {

// Marks a file as ours, so that another program's SQLite database is never taken for a store.
constexpr int64_t kApplicationId = 0x4C537473;  // "LSts"
constexpr int64_t kFormatVersion = 1;
// Another copy of the game may hold the write lock for a moment; wait rather than fail at once.
constexpr int kBusyTimeoutMs = 2000;
constexpr size_t kMaxQuotedChars = 60;

bool IsDamaged(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a constant statement that yields one integer (a pragma); the text never comes from input.
int QueryInt(sqlite3* db, const char* sql, int64_t& out, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out = 0;
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
}

// Messages are single lines; quick_check and odd keys can carry anything.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= kMaxQuotedChars) {
            out += "...";
            break;
        }
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// SQLite takes a file shorter than one page for an empty database and would write over it, so a
// non-empty file must look like a database before SQLite sees it. An empty file is a new store
// (or one whose first commit is still only in the write-ahead log).
bool HasDatabaseHeader(const std::string& path, std::string& reason) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    static constexpr size_t kMinPageSize = 512;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0) return true;  // unreadable files are SQLite's to report
    char header[sizeof kMagic] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(header, sizeof header)) {
        reason = "file is not a database (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        reason = "file is not a database";
        return false;
    }
    if (size < kMinPageSize) {
        reason = "file is truncated (" + std::to_string(size) + " bytes)";
        return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

SettingsStore::SettingsStore(std::string path, std::string* warning, Foreign foreign) : path_(std::move(path)) {
    std::string message;
    std::string reason;
    const OpenResult result = Open(reason);
    if (result == OpenResult::NotAStore && foreign == Foreign::Refuse) {
        Close();
        refused_ = true;
        message = path_ + " is not a settings store of this game (" + reason + "); it is left as it is";
    } else if (result == OpenResult::NotAStore) {
        Close();
        std::string movedTo;
        std::string moveReason;
        if (!MoveAside(movedTo, moveReason)) {
            message = "Settings file " + path_ + " is not a valid settings store (" + reason +
                      ") and could not be moved aside (" + moveReason +
                      "); it is left untouched and settings are kept in memory only";
        } else {
            std::string again;
            if (Open(again) == OpenResult::Ok) {
                message = "Settings file " + path_ + " is not a valid settings store (" + reason +
                          "); moved it to " + movedTo + " and started with empty settings";
            } else {
                Close();
                message = "Settings file " + path_ + " is not a valid settings store (" + reason +
                          "); moved it to " + movedTo + ", but a new store could not be created (" +
                          again + "); settings are kept in memory only";
            }
        }
    } else if (result == OpenResult::CannotOpen) {
        Close();
        message = "Settings file " + path_ + " could not be opened (" + reason +
                  "); settings are kept in memory only and will not be saved";
    } else if (!loadNote_.empty()) {
        message = "Settings file " + path_ + ": " + loadNote_;
    }
    if (db_ == nullptr) memoryOnlyReason_ = message;
    if (warning != nullptr) *warning = message;
}

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

int32_t SettingsStore::GetInt(const std::string& key, int32_t defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) {
    const auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;  // the menu rewrites every key on each change
        it->second = value;
    }
    changed_.insert(key);
}

void SettingsStore::DeleteAll() {
    values_.clear();
    changed_.clear();
    clearPending_ = true;
}

bool SettingsStore::Save() {
    if (db_ == nullptr) {
        lastError_ = memoryOnlyReason_;
        return false;
    }
    if (!clearPending_ && changed_.empty()) {
        lastError_.clear();
        return true;
    }
    auto run = [](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    if (!run(begin_)) return Fail("begin");
    if (clearPending_ && !run(deleteAll_)) return Fail("delete all");
    for (const std::string& key : changed_) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, values_.at(key));
        if (!run(upsert_)) {
            sqlite3_clear_bindings(upsert_);
            return Fail("write");
        }
    }
    sqlite3_clear_bindings(upsert_);
    if (!run(commit_)) return Fail("commit");
    changed_.clear();
    clearPending_ = false;
    lastError_.clear();
    return true;
}

std::string SettingsStore::DefaultPath() {
    auto withoutTrailingSlashes = [](std::string folder) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        return folder;
    };
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return withoutTrailingSlashes(dataHome) + "/last-streets/settings.db";
    }
    if (home != nullptr && home[0] == '/') {
        return withoutTrailingSlashes(home) + "/.local/share/last-streets/settings.db";
    }
    return "last-streets/settings.db";
}

SettingsStore::OpenResult SettingsStore::Open(std::string& reason) {
    values_.clear();
    changed_.clear();
    clearPending_ = false;
    loadNote_.clear();

    if (path_.empty()) {
        reason = "no file name given";
        return OpenResult::CannotOpen;
    }
    std::error_code ec;
    const fs::path file(path_);
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            reason = "cannot create folder " + file.parent_path().string() + ": " + ec.message();
            return OpenResult::CannotOpen;
        }
    }
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        reason = "it is not a regular file";
        return OpenResult::CannotOpen;
    }
    if (fs::exists(status) && !HasDatabaseHeader(path_, reason)) return OpenResult::NotAStore;
    // A relative name such as ":memory:" or "file:x" would mean something else to SQLite.
    const std::string sqlitePath = path_[0] == '/' ? path_ : "./" + path_;
    const int rc = sqlite3_open_v2(sqlitePath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Classify(rc, db_ != nullptr ? sqlite3_errmsg(db_) : "", reason);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file is read-only";
        return OpenResult::CannotOpen;
    }
    OpenResult result = Check(reason);
    if (result == OpenResult::Ok) result = LoadValues(reason);
    if (result == OpenResult::Ok) result = Prepare(reason);
    return result;
}

// Nothing is written to the file before it is known to be empty or ours.
SettingsStore::OpenResult SettingsStore::Check(std::string& reason) {
    std::string error;
    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t objects = 0;
    int rc = QueryInt(db_, "PRAGMA application_id", applicationId, error);
    if (rc == SQLITE_OK) rc = QueryInt(db_, "PRAGMA user_version", version, error);
    if (rc == SQLITE_OK) rc = QueryInt(db_, "SELECT count(*) FROM sqlite_master", objects, error);
    if (rc != SQLITE_OK) return Classify(rc, error, reason);

    const bool fresh = objects == 0 && applicationId == 0 && version == 0;
    if (!fresh) {
        if (applicationId != kApplicationId) {
            reason = applicationId == 0 ? "it is another program's SQLite database"
                                        : "it belongs to another program (application id " +
                                              std::to_string(applicationId) + ")";
            return OpenResult::NotAStore;
        }
        if (version != kFormatVersion) {
            reason = "unknown format version " + std::to_string(version);
            return OpenResult::NotAStore;
        }
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* verdict = sqlite3_column_text(stmt, 0);
            const std::string text = verdict != nullptr ? reinterpret_cast<const char*>(verdict) : "";
            sqlite3_finalize(stmt);
            if (text != "ok") {
                reason = "damaged: " + OneLine(text);
                return OpenResult::NotAStore;
            }
        } else {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            return Classify(rc, message, reason);
        }
    }

    // WAL: a commit is one append to the log, so a save that is cut off leaves the old values,
    // and readers never see half a save. synchronous=NORMAL syncs the log at checkpoints only:
    // a killed process still loses nothing it committed (the log is in the OS cache), and only
    // a power cut can drop the last saves, never the file's consistency. FULL would add a disk
    // flush to every menu action that saves.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        return Classify(sqlite3_errcode(db_), message, reason);
    }
    return fresh ? CreateSchema(reason) : OpenResult::Ok;
}

SettingsStore::OpenResult SettingsStore::CreateSchema(std::string& reason) {
    // The marker goes in with the table, in one transaction, so no file of ours lacks it.
    static const std::string kCreate =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
        "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
        "PRAGMA user_version=" + std::to_string(kFormatVersion) + ";"
        "COMMIT;";
    if (sqlite3_exec(db_, kCreate.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return OpenResult::Ok;
    const std::string message = sqlite3_errmsg(db_);
    const int rc = sqlite3_errcode(db_);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Classify(rc, message, reason);
}

// Rows that do not hold a text key and a 32-bit integer (written by some other tool) are
// skipped, so readers keep their defaults; they stay in the file until the game writes the key
// or deletes everything, and the warning names the first one.
SettingsStore::OpenResult SettingsStore::LoadValues(std::string& reason) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        if ((rc & 0xff) == SQLITE_ERROR) {  // no such table or column: the marker lies
            reason = "wrong table layout: " + message;
            return OpenResult::NotAStore;
        }
        return Classify(rc, message, reason);
    }
    size_t skipped = 0;
    std::string firstSkipped;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const bool textKey = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
        const bool integer = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
        const int64_t value = sqlite3_column_int64(stmt, 1);
        std::string key;
        if (textKey) {
            key.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                       static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        }
        if (textKey && integer && value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max()) {
            values_[key] = static_cast<int32_t>(value);
            continue;
        }
        if (skipped++ == 0) {
            const unsigned char* valueText = sqlite3_column_text(stmt, 1);
            firstSkipped = textKey ? "key \"" + OneLine(key) + "\" = " +
                                         OneLine(valueText != nullptr ? reinterpret_cast<const char*>(valueText) : "NULL")
                                   : std::string("a key that is not text");
        }
    }
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return Classify(rc, message, reason);
    }
    sqlite3_finalize(stmt);
    if (skipped != 0) {
        loadNote_ = "ignored " + std::to_string(skipped) + " value(s) that are not 32-bit integers (first: " +
                    firstSkipped + "); those keys read as absent";
    }
    return OpenResult::Ok;
}

SettingsStore::OpenResult SettingsStore::Prepare(std::string& reason) {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&deleteAll_, "DELETE FROM settings"},
    };
    for (const auto& s : statements) {
        const int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            return Classify(rc, message, reason);
        }
    }
    return OpenResult::Ok;
}

// Damage means the file is not a store we can use; anything else (permissions, I/O, a lock held
// too long) is a reason to leave the file alone.
SettingsStore::OpenResult SettingsStore::Classify(int code, const std::string& message, std::string& reason) {
    reason = message.empty() ? sqlite3_errstr(code) : message;
    return IsDamaged(code) ? OpenResult::NotAStore : OpenResult::CannotOpen;
}

// Renames the file, with its write-ahead log or rollback journal, to
// "<path>.broken-<YYYYmmdd-HHMMSS>" (with "-2", "-3"... when that name is taken). A leftover log
// must go with it: SQLite would otherwise replay it into the new store.
bool SettingsStore::MoveAside(std::string& movedTo, std::string& reason) const {
    const std::string base = path_ + ".broken-" + Timestamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-journal"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        reason = "cannot rename it to " + target + ": " + ec.message();
        return false;
    }
    movedTo = target;
    for (const char* suffix : {"-wal", "-journal"}) {
        if (!Exists(path_ + suffix)) continue;
        fs::rename(path_ + suffix, target + suffix, ec);
        if (ec) {
            reason = "moved it to " + target + ", but cannot move " + path_ + suffix + ": " + ec.message();
            return false;
        }
    }
    fs::remove(path_ + "-shm", ec);  // only an index into the log; rebuilt on open
    return true;
}

void SettingsStore::Close() {
    for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &deleteAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close(db_);  // the last connection checkpoints the log into the file
    db_ = nullptr;
}

bool SettingsStore::Fail(const char* what) {
    lastError_ = "Saving settings to " + path_ + " failed (" + what + ": " + sqlite3_errmsg(db_) + ")";
    if (sqlite3_get_autocommit(db_) == 0) {
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
    }
    return false;
}

std::vector<std::pair<std::string, int32_t>> SettingsStore::Entries() const {
    std::vector<std::pair<std::string, int32_t>> out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ls
