#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace fps {

struct LoadError;

// Deepest nesting of arrays and objects accepted in content.
constexpr int kMaxJsonDepth = 256;
// Largest content file read; the biggest real one is a few kilobytes.
constexpr std::size_t kMaxContentFileBytes = std::size_t{16} << 20;
// Largest other data file (meshes) read through ReadTextFile.
constexpr std::size_t kMaxDataFileBytes = std::size_t{64} << 20;

enum class FileReadStatus {
    Ok,
    Missing,     // nothing at the path, or a parent is not a folder
    NotRegular,  // a folder, FIFO, device, socket
    Unreadable,  // permission denied, symlink loop, read error
    TooLarge,
};

// Reads a regular file of at most `maxBytes`. Never blocks on a FIFO and never
// reads more than the cap from a file that grows. On failure `reason` says why,
// naming the limit when the file is too large.
FileReadStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out,
                               std::string& reason);

// Parses `text` as JSON. Rejects nesting deeper than kMaxJsonDepth before
// building anything, a key given twice in one object, a number too large for
// a double, and anything after the value (NULs included). On failure fills
// `error` with the file label, one position and the reason.
bool ParseJson(std::string_view text, const std::string& file, nlohmann::json& out,
               LoadError& error);
// Reads (under kMaxContentFileBytes) and parses a content file.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, LoadError& error);
// Reads a regular file under kMaxDataFileBytes.
bool ReadTextFile(const std::string& path, std::string& out);
// ReadRegularFile for content that is not JSON (models, meshes): the bytes
// read count towards the content fingerprint.
FileReadStatus ReadContentFile(const std::string& path, std::size_t maxBytes, std::string& out,
                               std::string& reason);

// A running hash of the bytes of every content file read so far by this
// process through ReadJsonFile, ReadTextFile and ReadContentFile, in the order
// they were read. Two runs that loaded the same files in the same order have
// the same fingerprint; a recorded run keeps it to tell its content apart.
// Files that fail to read do not count. Safe to call from any thread.
std::uint64_t ContentFingerprint();
void ResetContentFingerprint();

// A JSON pointer token for `key` (RFC 6901: '~' as "~0", '/' as "~1"); a very
// long key is cut so messages stay short.
std::string PointerToken(std::string_view key);
// `text` for a message: at most a few dozen bytes, control bytes escaped.
std::string QuoteForMessage(std::string_view text);

}  // namespace fps
