/*
 * Compiles a vertex and a fragment body behind a common header and links them into one program.
 * Build runs the steps in order, stops at the first that fails and passes on the driver's log with
 * the shader's name. The calls need a current GL context, and Use and Uniform rely on a Build that
 * succeeded.
 */
#include "app/render/GlShader.h"

#include <epoxy/gl.h>

#include <vector>

namespace plexo::app {
namespace {

// Shaders and programs keep their compile/link log the same way, behind
// different getters.
std::string InfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog) {
    GLint n = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &n);
    // The length GL reports counts the closing zero and is 0 when there is no log. One zeroed byte
    // at least keeps the buffer a valid empty string.
    std::vector<char> buf(size_t(n > 1 ? n : 1));
    getLog(object, GLsizei(buf.size()), nullptr, buf.data());
    return buf.data();
}

// Returns 0 on failure with the shader object already freed, so the caller has only its other
// objects to clean up.
GLuint Compile(GLenum kind, const std::string& src, std::string* log) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *log = InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// The context may be gone by the time the object dies: Release() is the
// place that frees the program, the destructor only forgets it.
GlShader::~GlShader() = default;

void GlShader::Release() {
    if (program_) glDeleteProgram(program_);
    // Zeroing the id makes a second call do nothing.
    program_ = 0;
}

std::string GlShader::Header() {
    // GLSL wants the version line first, so bodies must not bring their own. ES fragment shaders
    // have no default float precision, which is why the other header sets one.
    if (epoxy_is_desktop_gl()) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
}

bool GlShader::Build(const char* name, const char* vertexBody, const char* fragmentBody, std::string* error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, Header() + vertexBody, &log);
    if (!vs) {
        *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, Header() + fragmentBody, &log);
    if (!fs) {
        glDeleteShader(vs);
        *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Shaders attached to a program are only flagged here; GL frees them once the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        *error = std::string(name) + " link: " + InfoLog(program_, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program_);
        // The log was read before the delete, and the zero leaves Release nothing to free twice.
        program_ = 0;
        return false;
    }
    return true;
}

void GlShader::Use() const { glUseProgram(program_); }

// Gives -1 for a name the linked program does not use, and GL ignores values set at -1.
int GlShader::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace plexo::app
