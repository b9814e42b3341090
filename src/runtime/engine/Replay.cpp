/*
 * Turns a recorded match into lines of text and back. Write puts out a fixed sequence: format
 * line, fingerprints, level and settings, stored keys, events, "end". Load reads a file of limited
 * size and hands it to Parse, which goes through the same sequence with a Reader and checks each
 * value before using it. Write and Parse must change together, since a line added, moved or
 * renamed in one alone makes the other's files unreadable.
 */
#include "runtime/engine/Replay.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/engine/CappedFile.h"

namespace ls {

namespace {

// The script's names for the keys.
const char* const kKeys[] = {"Escape", "F3", "F4", "F11", "F12", "Left", "Right", "Up", "Down",
                             "W",      "A",  "S",  "D",   "Q",   "E",    "1",    "2",     "3"};
// This checks the number of names but not their order, which must follow Key as well: Write uses
// the enum value as an index and Parse casts the index back.
static_assert(sizeof kKeys / sizeof kKeys[0] == static_cast<size_t>(Key::Count), "a name for every key");
// In the order of TouchPhase, for the same reason; Parse loops over exactly these five.
const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};

// Nine significant digits bring every float back exactly.
std::string F(float v) {
    // For example, 0.1f is written as "0.100000001", which strtof turns back into the same float.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Leaves out blanks above all: lines are split at whitespace, so a key with a space in it would
// read as two words.
bool KeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// Walks the text line by line and keeps only the current line's words. It holds references to the
// file name, the text and the caller's error string, so all three must outlive it. The number
// checks are static and write their result only on success.
class Reader {
public:
    Reader(const std::string& fileName, const std::string& text, std::string& error)
        : file_(fileName), text_(text), error_(error) {}

    // The next line's words; false at the end of the text.
    bool Next() {
        words_.clear();
        if (at_ >= text_.size()) return false;
        size_t end = text_.find('\n', at_);
        // A last line without a newline runs to the end of the text; at_ then lies past the end
        // and the next call returns false.
        if (end == std::string::npos) end = text_.size();
        const std::string line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++line_;
        std::istringstream in(line);
        // Splitting at whitespace also swallows a carriage return, so files with Windows line ends
        // read the same.
        for (std::string w; in >> w;) words_.push_back(w);
        return true;
    }
    // Returns false so that a caller can report and leave in one statement. A second call on the
    // same line replaces the message: Parse uses this to put its own wording over that of Line.
    bool Fail(const std::string& what) {
        error_ = file_ + ": damaged replay (line " + std::to_string(line_) + ": expected " + what + ")";
        return false;
    }
    // The next line, which must be "<name> <count values>".
    bool Line(const char* name, size_t values) {
        if (!Next()) return Fail(std::string("\"") + name + "\", the file ends early");
        // The count is compared first, which makes words_[0] here and word(1) up to word(values)
        // in the callers valid to read.
        if (words_.size() != values + 1 || words_[0] != name)
            return Fail(std::string("\"") + name + "\" and " + std::to_string(values) + " value(s)");
        return true;
    }
    const std::vector<std::string>& words() const { return words_; }
    const std::string& word(size_t i) const { return words_[i]; }

    static bool Int(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
        // Twenty characters are enough for the longest 64-bit value, -9223372036854775808. Beyond
        // that, errno catches overflow and the end pointer catches trailing characters, as in
        // "12x".
        if (s.empty() || s.size() > 20) return false;
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
        out = v;
        return true;
    }
    static bool Hex(const std::string& s, uint64_t& out) {
        // Sixteen digits fill 64 bits exactly, so strtoull can't overflow. The digit check is
        // needed because strtoull itself would accept a sign, leading blanks or "0x".
        if (s.empty() || s.size() > 16) return false;
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        out = std::strtoull(s.c_str(), nullptr, 16);
        return true;
    }
    static bool Real(const std::string& s, float lo, float hi, float& out) {
        if (s.empty() || s.size() > 40) return false;
        errno = 0;
        char* end = nullptr;
        const float v = std::strtof(s.c_str(), &end);
        // strtof accepts "nan" and "inf". The isfinite test has to be there because a NaN makes
        // both range comparisons false and would pass them.
        if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
        out = v;
        return true;
    }

private:
    const std::string& file_;
    const std::string& text_;
    std::string& error_;
    size_t at_ = 0;
    int line_ = 0;
    std::vector<std::string> words_;
};

// Positions lie within a million either way, so the difference of two can reach two million; that
// is why Parse allows a touch's delta twice this limit.
constexpr float kMaxCoordinate = 1e6f;

}  // namespace

// Writes the members as they stand, without checks. Parse is strict, so the store must already be
// sorted by key without duplicates and the events ordered by frame, or the result won't load
// again.
std::string Replay::Write() const {
    std::string out;
    char text[96];
    out += std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    out += "build " + build + "\ndata " + data + "\nlevel " + std::to_string(level) + "\n";
    std::snprintf(text, sizeof text, "random %016" PRIx64 " %016" PRIx64 "\n", random.a, random.b);
    out += text;
    // An empty provider becomes "-": with no word there the line would have one value too few for
    // Parse, which turns the dash back into an empty string.
    out += "quality " + std::to_string(quality) + "\nads " + (ads.empty() ? std::string("-") : ads) + "\n";
    out += "frames " + std::to_string(frames) + "\n";
    out += "store " + std::to_string(store.size()) + "\n";
    for (const auto& [key, value] : store) out += key + " " + std::to_string(value) + "\n";
    out += "events " + std::to_string(events.size()) + "\n";
    for (const Event& e : events) {
        out += std::to_string(e.frame) + " ";
        switch (e.kind) {
            case Event::Kind::Dt: out += "dt " + F(e.amount); break;
            case Event::Kind::Screen:
                // A screen event carries width and height in point. They are written as whole
                // numbers because Parse reads them back as integers.
                out += "screen " + std::to_string(static_cast<int>(e.point.x)) + " " + std::to_string(static_cast<int>(e.point.y));
                break;
            case Event::Kind::Move: out += "move " + F(e.point.x) + " " + F(e.point.y); break;
            case Event::Kind::Down: out += "down " + F(e.point.x) + " " + F(e.point.y); break;
            case Event::Kind::Up: out += "up " + F(e.point.x) + " " + F(e.point.y); break;
            case Event::Kind::Scroll: out += "scroll " + F(e.amount); break;
            case Event::Kind::Key: out += std::string("key ") + kKeys[static_cast<int>(e.key)]; break;
            case Event::Kind::KeyUp: out += std::string("keyup ") + kKeys[static_cast<int>(e.key)]; break;
            case Event::Kind::Inside: out += std::string("inside ") + (e.flag ? "1" : "0"); break;
            case Event::Kind::Held: out += std::string("held ") + kKeys[static_cast<int>(e.key)]; break;
            // Shares its verb with Held; the word "Mouse", which is not among the key names, tells
            // them apart.
            case Event::Kind::HeldMouse: out += "held Mouse"; break;
            case Event::Kind::TouchSupport: out += std::string("touchsupport ") + (e.flag ? "1" : "0"); break;
            case Event::Kind::Touches:
                // The count comes first, then six words per touch: id, phase, position and delta.
                out += "touches " + std::to_string(e.touches.size());
                for (const Touch& t : e.touches)
                    out += " " + std::to_string(t.fingerId) + " " + kPhases[static_cast<int>(t.phase)] + " " + F(t.position.x) +
                           " " + F(t.position.y) + " " + F(t.deltaPosition.x) + " " + F(t.deltaPosition.y);
                break;
        }
        out += "\n";
    }
    out += "end\n";
    return out;
}

bool Replay::Parse(const std::string& fileName, const std::string& text, Replay& out, std::string& error) {
    // Clears what the caller passed in. After a failure out holds whatever was read so far, so it
    // is of use only when the result is true.
    out = Replay{};
    Reader r(fileName, text, error);
    const std::string magic = kMagic;
    // The prefix is compared before any line is split, so some other file is called no replay
    // instead of a damaged one. Three words are expected because the format number is read as word
    // 2, which relies on kMagic being two words.
    if (text.compare(0, magic.size(), magic) != 0 || !r.Next() || r.words().size() != 3) {
        error = fileName + ": is not a replay of this game";
        return false;
    }
    // Checked before the remaining lines, whose layout depends on the format. Only 12 characters
    // of the foreign number go into the message, however long the word is.
    if (r.word(2) != std::to_string(kFormat)) {
        error = fileName + ": is a replay in another format (" + r.word(2).substr(0, 12) + ") than this build of the game plays (" +
                std::to_string(kFormat) + ")";
        return false;
    }
    // Accepts different lengths because a build fingerprint may be a linker id or a 16-digit hash.
    auto hexWord = [](const std::string& s) {
        if (s.empty() || s.size() > 64) return false;
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    int64_t n = 0;
    if (!r.Line("build", 1) || !hexWord(r.word(1))) return r.Fail("the build's fingerprint (hexadecimal)");
    out.build = r.word(1);
    if (!r.Line("data", 1) || !hexWord(r.word(1))) return r.Fail("the data's fingerprint (hexadecimal)");
    out.data = r.word(1);
    if (!r.Line("level", 1) || !Reader::Int(r.word(1), 0, 1000000, n)) return r.Fail("a level index");
    out.level = static_cast<int>(n);
    if (!r.Line("random", 2) || !Reader::Hex(r.word(1), out.random.a) || !Reader::Hex(r.word(2), out.random.b))
        return r.Fail("the random generator's state (two hexadecimal numbers)");
    if (!r.Line("quality", 1) || !Reader::Int(r.word(1), -1, 100, n)) return r.Fail("a quality level");
    out.quality = static_cast<int>(n);
    if (!r.Line("ads", 1) || (r.word(1) != "-" && r.word(1) != "none" && r.word(1) != "house"))
        return r.Fail("the advertising provider (-, none or house)");
    out.ads = r.word(1) == "-" ? "" : r.word(1);
    // Must be known before the events, whose frame numbers are checked against it.
    if (!r.Line("frames", 1) || !Reader::Int(r.word(1), 0, kMaxFrames, out.frames)) return r.Fail("the number of frames");
    if (!r.Line("store", 1) || !Reader::Int(r.word(1), 0, static_cast<int64_t>(kMaxStoreKeys), n))
        return r.Fail("the number of stored settings (at most " + std::to_string(kMaxStoreKeys) + ")");
    for (int64_t i = 0; i < n; ++i) {
        int64_t v = 0;
        if (!r.Next() || r.words().size() != 2 || r.word(0).size() > kMaxKeyLength || !Reader::Int(r.word(1), INT32_MIN, INT32_MAX, v))
            return r.Fail("a stored setting: KEY VALUE");
        for (char c : r.word(0))
            if (!KeyChar(c)) return r.Fail("a settings key of letters, digits, '_', '.' and '-'");
        // Strictly rising order rules out duplicates as well: after "b", both "a" and another "b"
        // are refused.
        if (!out.store.empty() && !(out.store.back().first < r.word(0))) return r.Fail("the settings keys in sorted order, each once");
        out.store.emplace_back(r.word(0), static_cast<int32_t>(v));
    }
    int64_t count = 0;
    // Each event takes a few bytes at least, so the file's size bounds their number.
    if (!r.Line("events", 1) || !Reader::Int(r.word(1), 0, static_cast<int64_t>(text.size() / 4), count))
        return r.Fail("the number of events");
    // The count is only a claim at this point, so at most 65536 events are reserved; a longer list
    // grows as its lines really arrive.
    out.events.reserve(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    for (int64_t i = 0; i < count; ++i) {
        if (!r.Next() || r.words().size() < 2) return r.Fail("an event: FRAME VERB ARGS");
        // Refers to the reader's own list, which the next call of Next overwrites; what is kept
        // must be copied into e within this pass.
        const auto& w = r.words();
        Event e;
        // With 100 frames, 0 to 99 are accepted; with none, only 0. Several events may share a
        // frame, but the numbers may not go down.
        if (!Reader::Int(w[0], 0, out.frames > 0 ? out.frames - 1 : 0, e.frame) ||
            (!out.events.empty() && e.frame < out.events.back().frame))
            return r.Fail("an event's frame within the match, never before the one above");
        const std::string& verb = w[1];
        // Counts the words after the frame and the verb. It has to be tested before w[2] or w[3]
        // is read, since only two words are certain so far.
        auto args = [&](size_t k) { return w.size() == k + 2; };
        auto point = [&]() {
            return args(2) && Reader::Real(w[2], -kMaxCoordinate, kMaxCoordinate, e.point.x) &&
                   Reader::Real(w[3], -kMaxCoordinate, kMaxCoordinate, e.point.y);
        };
        if (verb == "dt") {
            e.kind = Event::Kind::Dt;
            if (!args(1) || !Reader::Real(w[2], 1e-4f, 1.0f, e.amount)) return r.Fail("dt SECONDS (0.0001 to 1)");
        } else if (verb == "screen") {
            e.kind = Event::Kind::Screen;
            int64_t sw = 0, sh = 0;
            if (!args(2) || !Reader::Int(w[2], 1, 16384, sw) || !Reader::Int(w[3], 1, 16384, sh))
                return r.Fail("screen WIDTH HEIGHT (1 to 16384 pixels)");
            e.point = Vec2(static_cast<float>(sw), static_cast<float>(sh));
        } else if (verb == "move" || verb == "down" || verb == "up") {
            e.kind = verb == "move" ? Event::Kind::Move : verb == "down" ? Event::Kind::Down : Event::Kind::Up;
            if (!point()) return r.Fail(verb + " X Y");
        } else if (verb == "scroll") {
            e.kind = Event::Kind::Scroll;
            if (!args(1) || !Reader::Real(w[2], -1e4f, 1e4f, e.amount)) return r.Fail("scroll AMOUNT");
        } else if (verb == "key" || verb == "keyup") {
            e.kind = verb == "key" ? Event::Kind::Key : Event::Kind::KeyUp;
            int k = -1;
            // args(1) guards the read of w[2]; a wrong word count leaves k at -1 and is reported
            // like an unknown key.
            for (int j = 0; j < static_cast<int>(Key::Count); ++j)
                if (args(1) && w[2] == kKeys[j]) k = j;
            if (k < 0) return r.Fail(verb + " NAME with NAME a key the game knows (Escape, F3, Left, W, ...)");
            e.key = static_cast<Key>(k);
        } else if (verb == "held") {
            e.kind = Event::Kind::Held;
            int k = -1;
            for (int j = 0; j < static_cast<int>(Key::Count); ++j)
                if (args(1) && w[2] == kKeys[j]) k = j;
            // "Mouse" is tested first, because it leaves k at -1 and would otherwise be refused as
            // an unknown key.
            if (args(1) && w[2] == "Mouse") e.kind = Event::Kind::HeldMouse;
            else if (k < 0) return r.Fail("held NAME with NAME a key the game knows or Mouse");
            else e.key = static_cast<Key>(k);
            if (e.frame != 0) return r.Fail("held only in frame 0");
        } else if (verb == "touchsupport" || verb == "inside") {
            e.kind = verb == "inside" ? Event::Kind::Inside : Event::Kind::TouchSupport;
            if (!args(1) || (w[2] != "0" && w[2] != "1")) return r.Fail(verb + " 0 or 1");
            e.flag = w[2] == "1";
        } else if (verb == "touches") {
            e.kind = Event::Kind::Touches;
            int64_t t = 0;
            // The count is limited before it is multiplied, and the line must then fit exactly:
            // two touches need 3 + 12 = 15 words. That makes the indexing in the loop below valid.
            if (w.size() < 3 || !Reader::Int(w[2], 0, static_cast<int64_t>(kMaxTouches), t) ||
                w.size() != 3 + static_cast<size_t>(t) * 6)
                return r.Fail("touches N and six values per touch (at most " + std::to_string(kMaxTouches) + ")");
            for (int64_t j = 0; j < t; ++j) {
                // The second touch (j = 1) starts at word 9, with its id there and its last delta
                // at word 14.
                const size_t b = 3 + static_cast<size_t>(j) * 6;
                Touch touch;
                int64_t id = 0;
                int phase = -1;
                for (int p = 0; p < 5; ++p)
                    if (w[b + 1] == kPhases[p]) phase = p;
                if (!Reader::Int(w[b], INT32_MIN, INT32_MAX, id) || phase < 0 ||
                    !Reader::Real(w[b + 2], -kMaxCoordinate, kMaxCoordinate, touch.position.x) ||
                    !Reader::Real(w[b + 3], -kMaxCoordinate, kMaxCoordinate, touch.position.y) ||
                    !Reader::Real(w[b + 4], -2 * kMaxCoordinate, 2 * kMaxCoordinate, touch.deltaPosition.x) ||
                    !Reader::Real(w[b + 5], -2 * kMaxCoordinate, 2 * kMaxCoordinate, touch.deltaPosition.y))
                    return r.Fail("a touch: ID PHASE X Y DX DY");
                touch.fingerId = static_cast<int32_t>(id);
                touch.phase = static_cast<TouchPhase>(phase);
                e.touches.push_back(touch);
            }
        } else {
            return r.Fail("an event verb (dt, screen, move, down, up, inside, scroll, key, keyup, touchsupport, touches, held)");
        }
        out.events.push_back(std::move(e));
    }
    // Also catches a wrong event count. If it is too low, another event stands here; if it is too
    // high, "end" was already refused as an event because it is a single word.
    if (!r.Next() || r.words().size() != 1 || r.word(0) != "end") return r.Fail("\"end\" after the events");
    // Blank lines after "end" are allowed; a single word is not.
    while (r.Next())
        if (!r.words().empty()) return r.Fail("nothing after \"end\"");
    return true;
}

bool Replay::Load(const std::string& path, Replay& out, std::string& error) {
    std::string text;
    // The size limit comes before parsing, and with it a bound on the number of events Parse will
    // accept.
    if (!ReadCappedFile(path, kMaxBytes, "a replay", text, error)) return false;
    return Parse(path, text, out, error);
}

}  // namespace ls
