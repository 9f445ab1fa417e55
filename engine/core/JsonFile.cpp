/*
 * Reads files under a byte limit, turns JSON text into a tree and keeps a running hash of the
 * content read. ReadJsonFile and ReadTextFile go through ReadContentFile, which calls
 * ReadRegularFile and adds the bytes to the hash when the read succeeds. ParseJson scans the text
 * for NUL bytes and excess nesting before TreeBuilder receives the parser's events, then turns a
 * failure into one LoadError with a place and a reason. The hash is state shared by the whole
 * process and guarded by its own mutex.
 */
#include "engine/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/core/LoadContext.h"

namespace fps {

namespace {

using nlohmann::json;

std::string Where(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Finds the first bracket that opens a level deeper than the limit, skipping
// strings, so deep input is refused before any recursive walk.
bool FindTooDeep(std::string_view text, std::size_t& offset) {
    // Counts the brackets now open: the 256th level passes and the 257th is refused. Unbalanced
    // brackets are not reported here; the parser finds those.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kMaxJsonDepth) {
                offset = i;
                return true;
            }
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return false;
}

// Builds the tree like nlohmann's own parser, but refuses a key that its
// object already holds (the default keeps the last one silently).
class TreeBuilder {
public:
    explicit TreeBuilder(json& root) : root_(root) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool v) { return Add(v); }
    bool number_integer(json::number_integer_t v) { return Add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Add(v); }
    bool string(json::string_t& v) { return Add(std::move(v)); }
    bool binary(json::binary_t& v) { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // Runs before the key's value is read, so a repeated key stops the parse before its value can
    // replace the first one. Returning false ends sax_parse without a call to parse_error.
    bool key(json::string_t& k) {
        json& object = *stack_.back();
        if (object.contains(k)) {
            duplicate_ = Pointer() + "/" + PointerToken(k);
            duplicateKey_ = k;
            return false;
        }
        key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& e) {
        errorPosition_ = position;
        lastToken_ = lastToken;
        errorText_ = e.what();
        errorId_ = e.id;
        return false;
    }

    // Why the parse stopped: key() fills the first two, parse_error() the rest. After a repeated
    // key duplicate_ holds at least a "/", even for an empty key, so ParseJson can tell the two
    // cases apart by it.
    std::string duplicate_, duplicateKey_;
    std::size_t errorPosition_ = 0;
    std::string lastToken_, errorText_;
    int errorId_ = 0;

private:
    std::string Pointer() const {
        std::string p;
        for (const auto& t : path_)
            p += "/" + t;
        return p;
    }
    // Stores a value as the root, as the next array element or under key_, and returns its address
    // inside the tree so that Open can keep filling it.
    json* Place(json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool Add(json&& v) {
        Place(std::move(v));
        return true;
    }
    // The token is worked out before Place, because placing an element raises the array's size and
    // would shift its index by one. In {"a":[{"b":1,"b":2}]} the array adds "a" and the inner
    // object "0", so the repeated key is reported at "/a/0/b".
    bool Open(json&& v) {
        std::string token;
        if (!stack_.empty())
            token = stack_.back()->is_array() ? std::to_string(stack_.back()->size())
                                              : PointerToken(key_);
        json* placed = Place(std::move(v));
        if (!stack_.empty()) path_.push_back(std::move(token));
        stack_.push_back(placed);
        return true;
    }
    bool Close() {
        stack_.pop_back();
        if (!stack_.empty()) path_.pop_back();
        return true;
    }

    json& root_;
    // Open containers, outermost first, as pointers into the tree. They stay valid because only
    // the innermost one grows: an array gets its next element after the previous one has been
    // closed and popped.
    std::vector<json*> stack_;
    // One token for each open container except the root, which has no key or index; hence the
    // stack_.empty() checks in Open and Close.
    std::vector<std::string> path_;
    std::string key_;
};

// nlohmann's text minus its tag, its own position and the raw input it echoes.
std::string SyntaxReason(const TreeBuilder& b) {
    // Each cut applies only if its marker is found, so a message with a different wording is kept
    // rather than lost.
    std::string text = b.errorText_;
    if (auto p = text.find("] "); p != std::string::npos) text = text.substr(p + 2);
    // Error 406 is nlohmann's number overflow; here the offending token itself is the useful part,
    // so it is quoted.
    if (b.errorId_ == 406) return "a number too large: " + QuoteForMessage(b.lastToken_);
    if (auto p = text.find("column "); p != std::string::npos)
        if (auto colon = text.find(": ", p); colon != std::string::npos)
            text = text.substr(colon + 2);
    if (auto p = text.rfind("; last read: "); p != std::string::npos) text.resize(p);
    return "not valid JSON: " + text;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Uses MiB only for exact multiples, so a limit is not rounded: 16777216 gives "16 MiB", 1572864
// stays "1572864 bytes".
std::string SizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string PointerToken(std::string_view key) {
    constexpr std::size_t kShown = 64;
    std::string t;
    std::size_t i = 0;
    // The limit is tested on the escaped text, and an escape is added whole, so a cut cannot leave
    // a lone "~".
    for (; i < key.size() && t.size() < kShown; ++i) {
        char ch = key[i];
        if (ch == '~')
            t += "~0";
        else if (ch == '/')
            t += "~1";
        else
            t += ch;
    }
    if (i < key.size()) {
        // Never split a UTF-8 sequence.
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80)
            t.pop_back();
        // With the continuation bytes gone, the lead byte goes too, so the last multi-byte
        // character is dropped whole.
        if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
        t += "...";
    }
    return t;
}

std::string QuoteForMessage(std::string_view text) {
    constexpr std::size_t kShown = 40;
    // cut counts bytes of the input, so escapes can make the result longer than the limit.
    // text[cut] is the first byte left out: if a three-byte character starts at 39, cut moves from
    // 40 back to 39.
    std::size_t cut = text.size();
    if (cut > kShown) {
        cut = kShown;
        // Never split a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
    }
    std::string out = "'";
    for (std::size_t i = 0; i < cut; ++i) {
        auto ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x20 || ch == 0x7F) {
            static const char* kHex = "0123456789abcdef";
            out += "\\x";
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    out += "'";
    if (cut < text.size()) out += " (cut, " + std::to_string(text.size()) + " bytes)";
    return out;
}

FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out,
                               std::string& reason) {
    out.clear();
    // Non-blocking, so opening a FIFO with no writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            reason = "no such file";
            return FileReadStatus::Missing;
        }
        reason = "cannot open: " + ErrnoText(err);
        return FileReadStatus::Unreadable;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the type and size belong to the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // The reason is built before close, which may set errno itself.
        reason = "cannot read: " + ErrnoText(errno);
        ::close(fd);
        return FileReadStatus::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode)                          ? "is a folder, not a file"
                 : S_ISFIFO(st.st_mode)                       ? "is a FIFO, not a regular file"
                 : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "is a device, not a regular file"
                                                              : "is not a regular file";
        ::close(fd);
        return FileReadStatus::NotRegular;
    }
    // Shared by the size check and the read loop; clearing out means a caller gets no partial
    // content.
    auto tooLarge = [&] {
        reason = "is larger than the limit of " + SizeText(maxBytes);
        out.clear();
        ::close(fd);
        return FileReadStatus::TooLarge;
    };
    // Refuses by the reported size before reserving memory. A file of exactly maxBytes is
    // accepted.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge();
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            reason = "cannot read: " + ErrnoText(errno);
            out.clear();
            ::close(fd);
            return FileReadStatus::Unreadable;
        }
        // The file may have grown since fstat.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return FileReadStatus::Ok;
}

