/*
 * Runs the settings store against real files and checks both what it reports and what it leaves on
 * disk. The helpers read and write raw bytes, run SQL over a separate SQLite connection and list
 * the copies set aside, so damage can be staged and results judged without relying on the store
 * alone. Many tests save inside an inner scope so that the store is closed before its file is
 * inspected, then reopen the path through ExpectValues and count rows with RowCount.
 */
#include "runtime/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <vector>

#include "TempDir.h"

namespace fs = std::filesystem;
using ls::SettingsStore;
using ls::test::TempDir;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so a caller
// comparing contents should first make sure that it got something.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Raw SQL against a file, to build the files a player's disk might hold and to look inside ours.
void Sql(const std::string& path, const std::string& sql) {
    // sqlite3_open creates a missing file, which is how some cases build a database from nothing.
    // The ASSERT below returns from this helper only; the calling test carries on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    char* error = nullptr;
    // One call runs every statement in the string in turn and stops at the first that fails.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error != nullptr ? error : "");
    // The message is allocated by sqlite3_exec and has to be released by the caller; freeing null
    // is harmless.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Returns -1 when the file cannot be opened or has no settings table, so a failure cannot pass for
// an empty table, which gives 0. Opening read-only also keeps the count from creating a file.
int64_t RowCount(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        count = sqlite3_column_int64(stmt, 0);
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is alive. Both calls accept null, so an early stop in the chain above needs no
    // separate path.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// Lists the files set aside for the given name, by full path. The order is whatever the directory
// yields, so callers that compare several must sort. A log moved along with its database carries
// the same prefix and is counted too.
std::vector<std::string> BrokenFiles(const TempDir& dir, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string file = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (file.rfind(name + ".broken-", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

using Values = std::map<std::string, int32_t>;

// Opens the path afresh, so only what reached the file counts. The warning starts with a dummy
// text to prove that the constructor clears it when nothing is wrong. Only the listed keys are
// checked; a test that must rule out extra rows also calls RowCount.
void ExpectValues(const std::string& path, const Values& expected) {
    std::string warning = "not touched";
    SettingsStore store(path, &warning);
    EXPECT_EQ(warning, "");
    for (const auto& [key, value] : expected) {
        EXPECT_TRUE(store.HasKey(key)) << "key \"" << key << "\"";
        EXPECT_EQ(store.GetInt(key, -12345), value) << "key \"" << key << "\"";
    }
}

}  // namespace

TEST(SettingsStore, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    const std::string path = dir.File("nested/folder/settings.db");  // folders are created
    // Both ends of the int32 range, a stored zero and an empty key are the values most easily lost
    // or taken for absent.
    const Values first = {{"GamePoints", 1200},
                          {"TotalGamePlayed", 3},
                          {"gen_OtherFog", 0},
                          {"min", std::numeric_limits<int32_t>::min()},
                          {"max", std::numeric_limits<int32_t>::max()},
                          {"", -7}};
    {
        std::string warning = "not touched";
        SettingsStore store(path, &warning);
        EXPECT_EQ(warning, "");
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.path(), path);
        EXPECT_FALSE(store.HasKey("GamePoints"));
        EXPECT_EQ(store.GetInt("GamePoints"), 0);
        EXPECT_EQ(store.GetInt("GamePoints", 42), 42);
        for (const auto& [key, value] : first) store.SetInt(key, value);
        ASSERT_TRUE(store.Save()) << store.lastError();
        EXPECT_EQ(store.lastError(), "");
    }
    ExpectValues(path, first);

    Values second = first;
    second["GamePoints"] = 1500;
    second["HumansSaved"] = 9;
    {
        // Only two keys are set here, so the other five must come through from the earlier save:
        // Save adds to the rows in the file and does not replace the whole set.
        SettingsStore store(path);
        store.SetInt("GamePoints", 1500);
        store.SetInt("HumansSaved", 9);
        ASSERT_TRUE(store.Save()) << store.lastError();
    }
    ExpectValues(path, second);
    // Six keys at first plus HumansSaved makes seven rows; an eighth would mean that GamePoints
    // had been added again instead of updated.
    EXPECT_EQ(RowCount(path), static_cast<int64_t>(second.size()));
}

TEST(SettingsStore, OnlySaveWritesTheFile) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        SettingsStore store(path);
        store.SetInt("GameLanguage", 1);
        ASSERT_TRUE(store.Save());
    }
    {
        SettingsStore store(path);
        store.SetInt("GameLanguage", 2);
        store.SetInt("GameQuality", 3);
        EXPECT_EQ(store.GetInt("GameLanguage"), 2);  // the game sees its own change at once

        // A second store on the same file while the first is still open: pending changes live in
        // the store that made them, and an open store does not lock out readers.
        SettingsStore other(path);  // what the file holds while the change is unsaved
        EXPECT_EQ(other.GetInt("GameLanguage"), 1);
        EXPECT_FALSE(other.HasKey("GameQuality"));

        ASSERT_TRUE(store.Save());
        SettingsStore after(path);
        EXPECT_EQ(after.GetInt("GameLanguage"), 2);
        EXPECT_EQ(after.GetInt("GameQuality"), 3);

        // Leaves both an edit and a deletion pending, so closing is tested against each kind of
        // unsaved change.
        store.SetInt("GameQuality", 4);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("GameLanguage"));
    }  // closed without saving: neither the change nor the deletion reaches the file
    ExpectValues(path, {{"GameLanguage", 2}, {"GameQuality", 3}});
}

