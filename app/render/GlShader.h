#pragma once
// Shader programs written once for OpenGL 3.3 core and OpenGL ES 3: the body
// sticks to what both accept and the version line is chosen at run time.
#include <string>

namespace plexo::app {

class GlShader {
public:
    GlShader() = default;
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;
    ~GlShader();

    bool Build(const char* name, const char* vertexBody, const char* fragmentBody, std::string* error);
    void Use() const;
    int Uniform(const char* name) const;
    unsigned Id() const { return program_; }
    // Frees the program; call while the context is still current.
    void Release();

    // "#version 330 core" on desktop GL, "#version 300 es" with precisions on GLES.
    static std::string Header();

private:
    unsigned program_ = 0;
};

}  // namespace plexo::app
