/*
 * Converts a recording to and from one byte string and moves it through files. Encode writes a
 * magic, a version, the header fields, the frames and last a checksum over everything before it;
 * Decode reads the fields in that same order, so the two must change together, with kVersion
 * raised when the layout does. Save and Load wrap them with file access. Decode fills a local
 * recording and hands it over only once its checks have passed, so a failure leaves the caller's
 * object as it was.
 */
#include "engine/input/InputRecording.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fps {
namespace {

constexpr char kMagic[8] = {'F', 'P', 'S', 'I', 'N', 'P', 'U', 'T'};
constexpr std::uint32_t kVersion = 1;
// Bounds that no real run reaches; past them the file is damaged.
constexpr std::uint32_t kMaxFrames = 50'000'000;
constexpr std::uint32_t kMaxEventsPerFrame = 4096;
constexpr std::uint32_t kMaxSceneName = 1024;

// The cast to unsigned char keeps bytes above 127 from sign-extending, which would make the sum
// depend on the platform's char.
std::uint64_t Fnv1a(const char* data, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Copies the value's bytes in the machine's own order. Callers cast counts and ids to fixed-width
// types to pin the field sizes.
template <class T>
void Put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

class Reader {
public:
    Reader(const std::string& s, std::size_t end) : s_(s), end_(end) {}
    template <class T>
    bool Get(T& v) {
        // pos_ never passes end_, so the subtraction cannot wrap; in GetBytes, testing pos_ + n
        // against end_ instead could overflow for a huge n.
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
    bool AtEnd() const { return pos_ == end_; }

private:
    const std::string& s_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string InputRecording::Encode() const {
    std::string out(kMagic, sizeof(kMagic));
    Put(out, kVersion);
    Put(out, seed);
    Put(out, frameTime);
    Put(out, static_cast<std::uint32_t>(scene.size()));
    out += scene;
    Put(out, static_cast<std::uint32_t>(frames.size()));
    for (const auto& f : frames) {
        Put(out, static_cast<std::uint32_t>(f.size()));
        // An event takes 1 + 4 + 4 + 4 = 13 bytes, so a frame of two events takes 4 + 26 = 30 with
        // its count.
        for (const InputEvent& e : f) {
            Put(out, static_cast<std::uint8_t>(e.kind));
            Put(out, static_cast<std::int32_t>(e.id));
            Put(out, e.value.x);
            Put(out, e.value.y);
        }
    }
    Put(out, Fnv1a(out.data(), out.size()));
    return out;
}

bool InputRecording::Decode(const std::string& bytes, InputRecording& out, std::string& error) {
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = "not an input recording";
        return false;
    }
    // With at least 8 + 4 + 8 = 20 bytes the magic and version reads below cannot fail, so their
    // results go unchecked.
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
    // Tested before the checksum so that a file of another version is reported as such.
    if (version != kVersion) {
        error =
            "recording version " + std::to_string(version) + " is not " + std::to_string(kVersion);
        return false;
    }
    if (Fnv1a(bytes.data(), body) != stored) {
        error = "the checksum does not match (damaged or truncated file)";
        return false;
    }
    InputRecording rec;
    std::uint32_t sceneLength = 0, frameCount = 0;
    // The order matters: sceneLength is read and bounded before GetBytes uses it, and the chain
    // stops at the first failure.
    if (!r.Get(rec.seed) || !r.Get(rec.frameTime) || !r.Get(sceneLength) ||
        sceneLength > kMaxSceneName || !r.GetBytes(rec.scene, sceneLength) || !r.Get(frameCount) ||
        frameCount > kMaxFrames) {
        error = "the header is malformed";
        return false;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(rec.frameTime > 0 && rec.frameTime <= 1)) {
        error = "the frame time is out of range";
        return false;
    }
    rec.frames.resize(frameCount);
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        std::uint32_t n = 0;
        if (!r.Get(n) || n > kMaxEventsPerFrame) {
            error = "frame " + std::to_string(i) + " is malformed";
            return false;
        }
        rec.frames[i].resize(n);
        for (InputEvent& e : rec.frames[i]) {
            std::uint8_t kind = 0;
            std::int32_t id = 0;
            if (!r.Get(kind) || !r.Get(id) || !r.Get(e.value.x) || !r.Get(e.value.y) ||
                kind >= InputEvent::kKindCount) {
                error = "frame " + std::to_string(i) + " is malformed";
                return false;
            }
            e.kind = static_cast<InputEvent::Kind>(kind);
            e.id = id;
        }
    }
    if (!r.AtEnd()) {
        error = "the file has data past its end";
        return false;
    }
    out = std::move(rec);
    return true;
}

bool InputRecording::Save(const std::string& path, std::string& error) const {
    // The inner scope closes the stream before the rename, and a failed write returns while `path`
    // still has its old content.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot write " + tmp;
            return false;
        }
        const std::string bytes = Encode();
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings a late write error, such as a full disk, into the stream state
        // tested next.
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
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open the file";
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return Decode(bytes, out, error);
}

}  // namespace fps