TEST(SettingsStore, DeleteAllThenSaveEmptiesTheFile) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        SettingsStore store(path);
        for (int i = 0; i < 20; ++i) store.SetInt("unit_UnitEnable" + std::to_string(i), 1);
        ASSERT_TRUE(store.Save());
        store.DeleteAll();
        ASSERT_TRUE(store.Save()) << store.lastError();
    }
    // A count of 0 shows that the rows are gone; HasKey alone would not reveal rows that the store
    // merely hides.
    EXPECT_EQ(RowCount(path), 0);
    {
        SettingsStore store(path);
        EXPECT_FALSE(store.HasKey("unit_UnitEnable0"));
        // Keys written after the deletion, before the same save, are the ones that remain.
        store.SetInt("unit_UnitEnable0", 1);
        ASSERT_TRUE(store.Save());
        // GamePoints is set but not yet saved when DeleteAll runs, so it must vanish together with
        // the saved unit_UnitEnable0. Only GameLanguage, set afterwards, remains, hence the single
        // row below.
        store.SetInt("GamePoints", 5);
        store.DeleteAll();
        store.SetInt("GameLanguage", 2);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(RowCount(path), 1);
    ExpectValues(path, {{"GameLanguage", 2}});
}

TEST(SettingsStore, KeysAreCaseSensitiveAndStoredLiterally) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    const std::vector<std::string> keys = {
        "GamePoints", "gamepoints", "GAMEPOINTS", "it's", "\"quoted\"", "''", "100%", "%", "_",
        "a_b%c", "%s%n%d", "key with spaces", "x'; DROP TABLE settings; --", "1); DELETE FROM settings; --",
        "\\", "ключ", "tab\tand\nnewline", ""};
    Values expected;
    // Gives each key its own value, from 11 for the first to 198 for the eighteenth, so two keys
    // that were mixed up show as a wrong number.
    for (size_t i = 0; i < keys.size(); ++i) expected[keys[i]] = static_cast<int32_t>(i + 1) * 11;
    {
        SettingsStore store(path);
        for (const auto& [key, value] : expected) store.SetInt(key, value);
        // This spelling differs from the three in the list only by case, and it is looked up
        // before saving, so the in-memory lookup has to be exact as well.
        EXPECT_FALSE(store.HasKey("Gamepoints"));
        ASSERT_TRUE(store.Save()) << store.lastError();
    }
    ExpectValues(path, expected);
    // As many rows as keys means that no two were folded into one and that the SQL inside some of
    // them was stored as text, not run.
    EXPECT_EQ(RowCount(path), static_cast<int64_t>(keys.size()));
}

