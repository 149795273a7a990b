#pragma once
// The 3D pass: board plane, slots and their marks, soft shadows, pins, ropes
// and props, from the camera the scene gives.
#include <memory>
#include <string>

#include "app/render/DrawList.h"

namespace plexo::app {

class BoardPass {
public:
    BoardPass();
    ~BoardPass();
    bool Init(std::string* error);
    void Render(const BoardDraw& board, int width, int height);
    void Shutdown();

    // Triangles sent in the last Render (for the frame-cost report).
    size_t LastTriangles() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plexo::app