bool ParseJson(std::string_view text, const std::string& file, json& out, LoadError& error) {
    // A raw NUL is never valid JSON; some parsers stop reading at it instead.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = {file, Where(text, nul), "not valid JSON: a NUL byte"};
        return false;
    }
    std::size_t deep = 0;
    if (FindTooDeep(text, deep)) {
        error = {file, Where(text, deep),
                 "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        return false;
    }
    // Built apart from out, which is assigned only after a complete parse; on failure the caller's
    // value stays as it was.
    json root;
    TreeBuilder builder(root);
    bool ok = false;
    try {
        // The final true is strict mode, which makes anything but whitespace after the value an
        // error.
        ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    } catch (const std::exception& e) {
        error = {file, "", std::string("not valid JSON: ") + e.what()};
        return false;
    }
    if (ok) {
        out = std::move(root);
        return true;
    }
    if (!builder.duplicate_.empty()) {
        error = {file, builder.duplicate_,
                 "the key " + QuoteForMessage(builder.duplicateKey_) + " is given twice"};
        return false;
    }
    // The position is one past the last byte read; a string read whole points
    // at its opening quote.
    std::size_t at = builder.errorPosition_ > 0 ? builder.errorPosition_ - 1 : 0;
    if (at < text.size() && at > 0 && text[at] == '"') {
        // Walks back to the nearest quote with an even number of backslashes before it, which is
        // one that is not escaped. In {"a" "b"} the unexpected string ends at offset 7; the walk
        // stops at offset 5, reported as "1:6".
        for (std::size_t i = at; i-- > 0;) {
            std::size_t slashes = 0;
            while (slashes < i && text[i - 1 - slashes] == '\\')
                ++slashes;
            if (text[i] == '"' && slashes % 2 == 0) {
                at = i;
                break;
            }
        }
    }
    error = {file, Where(text, at), SyntaxReason(builder)};
    return false;
}

