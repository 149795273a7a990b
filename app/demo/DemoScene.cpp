/*
 * Fills a FrameDraw with an invented board, ropes, pins, props and UI, working only from the
 * settings, the drawable size and the time, so equal inputs give an equal picture. A hash of the
 * rope number picks each rope's two slots, the rope's points are computed from those, and pins are
 * then placed on the slots that were used. Time moves only the ropes' sway and the key that rides
 * on rope 0. DemoRopeMiddleOnScreen repeats the layout, camera and mirroring for a single point,
 * so a change to one of these has to be made in both places.
 */
#include "app/demo/DemoScene.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/Camera.h"
#include "app/render/Icons.h"

namespace plexo::app {
namespace {

// An odd count puts a particle exactly halfway: index 18 of 0 to 36 gives u = 0.5, which the key
// and DemoRopeMiddleOnScreen use as the middle.
constexpr int kParticles = 37;

// Larger boards get a wider view, as the camera stays at the same height. Ids outside 2 to 5 get
// the view of map 1, matching the fallback in BoardLayout.
float FieldOfView(int mapId) {
    switch (mapId) {
        case 2: return 60.5f;
        case 3: return 68.2f;
        case 4: return 75.0f;
        case 5: return 82.0f;
        default: return 55.0f;
    }
}

struct Layout {
    int cols, rows;
    float xo, yo;
};

// Each map adds a column and a row, and xo and yo are half the span between the outer slots, which
// centres the board on the origin. Map 1 has 4 columns and 6 rows with offsets 1.5 and 2.5, so x
// runs from -1.5 to 1.5 and z from -2.5 to 2.5.
Layout BoardLayout(int mapId) {
    int m = mapId >= 1 && mapId <= 5 ? mapId : 1;
    return {m + 3, m + 5, float(m + 2) * 0.5f, float(m + 4) * 0.5f};
}

// Mixes the bits of x so that neighbouring rope numbers give unrelated values. The unsigned
// products wrap by definition, so results are the same on every run.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

glm::vec3 SlotPos(const Layout& l, int c, int r) { return {float(c) - l.xo, 0, float(r) - l.yo}; }

// Rope i runs between two slots chosen from i; the ends are distinct per rope.
void RopeEnds(const Layout& l, int i, glm::ivec2* a, glm::ivec2* b) {
    int n = l.cols * l.rows;
    // Each rope hashes its own pair of inputs, 11 and 12 for rope 0, 13 and 14 for rope 1, so no
    // two ropes share one.
    int s0 = int(Hash(uint32_t(i) * 2 + 11) % uint32_t(n));
    int s1 = int(Hash(uint32_t(i) * 2 + 12) % uint32_t(n));
    // On a clash the second end moves one row and one column on, wrapping at the end: with 4
    // columns and 24 slots, 20 becomes 25 % 24 = 1. The step is smaller than n on all five maps,
    // so the ends cannot meet again.
    if (s1 == s0) s1 = (s0 + l.cols + 1) % n;
    *a = {s0 % l.cols, s0 / l.cols};
    *b = {s1 % l.cols, s1 / l.cols};
}

// Gives particle k of rope i at time t, by bending the straight line between its two pins sideways
// and then setting its height.
glm::vec3 RopePoint(const Layout& l, int i, int k, float t) {
    glm::ivec2 a, b;
    RopeEnds(l, i, &a, &b);
    glm::vec3 p0 = SlotPos(l, a.x, a.y) + glm::vec3(0, 0.45f, 0), p1 = SlotPos(l, b.x, b.y) + glm::vec3(0, 0.45f, 0);
    float u = float(k) / float(kParticles - 1);
    glm::vec3 d = p1 - p0;
    // A level direction at right angles to the rope, along which it bows.
    glm::vec3 side = glm::normalize(glm::vec3(-d.z, 0, d.x) + glm::vec3(1e-4f, 0, 0));
    // A fixed bend per rope, from -0.8 to 0.784 units.
    float bow = (float(Hash(uint32_t(i) + 99) % 100u) / 100.0f - 0.5f) * 1.6f;
    float sway = 0.05f * std::sin(t * 1.7f + float(i));
    // The sine is zero at u = 0 and practically zero at u = 1, so bow and sway leave both ends on
    // their pins and are strongest in the middle.
    glm::vec3 p = p0 + d * u + side * ((bow + sway) * std::sin(u * 3.14159f));
    // Ropes lie on the board in the middle and rise to the pins at the ends;
    // the height wobble lets them pass over and under each other.
    float lift = 0.10f + 0.07f * float(i % 4) + 0.05f * std::sin(u * 9.0f + float(i));
    p.y = glm::mix(0.45f, lift, std::sin(u * 3.14159f));
    return p;
}

UiItem Panel(float x, float y, float w, float h, Rgba c, float radius) {
    UiItem it;
    it.kind = UiKind::Panel;
    it.x = x, it.y = y, it.w = w, it.h = h, it.color = c, it.radius = radius;
    return it;
}

UiItem Icon(float x, float y, float w, float h, uint32_t glyph, Rgba c) {
    UiItem it;
    it.kind = UiKind::Icon;
    it.x = x, it.y = y, it.w = w, it.h = h, it.glyph = glyph, it.color = c;
    return it;
}

UiItem Label(float x, float y, float w, float h, const std::string& text, float size, Rgba c, int alignX = 1) {
    UiItem it;
    it.kind = UiKind::Text;
    it.x = x, it.y = y, it.w = w, it.h = h, it.text = text, it.fontSize = size, it.color = c, it.alignX = alignX;
    return it;
}

}  // namespace

Rgba RopeColor(int id) {
    static const Rgba k[12] = {{0.95f, 0.30f, 0.35f, 1}, {0.25f, 0.60f, 0.98f, 1}, {0.98f, 0.78f, 0.20f, 1},
                               {0.35f, 0.80f, 0.40f, 1}, {0.70f, 0.40f, 0.95f, 1}, {1.00f, 0.55f, 0.20f, 1},
                               {0.20f, 0.80f, 0.80f, 1}, {0.95f, 0.45f, 0.75f, 1}, {0.55f, 0.35f, 0.25f, 1},
                               {0.45f, 0.50f, 0.60f, 1}, {0.65f, 0.85f, 0.25f, 1}, {0.15f, 0.30f, 0.65f, 1}};
    // The second step brings negative ids into range, since % keeps the sign: -1 gives -1, then
    // 11, the last colour.
    return k[((id % 12) + 12) % 12];
}

Rgba RopeWarningColor(int id) {
    (void)id;
    return {1.0f, 0.15f, 0.10f, 1};
}

// Projects the middle of a rope to drawable pixels, counted from the top left. It uses time 0, so
// the drawn rope can be off by its small sway. Width and height must not be zero.
glm::vec2 DemoRopeMiddleOnScreen(const DemoSettings& s, int width, int height, int rope) {
    Layout l = BoardLayout(s.mapId);
    CameraMatrices cam = MakeCamera({0, 10, 0}, EulerMatrix({90, 0, 0}), FieldOfView(s.mapId),
                                    float(width) / float(height), 0.3f, 100.0f);
    glm::vec3 p = RopePoint(l, rope, kParticles / 2, 0);
    // Matches what BuildDemoFrame does to rope points: it negates y, and the half turn about z
    // then negates x and y, so only x ends up changed.
    if (s.mirrored) p = {-p.x, p.y, p.z};
    glm::vec4 c = cam.proj * cam.view * glm::vec4(p, 1);
    glm::vec2 ndc = glm::vec2(c) / c.w;
    // Maps -1..1 to pixels and flips y, which points up before this step: y = 1 becomes row 0, and
    // x = 0 in a 540 wide window becomes 270.
    return {(ndc.x * 0.5f + 0.5f) * float(width), (0.5f - ndc.y * 0.5f) * float(height)};
}

void BuildDemoFrame(const DemoSettings& s, int width, int height, float t, FrameDraw* frame) {
    Layout l = BoardLayout(s.mapId);
    BoardDraw& b = frame->board;
    // Starts from an empty board, as slots, ropes, pins and props are all appended below and a
    // reused frame would pile them up.
    b = {};
    b.visible = true;
    CameraMatrices cam = MakeCamera({0, 10, 0}, EulerMatrix({90, 0, 0}), FieldOfView(s.mapId),
                                    float(width) / float(height), 0.3f, 100.0f);
    b.view = cam.view;
    b.proj = cam.proj;
    b.eye = cam.eye;
    // The shuffle's mirror: the board turned 180° about z, pins turned back
    // over on themselves so they stand up again.
    glm::mat4 boardTurn = s.mirrored ? glm::rotate(glm::mat4(1), glm::radians(180.0f), glm::vec3(0, 0, 1)) : glm::mat4(1);
    glm::mat4 upright = s.mirrored ? glm::rotate(glm::mat4(1), glm::radians(180.0f), glm::vec3(0, 0, 1)) : glm::mat4(1);
    b.hasPlane = true;
    b.plane = glm::translate(glm::mat4(1), glm::vec3(0, -0.01f, 0));
    b.planeSize = {float(l.cols) + 0.5f, float(l.rows) + 0.5f};
    b.shadowY = 0.0f;
    for (int r = 0; r < l.rows; ++r) {
        for (int c = 0; c < l.cols; ++c) {
            SlotDraw sd;
            glm::vec3 p = SlotPos(l, c, r);
            // The two half turns cancel in the rotation and only the place is mirrored: on map 1
            // the first slot goes from x = -1.5 to 1.5 and still stands upright.
            sd.world = boardTurn * glm::translate(glm::mat4(1), p) * upright;
            sd.blocked = (c == l.cols - 1 && r == 0);
            b.slots.push_back(sd);
        }
    }
    // Slots were added row by row, so cols + 1 is column 1 of row 1, and 2 * cols + 2 is column 2
    // of row 2. The smallest board has 24 slots, so both exist.
    b.slots[size_t(l.cols + 1)].target = true;
    b.slots[size_t(2 * l.cols + 2)].origin = true;
    // Holds the rope that owns the pin on each slot, or -1 for no pin.
    std::vector<int> pinAt(size_t(l.cols * l.rows), -1);
    for (int i = 0; i < s.ropes; ++i) {
        RopeDraw rd;
        for (int k = 0; k < kParticles; ++k) {
            glm::vec3 p = RopePoint(l, i, k, t);
            rd.points.push_back(glm::vec3(boardTurn * glm::vec4(p.x, s.mirrored ? -p.y : p.y, p.z, 1)));
        }
        // Rope 2 shows the warning colour, while its pins keep their normal one.
        rd.color = i == 2 ? RopeWarningColor(i) : RopeColor(i);
        b.ropes.push_back(std::move(rd));
        glm::ivec2 a, e;
        RopeEnds(l, i, &a, &e);
        for (glm::ivec2 q : {a, e}) {
            int& owner = pinAt[size_t(q.y * l.cols + q.x)];
            // Ropes may share a slot; the first to claim it keeps it, so there is one pin there,
            // in the lower rope's colour.
            if (owner < 0) owner = i;
        }
    }
    for (int si = 0; si < l.cols * l.rows; ++si) {
        if (pinAt[size_t(si)] < 0) continue;
        PinDraw pd;
        glm::vec3 p = SlotPos(l, si % l.cols, si / l.cols);
        pd.world = boardTurn * glm::translate(glm::mat4(1), p) * upright;
        pd.color = RopeColor(pinAt[size_t(si)]);
        // Goes by slot number and not by pin count: slots 3, 10, 17 and so on are locked if they
        // have a pin.
        pd.locked = si % 7 == 3;
        b.pins.push_back(pd);
    }
    PropDraw column;
    column.kind = PropKind::Column;
    column.world = boardTurn * glm::translate(glm::mat4(1), glm::vec3(SlotPos(l, l.cols - 1, 0)) + glm::vec3(0, 0.773f, 0)) * upright;
    b.props.push_back(column);
    PropDraw padlock;
    padlock.kind = PropKind::Padlock;
    padlock.world = boardTurn * glm::translate(glm::mat4(1), glm::vec3(0.5f, 0.3f, float(l.rows) * 0.5f - 0.2f)) * upright;
    b.props.push_back(padlock);
    PropDraw key;
    key.kind = PropKind::Key;
    // The stored rope points have been turned already, so boardTurn must not be applied again.
    key.world = glm::translate(glm::mat4(1), b.ropes[0].points[kParticles / 2] + glm::vec3(0, 0.12f, 0));
    b.props.push_back(key);
    PropDraw hand;
    hand.kind = PropKind::Hand;
    hand.world = glm::translate(glm::mat4(1), glm::vec3(SlotPos(l, 1, 1)) + glm::vec3(0.1f, 1.2f, -0.2f));
    b.props.push_back(hand);

    // UI on the 1080 × 1920 canvas (the window here is portrait).
    UiDraw& ui = frame->ui;
    ui = {};
    ui.canvasW = 1080;
    // The width is fixed at 1080 units and the height follows the window's shape: 540 x 960 gives
    // 1920. Items placed from canvasH therefore keep their distance to the bottom edge.
    ui.canvasH = 1080.0f * float(height) / float(width);
    const Rgba white{1, 1, 1, 1}, ink{0.24f, 0.22f, 0.36f, 1};
    ui.items.push_back(Panel(30, 40, 1020, 150, {1, 1, 1, 0.92f}, 48));
    ui.items.push_back(Icon(60, 65, 100, 100, icons::kHeart, {0.95f, 0.30f, 0.38f, 1}));
    ui.items.push_back(Label(60, 65, 100, 100, "5", 44, white));
    ui.items.push_back(Label(340, 55, 400, 70, "Level <color=#FF7A2F>1</color>", 60, ink));
    ui.items.push_back(Label(340, 118, 400, 60, "Moves 12", 40, ink));
    ui.items.push_back(Panel(760, 70, 200, 90, {0.98f, 0.85f, 0.35f, 1}, 45));
    ui.items.push_back(Icon(770, 78, 74, 74, icons::kCoins, {0.85f, 0.55f, 0.10f, 1}));
    ui.items.push_back(Label(840, 78, 110, 74, "1000", 38, ink));
    ui.items.push_back(Panel(180, 65, 100, 100, {0.55f, 0.45f, 0.95f, 1}, 30));
    ui.items.push_back(Icon(190, 75, 80, 80, icons::kSettings, white));
    const uint32_t boosters[4] = {icons::kScissors, icons::kSnowflake, icons::kShuffle, icons::kPlus};
    for (int i = 0; i < 4; ++i) {
        // The four 180 wide buttons start at 90, 330, 570 and 810, which leaves 90 units free on
        // both sides.
        float x = 90 + float(i) * 240;
        float y = ui.canvasH - 260;
        ui.items.push_back(Panel(x, y, 180, 180, {1, 1, 1, 0.95f}, 40));
        ui.items.push_back(Icon(x + 30, y + 30, 120, 120, boosters[i], {0.40f, 0.35f, 0.80f, 1}));
        if (i == 3) ui.items.push_back(Icon(x + 120, y - 10, 70, 70, icons::kLock, {0.5f, 0.5f, 0.55f, 1}));
    }
    if (s.popup) {
        // A dark tint over the whole canvas, listed after the game's UI and before the card.
        ui.items.push_back(Panel(0, 0, 1080, ui.canvasH, {0.05f, 0.04f, 0.12f, 0.55f}, 0));
        // Centres the 900 high card: on a 1920 canvas it runs from 510 to 1410.
        float top = ui.canvasH * 0.5f - 450;
        UiItem card = Panel(110, top, 860, 900, {1, 1, 1, 1}, 60);
        card.outline = {0.55f, 0.45f, 0.95f, 1};
        card.outlineWidth = 10;
        card.shadowBlur = 40;
        ui.items.push_back(card);
        ui.items.push_back(Label(110, top + 60, 860, 120, "Level Complete!", 80, ink));
        for (int i = 0; i < 3; ++i) {
            ui.items.push_back(Icon(270 + float(i) * 190, top + 220, 160, 160, icons::kStar, {1.0f, 0.78f, 0.15f, 1}));
        }
        ui.items.push_back(Icon(400, top + 450, 90, 90, icons::kCoins, {0.85f, 0.55f, 0.10f, 1}));
        ui.items.push_back(Label(500, top + 450, 200, 90, "+50", 60, ink, 0));
        // Shares its rectangle with the grey track, which is added to the list first; 0.6 of the
        // 660 width is 396 units.
        UiItem progress = Panel(210, top + 590, 660, 40, {0.35f, 0.80f, 0.40f, 1}, 20);
        progress.fill = FillMethod::Horizontal;
        progress.fillAmount = 0.6f;
        ui.items.push_back(Panel(210, top + 590, 660, 40, {0.88f, 0.88f, 0.92f, 1}, 20));
        ui.items.push_back(progress);
        ui.items.push_back(Panel(290, top + 690, 500, 150, {0.35f, 0.80f, 0.40f, 1}, 75));
        ui.items.push_back(Label(290, top + 690, 500, 150, "Continue", 64, white));
    }
}

}  // namespace plexo::app