// Names that SQLite would read as an in-memory database or a URI must still be files: otherwise
// Save would report success and nothing would ever reach the disk.
TEST(SettingsStore, RelativeNamesAreAlwaysFiles) {
    TempDir dir;
    const fs::path previous = fs::current_path();
    // The names have to be relative to be open to misreading, so the test moves into its own
    // folder. The working folder belongs to the whole process; the loop uses EXPECT, not ASSERT,
    // so that a failure still reaches the line that restores it.
    fs::current_path(dir.path());
    for (const std::string name : {":memory:", "file:settings.db?mode=memory", "plain.db"}) {
        {
            SettingsStore store(name);
            store.SetInt("GamePoints", 77);
            EXPECT_TRUE(store.Save()) << name << ": " << store.lastError();
        }
        EXPECT_TRUE(fs::is_regular_file(dir.File(name))) << name;
        EXPECT_EQ(SettingsStore(name).GetInt("GamePoints"), 77) << name;
    }
    fs::current_path(previous);
}

// make gets a path in a new folder and must leave a non-empty file there, with any store it used
// closed again.
struct BrokenCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

TEST(SettingsStore, FilesThatAreNotStoresAreMovedAsideAndKept) {
    const std::vector<BrokenCase> cases = {
        {"garbage bytes", [](const std::string& path) { WriteBytes(path, "GamePoints=1200\nnot a database\n"); }},
        {"a few bytes", [](const std::string& path) { WriteBytes(path, "x"); }},
        {"another program's database",
         [](const std::string& path) { Sql(path, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1);"); }},
        {"our table without our marker",
         [](const std::string& path) {
             Sql(path, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
                       "INSERT INTO settings VALUES('GamePoints', 5);");
         }},
        {"another program's marker",
         [](const std::string& path) { Sql(path, "PRAGMA application_id=1234; CREATE TABLE t(x);"); }},
        {"our marker without the table",
         [](const std::string& path) {
             { SettingsStore store(path); }
             // Opening and closing a store is enough to create the marked file; dropping the table
             // then leaves the marker in place with nothing behind it.
             Sql(path, "DROP TABLE settings; CREATE TABLE other(x);");
         }},
        {"a format version we do not know",
         [](const std::string& path) {
             {
                 SettingsStore store(path);
                 store.SetInt("GamePoints", 5);
                 ASSERT_TRUE(store.Save());
             }
             Sql(path, "PRAGMA user_version=99;");
         }},
        {"a damaged store",
         [](const std::string& path) {
             {
                 SettingsStore store(path);
                 // Enough long keys to spread the table over several pages, so that one can be
                 // ruined below. The scope closes the store first, which brings the rows from the
                 // log into the main file.
                 for (int i = 0; i < 400; ++i) store.SetInt("a fairly long key number " + std::to_string(i), i);
                 ASSERT_TRUE(store.Save());
             }
             std::string bytes = ReadBytes(path);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Overwrites bytes 4096 to 8191 and leaves the first 4096, with the SQLite header,
             // intact. The file still looks like a database, so checking the header alone would
             // not find the damage.
             for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             WriteBytes(path, bytes);
         }},
    };
    // Eight digits, a dash, six digits and an optional counter for names that collide. A log's
    // suffix would not match.
    const std::regex brokenName(R"(settings\.db\.broken-\d{8}-\d{6}(-\d+)?)");
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("settings.db");
        c.make(path);
        // Taken before the store sees the file, to prove further down that the copy set aside is
        // the same byte for byte.
        const std::string original = ReadBytes(path);
        ASSERT_FALSE(original.empty());

        std::string warning;
        {
            SettingsStore store(path, &warning);
            // Even after a bad file the store must be fully usable: backed by disk, empty and able
            // to save.
            EXPECT_TRUE(store.persistent());
            EXPECT_FALSE(store.HasKey("GamePoints"));
            store.SetInt("GamePoints", 9);
            EXPECT_TRUE(store.Save()) << store.lastError();
        }
        // The message has to name the original path, the reason and, further down, where the copy
        // went, all on one line.
        EXPECT_NE(warning.find(path), std::string::npos) << warning;
        EXPECT_NE(warning.find("not a valid settings store"), std::string::npos) << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;

        const std::vector<std::string> broken = BrokenFiles(dir, "settings.db");
        ASSERT_EQ(broken.size(), 1u) << warning;
        EXPECT_TRUE(std::regex_match(fs::path(broken[0]).filename().string(), brokenName)) << broken[0];
        EXPECT_NE(warning.find(broken[0]), std::string::npos) << warning;
        EXPECT_EQ(ReadBytes(broken[0]), original);
        ExpectValues(path, {{"GamePoints", 9}});  // the fresh store is a sound one
    }
}

TEST(SettingsStore, RepeatedBreakagesNeverOverwriteEarlierCopies) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    std::vector<std::string> originals;
    // Each pass overwrites the good store that the previous pass left at the path, so every pass
    // starts from a broken file and must add one copy.
    for (int i = 0; i < 3; ++i) {  // within one second, so the time stamps collide
        originals.push_back("garbage number " + std::to_string(i));
        WriteBytes(path, originals.back());
        std::string warning;
        SettingsStore store(path, &warning);
        EXPECT_NE(warning, "");
    }
    std::vector<std::string> kept;
    for (const std::string& file : BrokenFiles(dir, "settings.db")) kept.push_back(ReadBytes(file));
    // Directory order is arbitrary, so the copies are sorted. The originals are already in order
    // because their numbers have one digit; with more than ten, \"garbage number 10\" would sort
    // before \"garbage number 2\".
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, originals);
}

