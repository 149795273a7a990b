#pragma once
// The 2D pass: the UI tree's panels, icons and text over the board, scaled
// from the canvas to the window's pixels.
#include <memory>
#include <string>

#include "app/render/DrawList.h"
#include "app/render/FontFiles.h"

namespace plexo::app {

class UiPass {
public:
    UiPass();
    ~UiPass();
    bool Init(const FontPaths& fonts, std::string* error);
    void Render(const UiDraw& ui, int width, int height);
    void Shutdown();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plexo::app