namespace {

constexpr std::uint64_t kFingerprintStart = 0xcbf29ce484222325ull;

struct Fingerprint {
    std::mutex mutex;
    std::uint64_t value = kFingerprintStart;
};

// Created on first use, which the language makes thread-safe, so content may be read during static
// initialisation too.
Fingerprint& LoadedContent() {
    static Fingerprint f;
    return f;
}

// FNV-1a over each file's length and then its bytes: a file boundary
// cannot move without the value changing.
void AddToFingerprint(std::string_view bytes) {
    Fingerprint& f = LoadedContent();
    // Held for the whole file, so bytes of files read on two threads cannot mix; their order still
    // decides the value.
    std::lock_guard lock(f.mutex);
    std::uint64_t h = f.value;
    auto add = [&h](unsigned char b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    // Widened to 64 bits and fed lowest byte first, so the width of size_t and the byte order do
    // not matter. Files "ab" and "c" feed 2, a, b, 1, c, while "a" and "bc" feed 1, a, 2, b, c.
    const auto size = static_cast<std::uint64_t>(bytes.size());
    for (int i = 0; i < 8; ++i)
        add(static_cast<unsigned char>(size >> (8 * i)));
    for (char c : bytes)
        add(static_cast<unsigned char>(c));
    f.value = h;
}

}  // namespace

FileReadStatus ReadContentFile(const std::string& path, std::size_t maxBytes, std::string& out,
                               std::string& reason) {
    FileReadStatus status = ReadRegularFile(path, maxBytes, out, reason);
    // Counted before any parsing, so a file that reads well but holds bad JSON still changes the
    // fingerprint.
    if (status == FileReadStatus::Ok) AddToFingerprint(out);
    return status;
}

std::uint64_t ContentFingerprint() {
    Fingerprint& f = LoadedContent();
    std::lock_guard lock(f.mutex);
    return f.value;
}

// Later reads hash as if the process had just started; call it before a load whose fingerprint is
// to be compared on its own.
void ResetContentFingerprint() {
    Fingerprint& f = LoadedContent();
    std::lock_guard lock(f.mutex);
    f.value = kFingerprintStart;
}

// The reason for a failure is dropped; a caller that needs it uses ReadContentFile. On failure out
// is empty.
bool ReadTextFile(const std::string& path, std::string& out) {
    std::string reason;
    return ReadContentFile(path, kMaxDataFileBytes, out, reason) == FileReadStatus::Ok;
}

bool ReadJsonFile(const std::string& path, json& out, LoadError& error) {
    std::string text, reason;
    if (ReadContentFile(path, kMaxContentFileBytes, text, reason) != FileReadStatus::Ok) {
        // A file that could not be read has no place inside it, so the second field stays empty.
        error = {path, "", reason};
        return false;
    }
    return ParseJson(text, path, out, error);
}

}  // namespace fps
