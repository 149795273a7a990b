#pragma once
// What one frame shows, as plain data. The scene reader (or the demo scene)
// fills it; the renderer only draws it. Keeping this seam means the renderer
// never touches game objects and the game never waits on the GPU.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plexo::app {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// ---- 3D board -------------------------------------------------------------

struct SlotDraw {
    glm::mat4 world{1.0f};
    bool blocked = false;  // a column or the level blocks it
    bool target = false;   // drop target under the finger
    bool origin = false;   // the slot the held pin came from
};

struct PinDraw {
    glm::mat4 world{1.0f};
    Rgba color;
    bool locked = false;
    int mark = -1;  // the colour-blind mark of its colour (0..11), -1 none
};

struct RopeDraw {
    std::vector<glm::vec3> points;  // world space, along the rope
    Rgba color;
    float radius = 0.09f;
    int mark = -1;  // as a pin's
};

enum class PropKind { Padlock, Key, Column, Scissors, Hand };

struct PropDraw {
    PropKind kind = PropKind::Column;
    glm::mat4 world{1.0f};
    Rgba color;
};

struct BoardDraw {
    bool visible = false;
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
    glm::vec3 eye{0, 10, 0};
    Rgba clear{0.93f, 0.90f, 0.98f, 1};
    // The board plane: a rounded slab under the slots, in its own frame.
    bool hasPlane = false;
    glm::mat4 plane{1.0f};
    glm::vec2 planeSize{4, 6};
    float shadowY = 0.0f;  // world height shadows fall on
    std::vector<SlotDraw> slots;
    std::vector<PinDraw> pins;
    std::vector<RopeDraw> ropes;
    std::vector<PropDraw> props;
};

// ---- UI on the reference canvas --------------------------------------------

enum class UiKind { Panel, Icon, Text, Image };
// How a panel's inside is shaded, beyond its flat colour.
enum class UiStyle {
    Flat,
    Rope,   // a lit tube with twisted strands, like the board's ropes (across its shorter side)
    Burst,  // rays turning about the centre, fading outwards
    Glow,   // a soft round light, clear at its edge
};
enum class FillMethod { None, Horizontal, Vertical };

struct UiItem {
    UiKind kind = UiKind::Panel;
    // Canvas units, origin at the top-left corner, y growing downwards.
    float x = 0, y = 0, w = 0, h = 0;
    Rgba color;
    float radius = 0;           // panel corner radius in canvas units
    Rgba outline{0, 0, 0, 0};   // panel border, drawn inside the rect
    float outlineWidth = 0;
    float shadowBlur = 0;       // panels: a soft drop shadow this wide (0: none)
    bool card = false;          // a dialog's card (what a check of a popup looks for)
    // Panels: a linear gradient from `color` (top, or left) to `color2`.
    enum class Gradient { None, Vertical, Horizontal } gradient = Gradient::None;
    Rgba color2{0, 0, 0, 0};
    UiStyle style = UiStyle::Flat;
    float phase = 0;            // Rope: strand period (canvas units); Burst: turn (radians)
    std::string tag;            // what a check of the picture looks for ("marker_current", "map_rope"…)
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    uint32_t glyph = 0;         // icon codepoint in the icon font
    std::string text;           // may carry <color=...> tags
    float fontSize = 40;        // canvas units
    int alignX = 1;             // 0 left, 1 centre, 2 right
    int alignY = 1;             // 0 top, 1 middle, 2 bottom
    bool bold = false;
    bool wrap = true;
    // A mask above the item (a scroll view's viewport) clips it to this
    // rect, in the same units as x/y/w/h; clipW < 0: no clip.
    float clipX = 0, clipY = 0, clipW = -1, clipH = -1;
    // Image: a picture already in a GL texture (an ad's video or image),
    // stretched over the rect and tinted by `color`.
    uint32_t texture = 0;
    bool textureTopRowFirst = true;  // false: the texture's first row is the picture's bottom (drawn by GL)
};

struct UiDraw {
    // Size of the canvas in canvas units after scaling to the window: the
    // reference is 1080 x 1920 and one axis matches it exactly.
    float canvasW = 1080, canvasH = 1920;
    std::vector<UiItem> items;  // back to front
};

struct FrameDraw {
    BoardDraw board;
    UiDraw ui;
    // Drawn over everything, in window pixels (canvasW = the window's width):
    // the ad SDK's banners, the full-screen ad and the consent dialog.
    UiDraw overlay;
};

}  // namespace plexo::app
