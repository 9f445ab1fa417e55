/*
 * Builds indexed triangle meshes from single triangles, from other meshes under a transform, or
 * from Wavefront OBJ text. LoadObj reads the whole file and hands it to ParseObj, which goes
 * through it line by line, cutting tokens off a view of the text. Face indices count from one in
 * the text and from zero in the mesh. A failed load or parse leaves the mesh empty, so half a
 * shape is never returned.
 */
#include "engine/physics/TriangleMesh.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "engine/core/JsonFile.h"

namespace fps {

// Corners are not shared with earlier triangles: three new vertices go in each time, and the order
// a, b, c is kept because it decides the front face.
void TriangleMesh::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void TriangleMesh::Append(const TriangleMesh& other, const Matrix4x4& toWorld) {
    // Taken before anything is added, so that the other mesh's indices can be shifted past the
    // vertices already here: with 4 present, its index 2 becomes 6.
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.reserve(vertices.size() + other.vertices.size());
    for (Vector3 v : other.vertices)
        vertices.push_back(toWorld.MultiplyPoint(v));
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t i : other.indices)
        indices.push_back(base + i);
}

// Vertices that no triangle uses count too. An empty mesh gives a default-constructed Bounds.
Bounds TriangleMesh::ComputeBounds() const {
    Bounds b;
    for (Vector3 v : vertices)
        b.Encapsulate(v);
    return b;
}

namespace {

// Cuts the next token off the front of s: " 7 8" yields "7" and leaves " 8". An empty result means
// the line is used up. A carriage return counts as a blank, so CRLF text parses the same.
std::string_view NextToken(std::string_view& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
        ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r')
        ++j;
    std::string_view tok = s.substr(i, j - i);
    s.remove_prefix(j);
    return tok;
}

bool ParseFloat(std::string_view tok, float& out) {
    if (tok.empty()) return false;
    // strtof accepts the exponent forms exporters write; the token is copied
    // so the parse cannot run past it.
    char buf[64];
    // One byte is kept for the closing zero: 63 characters pass, 64 fail.
    if (tok.size() >= sizeof(buf)) return false;
    tok.copy(buf, tok.size());
    buf[tok.size()] = 0;
    char* end = nullptr;
    out = std::strtof(buf, &end);
    // The whole token must be a number: "1.5x" stops at the x and fails.
    return end == buf + tok.size();
}

}  // namespace

bool ParseObj(const std::string& text, const std::string& label, TriangleMesh& out,
              std::string& error) {
    out.Clear();
    std::string_view rest(text);
    int lineNo = 0;
    std::vector<std::uint32_t> face;
    auto fail = [&](const std::string& reason) {
        error = label + ":" + std::to_string(lineNo) + ": " + reason;
        out.Clear();
        return false;
    };
    while (!rest.empty()) {
        ++lineNo;
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        std::string_view kind = NextToken(line);
        if (kind == "v") {
            Vector3 v;
            if (!ParseFloat(NextToken(line), v.x) || !ParseFloat(NextToken(line), v.y) ||
                !ParseFloat(NextToken(line), v.z))
                return fail("a vertex needs three numbers");
            out.vertices.push_back(v);
        } else if (kind == "f") {
            face.clear();
            for (std::string_view tok = NextToken(line); !tok.empty(); tok = NextToken(line)) {
                // "7", "7/1", "7//3" or "7/1/3": only the position index counts.
                std::string_view pos = tok.substr(0, tok.find('/'));
                long index = 0;
                auto [p, ec] = std::from_chars(pos.data(), pos.data() + pos.size(), index);
                if (ec != std::errc() || p != pos.data() + pos.size() || index == 0)
                    return fail("bad face index '" + std::string(tok) + "'");
                // Negative indices count back from the last vertex read so far.
                long resolved =
                    index > 0 ? index - 1 : static_cast<long>(out.vertices.size()) + index;
                // With 4 vertices read, 4 and -1 both resolve to 3, while 5 and -5 fail. A face
                // can only name vertices that stand above it in the text.
                if (resolved < 0 || resolved >= static_cast<long>(out.vertices.size()))
                    return fail("face index " + std::to_string(index) + " names no vertex");
                face.push_back(static_cast<std::uint32_t>(resolved));
            }
            if (face.size() < 3) return fail("a face needs at least three corners");
            // Corners 0 1 2 3 become triangles 0 1 2 and 0 2 3, which keeps the winding.
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                out.indices.insert(out.indices.end(), {face[0], face[k], face[k + 1]});
        }
    }
    return true;
}

bool LoadObj(const std::string& path, TriangleMesh& out, std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = path + ": cannot be read";
        out.Clear();
        return false;
    }
    return ParseObj(text, path, out, error);
}

}  // namespace fps