// A log left next to a broken file belongs to it; SQLite would replay it into the new store.
TEST(SettingsStore, LeftoverLogMovesWithTheBrokenFile) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    const std::string copy = dir.File("copy.db");
    {
        SettingsStore store(path);
        store.SetInt("GamePoints", 1);
        ASSERT_TRUE(store.Save());
        store.SetInt("GamePoints", 2);
        ASSERT_TRUE(store.Save());
        // The log exists only while the store is open, since SQLite removes it when the last
        // connection closes. The copies therefore have to be made inside this scope.
        ASSERT_TRUE(fs::exists(path + "-wal"));
        fs::copy_file(path, copy);  // a snapshot of the files as a crash would leave them
        fs::copy_file(path + "-wal", copy + "-wal");
    }
    std::string bytes = ReadBytes(copy);
    // The replacement is exactly 16 bytes, the length of SQLite's header string, so the size and
    // everything after it stay as they were and only the file's identity is lost.
    bytes.replace(0, 16, "not an sqlite db");
    WriteBytes(copy, bytes);

    std::string warning;
    {
        SettingsStore store(copy, &warning);
        EXPECT_FALSE(store.HasKey("GamePoints"));
        store.SetInt("GameLanguage", 2);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_NE(warning, "");
    const std::vector<std::string> broken = BrokenFiles(dir, "copy.db");
    EXPECT_EQ(broken.size(), 2u);  // the file and its log
    ExpectValues(copy, {{"GameLanguage", 2}});
    // One row means that GamePoints was not replayed from the old log into the new store.
    EXPECT_EQ(RowCount(copy), 1);
}

TEST(SettingsStore, UnusablePathKeepsSettingsInMemory) {
    TempDir dir;
    WriteBytes(dir.File("plain-file"), "x");
    fs::create_directory(dir.File("a-folder"));
    // None of these can hold a database file: the first has a plain file where a folder is needed,
    // the second is itself a folder, and the third names nothing.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"folder under a file", dir.File("plain-file/settings.db")},
        {"a folder", dir.File("a-folder")},
        {"empty path", ""},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        std::string warning;
        SettingsStore store(path, &warning);
        EXPECT_FALSE(store.persistent());
        EXPECT_NE(warning.find("could not be opened"), std::string::npos) << warning;
        EXPECT_NE(warning.find(path), std::string::npos) << warning;
        store.SetInt("GamePoints", 3);
        EXPECT_EQ(store.GetInt("GamePoints"), 3);
        // Setting and reading still work for the session, but Save must admit that nothing reached
        // the disk.
        EXPECT_FALSE(store.Save());
        EXPECT_NE(store.lastError(), "");
    }
    EXPECT_TRUE(fs::is_directory(dir.File("a-folder")));  // never moved aside
    EXPECT_TRUE(BrokenFiles(dir, "a-folder").empty());
    EXPECT_EQ(ReadBytes(dir.File("plain-file")), "x");
}

