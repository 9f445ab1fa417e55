#pragma once

#include <string>

namespace fps {

// A linked GLSL program. Compile and link errors go to the log with the
// program's name; a failed program is invalid and draws nothing.
class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    bool Valid() const { return program_ != 0; }
    unsigned Id() const { return program_; }
    void Use() const;
    // Location of a uniform, -1 when the program has none by that name.
    int Uniform(const char* name) const;

private:
    unsigned program_ = 0;
};

}  // namespace fps
