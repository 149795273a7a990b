#pragma once
// The GL renderer: init once the window's context is current, then per frame
// NewFrame → Render → (ReadPixels for a picture), Shutdown before the context goes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/render/DrawList.h"
#include "app/render/FontFiles.h"

namespace plexo::app {

class BoardPass;
class UiPass;

class Renderer {
public:
    Renderer();
    ~Renderer();
    bool Init(const FontPaths& fonts, std::string* error);
    void NewFrame(int drawableWidth, int drawableHeight);
    void Render(const FrameDraw& frame);
    // The last rendered frame, top row first, opaque RGBA.
    void ReadPixels(std::vector<uint8_t>* rgba, int* width, int* height) const;
    void Shutdown();

    std::string Description() const;  // GL vendor, renderer and version
    size_t LastTriangles() const;

private:
    std::unique_ptr<BoardPass> board_;
    std::unique_ptr<UiPass> ui_;
    int width_ = 1, height_ = 1;
    bool ready_ = false;
};

}  // namespace plexo::app