TEST(SettingsStore, ReadOnlyFileIsLeftAlone) {
    // File permissions do not stop root, so the refusal tested here would not happen.
    if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files anyway";
    TempDir dir;
    const std::string path = dir.File("settings.db");
    {
        SettingsStore store(path);
        store.SetInt("GamePoints", 4);
        ASSERT_TRUE(store.Save());
    }
    const std::string original = ReadBytes(path);
    // Replaces all permission bits with read for the owner. The contents are still a valid store,
    // so this must count as a file that cannot be opened, not as a broken one to be moved aside.
    fs::permissions(path, fs::perms::owner_read);
    std::string warning;
    SettingsStore store(path, &warning);
    EXPECT_NE(warning.find("could not be opened"), std::string::npos) << warning;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(BrokenFiles(dir, "settings.db").empty());
}

TEST(SettingsStore, ValuesOutsideInt32InTheFileReadAsAbsent) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    { SettingsStore store(path); }
    // Five of the six rows are unusable. 5000000000 is above the int32 maximum of 2147483647 and
    // -3000000000 is below the minimum; SQLite keeps 'abc' as text and 1.5 as a real even in an
    // integer column; and x'6b6579' is a blob holding the bytes of \"key\", which does not equal
    // the text key.
    Sql(path,
        "INSERT INTO settings VALUES('GamePoints', 1200), ('big', 5000000000), ('negative', -3000000000),"
        "('text', 'abc'), ('real', 1.5), (x'6b6579', 4);");
    std::string warning;
    {
        SettingsStore store(path, &warning);
        EXPECT_EQ(store.GetInt("GamePoints"), 1200);
        for (const char* key : {"big", "negative", "text", "real", "key"}) EXPECT_FALSE(store.HasKey(key)) << key;
        store.SetInt("big", 1);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_NE(warning.find(path), std::string::npos) << warning;
    EXPECT_NE(warning.find("ignored 5 value(s)"), std::string::npos) << warning;
    EXPECT_NE(warning.find("big"), std::string::npos) << warning;

    // Saving \"big\" repaired one row and left the other bad ones in the file, so the count falls
    // from five to four.
    SettingsStore store(path, &warning);
    EXPECT_EQ(store.GetInt("big"), 1);  // writing the key replaces the bad row
    EXPECT_NE(warning.find("ignored 4 value(s)"), std::string::npos) << warning;
}

// The disk refusing a write (here: a file size limit) must make Save say so and keep the
// changes, so that a later Save writes them.
TEST(SettingsStore, SaveReportsARefusedWriteAndRetries) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    // The block runs in a child process, so the ignored signal and the file size limit never touch
    // the other tests. With SIGXFSZ ignored, a write past the limit returns an error instead of
    // killing the process. Only the soft limit is lowered, so it can be raised again, and that
    // happens before any failure is reported. The parent sees just the exit code: 0 is a pass, and
    // fail prints its reason and exits with 1.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            auto fail = [](const std::string& what) {
                std::fprintf(stderr, "%s\n", what.c_str());
                std::_Exit(1);
            };
            {
                SettingsStore store(path);
                for (int i = 0; i < 200; ++i) store.SetInt("key" + std::to_string(i), i);
                rlimit saved{};
                getrlimit(RLIMIT_FSIZE, &saved);
                rlimit tight = saved;
                tight.rlim_cur = 1;
                setrlimit(RLIMIT_FSIZE, &tight);
                const bool ok = store.Save();
                setrlimit(RLIMIT_FSIZE, &saved);
                if (ok) fail("Save reported success although the write was refused");
                if (store.lastError().find(path) == std::string::npos) fail("lastError: " + store.lastError());
                if (!store.Save()) fail("retry failed: " + store.lastError());
            }
            SettingsStore reopened(path);
            for (int i = 0; i < 200; ++i) {
                // The stored values run from 0 to 199, so the default of -1 cannot be taken for
                // one; a default of 0 would hide the loss of key0.
                if (reopened.GetInt("key" + std::to_string(i), -1) != i) fail("key" + std::to_string(i) + " lost");
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
