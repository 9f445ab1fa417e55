/*
 * Compiles and links a vertex and fragment shader into one program, logging the driver's message
 * on failure, and then selects it and looks up its uniforms. All of it needs a current GL context.
 */
#include "engine/render/gl/GlShader.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Log.h"

namespace fps {

namespace {
GLuint Compile(const char* name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so the text below is a valid string even when the log is
        // empty.
        std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        Log::Error(std::string("shader ") + name +
                   (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

bool GlShader::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL only marks attached shaders for deletion; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, text.data());
        Log::Error(std::string("shader ") + name + " does not link: " + text.data());
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild leaves it
    // usable.
    if (program_) glDeleteProgram(program_);
    program_ = p;
    return true;
}

void GlShader::Use() const {
    glUseProgram(program_);
}

int GlShader::Uniform(const char* name) const {
    // GL ignores values set at location -1, so unknown or unused names do no harm.
    return program_ ? glGetUniformLocation(program_, name) : -1;
}

}  // namespace fps
