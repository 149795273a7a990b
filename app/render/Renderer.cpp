/*
 * Drives the two GL passes that make up a frame and can copy the result back to memory. NewFrame
 * sets the size that both Render and ReadPixels use, so it has to come first whenever the drawable
 * changes. The GL calls need the context to be current.
 */
#include "app/render/Renderer.h"

#include <epoxy/gl.h>

#include <cstring>

#include "app/render/BoardPass.h"
#include "app/render/UiPass.h"

namespace plexo::app {

Renderer::Renderer() : board_(std::make_unique<BoardPass>()), ui_(std::make_unique<UiPass>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init(const FontPaths& fonts, std::string* error) {
    // epoxy reports the version as ten times major plus minor, so 33 is 3.3 and 30 is 3.0.
    if (epoxy_gl_version() < (epoxy_is_desktop_gl() ? 33 : 30)) {
        *error = "OpenGL 3.3 (or OpenGL ES 3.0) is needed; this context offers " + Description();
        return false;
    }
    if (!board_->Init(error) || !ui_->Init(fonts, error)) return false;
    ready_ = true;
    return true;
}

void Renderer::NewFrame(int w, int h) {
    // A minimised window can report 0; at least one pixel keeps sizes and aspect ratios usable.
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
}

void Renderer::Render(const FrameDraw& frame) {
    // The order is the stacking: interface over board, overlay over both.
    board_->Render(frame.board, width_, height_);
    ui_->Render(frame.ui, width_, height_);
    ui_->Render(frame.overlay, width_, height_);
}

void Renderer::ReadPixels(std::vector<uint8_t>* rgba, int* width, int* height) const {
    const size_t stride = size_t(width_) * 4;
    std::vector<uint8_t> flipped(stride * size_t(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    rgba->resize(flipped.size());
    for (int y = 0; y < height_; ++y) {
        // GL returns the bottom row first. At height 720, output row 0 is copied from row 719.
        std::memcpy(rgba->data() + size_t(y) * stride, flipped.data() + size_t(height_ - 1 - y) * stride, stride);
    }
    // Blending can leave any alpha in the framebuffer, which would make the saved picture partly
    // transparent.
    for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
    *width = width_;
    *height = height_;
}

void Renderer::Shutdown() {
    // Makes a repeated call, or one without a successful Init, do nothing.
    if (!ready_) return;
    ui_->Shutdown();
    board_->Shutdown();
    ready_ = false;
}

std::string Renderer::Description() const {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        // glGetString gives null on an error, and a std::string must not be built from null.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VENDOR) + " / " + str(GL_RENDERER) + " / " + str(GL_VERSION);
}

size_t Renderer::LastTriangles() const { return board_->LastTriangles(); }

}  // namespace plexo::app
