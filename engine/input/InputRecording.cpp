/*
 * Turns a recorded run into a checksummed block of bytes and back, and tells how a later run
 * differs from it. Save passes the result of Encode to the disk through a temporary file; Load
 * reads a file and hands its bytes to Decode, which fills the caller's recording only once all
 * checks have passed. Encode and Decode share one field order with no tags between the fields, so
 * a change to one needs the same change in the other and a new kVersion.
 */
#include "engine/input/InputRecording.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/JsonFile.h"

namespace fps {
namespace {

constexpr char kMagic[8] = {'F', 'P', 'S', 'I', 'N', 'P', 'U', 'T'};
// 2: the scene, the touch mode and the content fingerprint.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kMaxEventsPerFrame = 4096;
constexpr std::uint32_t kMaxSceneName = 1024;
// The bytes of one frame's event count and of one event.
constexpr std::size_t kFrameBytes = 4;
// Kind, id, x and y as Encode writes them, 13 bytes; a frame of two events takes 4 + 2 * 13 = 30.
// Decode's bounds checks rely on this matching the writes.
constexpr std::size_t kEventBytes = 1 + 4 + 4 + 4;

std::uint64_t Fnv1a(const char* data, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        // Plain char may be signed: without the cast, bytes from 0x80 up would sign-extend and
        // flip the high bits of the hash on some platforms only.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Appends the value's bytes in memory order, so the width written is that of T. Callers cast
// sizes, enums and bools to fixed-width types to keep the layout the same everywhere.
template <class T>
void Put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

// Reads fields in sequence up to `end`, which Decode sets to the start of the checksum. It keeps a
// reference, so the string must outlive it. A failed read moves nothing.
class Reader {
public:
    Reader(const std::string& s, std::size_t end) : s_(s), end_(end) {}
    template <class T>
    bool Get(T& v) {
        // pos_ never passes end_, so this unsigned subtraction cannot wrap; pos_ + sizeof(T) >
        // end_ would be the same test.
        if (end_ - pos_ < sizeof(T)) return false;
        std::memcpy(&v, s_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool GetBytes(std::string& out, std::size_t n) {
        if (end_ - pos_ < n) return false;
        out.assign(s_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t Left() const { return end_ - pos_; }
    std::size_t Position() const { return pos_; }

private:
    const std::string& s_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

std::string Hex(std::uint64_t v) {
    char buf[19];
    // Sixteen digits and the terminator need 17 bytes, which fit the buffer. The cast matches %llx
    // where uint64_t is another type.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

const char* ModeName(bool touch) {
    return touch ? "the touch controls" : "mouse and keyboard";
}

}  // namespace

std::string InputRecording::Encode() const {
    std::string out(kMagic, sizeof(kMagic));
    Put(out, kVersion);
    Put(out, seed);
    Put(out, frameTime);
    Put(out, static_cast<std::uint32_t>(scene.size()));
    out += scene;
    Put(out, static_cast<std::uint8_t>(touchControls ? 1 : 0));
    Put(out, contentFingerprint);
    Put(out, static_cast<std::uint32_t>(frames.size()));
    for (const auto& f : frames) {
        Put(out, static_cast<std::uint32_t>(f.size()));
        for (const InputEvent& e : f) {
            Put(out, static_cast<std::uint8_t>(e.kind));
            Put(out, static_cast<std::int32_t>(e.id));
            Put(out, e.value.x);
            Put(out, e.value.y);
        }
    }
    // The hash is computed before Put appends, so it covers every byte from the magic on but not
    // itself.
    Put(out, Fnv1a(out.data(), out.size()));
    return out;
}

bool InputRecording::Decode(const std::string& bytes, InputRecording& out, std::string& error) {
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = "not an input recording";
        return false;
    }
    // At least 8 + 4 + 8 = 20 bytes: this keeps `body` from wrapping and lets the magic and
    // version reads below go unchecked.
    if (bytes.size() < sizeof(kMagic) + sizeof(std::uint32_t) + sizeof(std::uint64_t)) {
        error = "the file is truncated";
        return false;
    }
    const std::size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof(stored));
    Reader r(bytes, body);
    std::string magic;
    r.GetBytes(magic, sizeof(kMagic));
    std::uint32_t version = 0;
    r.Get(version);
    // Tested before the checksum and the other fields, whose layout depends on the version.
    if (version != kVersion) {
        error = "recording version " + std::to_string(version) + " is not " +
                std::to_string(kVersion) +
                (version < kVersion ? " (an older game's; record the run again)" : "");
        return false;
    }
    if (Fnv1a(bytes.data(), body) != stored) {
        error = "the checksum does not match (damaged or truncated file)";
        return false;
    }
    InputRecording rec;
    std::uint32_t sceneLength = 0, frameCount = 0;
    std::uint8_t touch = 0;
    // The order matters: the scene length is checked against its limit before that many bytes are
    // copied.
    if (!r.Get(rec.seed) || !r.Get(rec.frameTime) || !r.Get(sceneLength) ||
        sceneLength > kMaxSceneName || !r.GetBytes(rec.scene, sceneLength) || !r.Get(touch) ||
        touch > 1 || !r.Get(rec.contentFingerprint) || !r.Get(frameCount)) {
        error = "the header is malformed";
        return false;
    }
    rec.touchControls = touch == 1;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(rec.frameTime >= kMinFrameTime && rec.frameTime <= kMaxFrameTime)) {
        error = "the frame time " + std::to_string(rec.frameTime) +
                " s is outside the range a game runs at (1/1000 to 1/10 s)";
        return false;
    }
    // Every frame takes at least its event count: a count the bytes left
    // cannot hold is refused before the frames are made.
    if (frameCount > r.Left() / kFrameBytes) {
        error = "the header declares " + std::to_string(frameCount) +
                " frames, more than the file's " + std::to_string(bytes.size()) + " bytes can hold";
        return false;
    }
    rec.frames.resize(frameCount);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        const std::size_t at = r.Position();
        // Returns false so that each failed check can report and leave in one statement. `at` is
        // where the frame starts, not the byte that failed.
        auto malformed = [&](const std::string& why) {
            error = "frame " + std::to_string(i) + " at byte " + std::to_string(at) + ": " + why;
            return false;
        };
        std::uint32_t n = 0;
        if (!r.Get(n)) return malformed("the file ends inside it");
        // With 40 bytes left, 3 events pass (39 bytes) and 4 are refused before the resize.
        if (n > kMaxEventsPerFrame || n > r.Left() / kEventBytes)
            return malformed(std::to_string(n) + " events do not fit");
        rec.frames[i].resize(n);
        for (InputEvent& e : rec.frames[i]) {
            std::uint8_t kind = 0;
            std::int32_t id = 0;
            if (!r.Get(kind) || !r.Get(id) || !r.Get(e.value.x) || !r.Get(e.value.y))
                return malformed("the file ends inside it");
            // Checked as a raw byte, before the cast could make a Kind that has no enumerator.
            if (kind >= InputEvent::kKindCount)
                return malformed("event kind " + std::to_string(kind) + " is unknown");
            if (!std::isfinite(e.value.x) || !std::isfinite(e.value.y))
                return malformed("an event value is not a finite number");
            e.kind = static_cast<InputEvent::Kind>(kind);
            e.id = id;
        }
    }
    if (r.Left() != 0) {
        error = "the file has data past its end";
        return false;
    }
    out = std::move(rec);
    return true;
}

std::string InputRecording::Mismatch(const std::string& runScene, bool runTouch,
                                     std::uint64_t runContent) const {
    std::string out;
    // Joins the differences with "; ", so a run that differs in both scene and mode gets both on
    // one line.
    auto add = [&out](const std::string& what) { out += (out.empty() ? "" : "; ") + what; };
    if (runScene != scene)
        add("recorded in scene '" + scene + "', this run is in '" + runScene + "'");
    if (runTouch != touchControls)
        add(std::string("recorded with ") + ModeName(touchControls) + ", this run uses " +
            ModeName(runTouch));
    // Another scene or mode reads other files: the content is compared only
    // when both match.
    if (out.empty() && runContent != contentFingerprint)
        add("recorded on other content (fingerprint " + Hex(contentFingerprint) + ", this run's " +
            Hex(runContent) + ")");
    return out;
}

bool InputRecording::Save(const std::string& path, std::string& error) const {
    const std::string bytes = Encode();
    // Checked before the disk is touched, so an oversized recording leaves an earlier file at
    // `path` as it was.
    if (bytes.size() > kMaxFileBytes) {
        error = "the recording (" + std::to_string(bytes.size()) +
                " bytes) is larger than a replay reads";
        return false;
    }
    // The scope closes the stream before the rename.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot write " + tmp;
            return false;
        }
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered bytes so that a write error, such as a full disk, shows in the test
        // below; the destructor would drop it silently.
        f.flush();
        if (!f) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
    std::string bytes, reason;
    // Decode runs only after an Ok read, and `out` changes only if it succeeds.
    if (ReadRegularFile(path, kMaxFileBytes, bytes, reason) != FileReadStatus::Ok ||
        !Decode(bytes, out, reason)) {
        error = "input recording '" + path + "': " + reason;
        return false;
    }
    return true;
}

}  // namespace fps
