#include "app/render/BoardPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/render/ColourMarks.h"
#include "app/render/GlShader.h"
#include "app/render/Meshes.h"

namespace plexo::app {
namespace {

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uTint;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vColor = aColor * uTint;
    gl_Position = uViewProj * w;
}
)";

// Soft key light from above and a little from the top-left, a sky/ground
// ambient, a tight highlight and a faint rim so tubes read as round.
// A software renderer runs this for every pixel on the CPU, so the light
// comes normalised and the powers are products (pow is exp2 of a log2 there).
const char* kLitFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDir;  // unit length
uniform vec3 uEye;
uniform float uShine;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(uLightDir + v);
    float diff = max(dot(n, uLightDir), 0.0);
    float s2 = max(dot(n, h), 0.0);
    s2 *= s2;
    float s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float highlight = s16 * s16 * s16 * uShine;  // the 48th power
    float hemi = 0.5 + 0.5 * n.y;
    vec3 c = vColor.rgb * (0.30 + 0.25 * hemi + 0.55 * diff) + vec3(highlight);
    float rim = 1.0 - max(dot(n, v), 0.0);
    c += vec3(rim * rim * rim * 0.10);
    fragColor = vec4(c, vColor.a);
}
)";

const char* kFlatVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

void SetupLitLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, color)));
}

GpuMesh Upload(const MeshData& m) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(LitVertex)), m.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    SetupLitLayout();
    glBindVertexArray(0);
    g.count = GLsizei(m.indices.size());
    return g;
}

void Free(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = {};
}

glm::vec4 V4(Rgba c) { return {c.r, c.g, c.b, c.a}; }
constexpr glm::vec4 kWhite{1, 1, 1, 1};

glm::mat4 Tr(float x, float y, float z) { return glm::translate(glm::mat4(1), glm::vec3(x, y, z)); }
glm::mat4 RotX(float deg) { return glm::rotate(glm::mat4(1), glm::radians(deg), glm::vec3(1, 0, 0)); }
glm::mat4 RotY(float deg) { return glm::rotate(glm::mat4(1), glm::radians(deg), glm::vec3(0, 1, 0)); }
glm::mat4 Sc(float x, float y, float z) { return glm::scale(glm::mat4(1), glm::vec3(x, y, z)); }

// Uploads this frame's vertices and indices into the stream buffers behind
// `vao` and draws them; returns the triangles drawn.
template <class Vertex>
size_t StreamDraw(GLuint vao, GLuint vbo, GLuint ibo, const std::vector<Vertex>& verts,
                  const std::vector<uint32_t>& idx) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
    return idx.size() / 3;
}

}  // namespace

// While a level is played the board, its sockets and most pins, props and
// ropes stand still from one frame to the next, and a software renderer
// pays for every one of their pixels each frame. So the board, once it has
// looked the same for two frames, is drawn into a layer of colour and depth
// together with every pin, prop and rope (and its shadow) that has stood
// still for a few frames; the frames after copy the layer in and draw only
// what moves (the held pin, the ropes it pulls) and the slot marks over it.
// Whatever changes leaves the layer at once, and the layer is drawn again.
// Depth keeps the order right: what moves is hidden where a still thing is
// nearer, and shadows fall only where nothing stands above them.
// Multisampled targets keep drawing everything: not every GL copies into those.
struct LayerItems {
    std::vector<char> pins, props, ropes;  // 1: in the layer this frame
};

class BoardLayer {
public:
    // Puts the board and the still things into `target` from the layer
    // (drawing the layer first when it is out of date) and says in `items`
    // which were in it; false when the caller must draw everything itself.
    template <class DrawFn>
    bool Draw(const BoardDraw& b, int width, int height, GLuint target, LayerItems& items, const DrawFn& drawLayer) {
        Stillness(b, items);
        key_.clear();
        AddBoard(b, width, height);
        const bool still = key_ == lastBoard_;
        lastBoard_ = key_;
        if (!still || broken_) {
            valid_ = false;
            None(items);
            return false;
        }
        AddItems(b, items);
        if (!valid_ || key_ != drawn_) {
            if (!Prepare(width, height, target)) {
                None(items);
                return false;
            }
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            drawLayer(items);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            valid_ = true;
            drawn_ = key_;
        }
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        if (glGetError() != GL_NO_ERROR) {
            // This GL will not copy depth between the two: draw as before.
            broken_ = true;
            Release();
            None(items);
            return false;
        }
        return true;
    }
    void Forget() {
        lastBoard_.clear();
        drawn_.clear();
        prevPins_.clear();
        prevProps_.clear();
        prevRopes_.clear();
        pinFrames_.clear();
        propFrames_.clear();
        ropeFrames_.clear();
        valid_ = false;
    }
    void Release() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteRenderbuffers(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        fbo_ = color_ = depth_ = 0;
        width_ = height_ = 0;
        Forget();
    }
    // PLEXO_BOARD_LAYER=0 draws everything every frame (to compare pictures).
    void Reset() {
        Release();
        const char* env = std::getenv("PLEXO_BOARD_LAYER");
        broken_ = env && std::string(env) == "0";
    }

private:
    static void None(LayerItems& items) {
        std::fill(items.pins.begin(), items.pins.end(), 0);
        std::fill(items.props.begin(), items.props.end(), 0);
        std::fill(items.ropes.begin(), items.ropes.end(), 0);
    }
    static bool Same(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    static bool Same(Rgba a, Rgba b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    static bool Same(const PinDraw& a, const PinDraw& b) {
        return Same(a.world, b.world) && Same(a.color, b.color) && a.locked == b.locked;
    }
    static bool Same(const PropDraw& a, const PropDraw& b) {
        return a.kind == b.kind && Same(a.world, b.world) && Same(a.color, b.color);
    }
    static bool Same(const RopeDraw& a, const RopeDraw& b) {
        return a.points.size() == b.points.size() && Same(a.color, b.color) &&
               std::memcmp(&a.radius, &b.radius, sizeof a.radius) == 0 &&
               (a.points.empty() || std::memcmp(a.points.data(), b.points.data(),
                                                a.points.size() * sizeof(glm::vec3)) == 0);
    }
    // An item is still once it has looked the same for a few frames: the
    // solver steps at its own rate, so a moving rope can skip a frame, and
    // taking it in and out of the layer would redraw the layer each time.
    static constexpr int kStillFrames = 3;
    template <class T>
    static void Still(const std::vector<T>& now, std::vector<T>& before, std::vector<int>& frames,
                      std::vector<char>& still) {
        frames.resize(now.size(), 0);
        still.assign(now.size(), 0);
        for (size_t i = 0; i < now.size(); ++i) {
            frames[i] = i < before.size() && Same(now[i], before[i]) ? frames[i] + 1 : 0;
            still[i] = frames[i] >= kStillFrames ? 1 : 0;
        }
        before = now;
    }
    void Stillness(const BoardDraw& b, LayerItems& items) {
        Still(b.pins, prevPins_, pinFrames_, items.pins);
        Still(b.props, prevProps_, propFrames_, items.props);
        Still(b.ropes, prevRopes_, ropeFrames_, items.ropes);
    }

    void Add(const float* f, size_t n) { key_.insert(key_.end(), f, f + n); }
    void Add(const glm::mat4& m) { Add(glm::value_ptr(m), 16); }
    void Add(Rgba c) { key_.insert(key_.end(), {c.r, c.g, c.b, c.a}); }
    // The key is everything the layer's pixels depend on: whatever else comes
    // to change how the board, a socket, a pin, a prop or a rope looks must
    // be added here (and in AddItems), or the layer would show it stale.
    void AddBoard(const BoardDraw& b, int width, int height) {
        const float head[] = {float(width), float(height), b.clear.r, b.clear.g, b.clear.b, b.eye.x, b.eye.y, b.eye.z,
                              b.hasPlane ? 1.0f : 0.0f, b.planeSize.x, b.planeSize.y, b.shadowY,
                              float(b.slots.size())};
        Add(head, std::size(head));
        Add(b.view);
        Add(b.proj);
        if (b.hasPlane) Add(b.plane);
        for (const SlotDraw& s : b.slots) {
            Add(s.world);
            key_.push_back(s.blocked ? 1.0f : 0.0f);
        }
    }
    // What the layer holds besides the board: each still item, by its place
    // in the lists.
    void AddItems(const BoardDraw& b, const LayerItems& items) {
        for (size_t i = 0; i < b.pins.size(); ++i) {
            if (!items.pins[i]) continue;
            key_.insert(key_.end(), {-1.0f, float(i), b.pins[i].locked ? 1.0f : 0.0f});
            Add(b.pins[i].world);
            Add(b.pins[i].color);
        }
        for (size_t i = 0; i < b.props.size(); ++i) {
            if (!items.props[i]) continue;
            key_.insert(key_.end(), {-2.0f, float(i), float(int(b.props[i].kind))});
            Add(b.props[i].world);
            Add(b.props[i].color);
        }
        for (size_t i = 0; i < b.ropes.size(); ++i) {
            if (!items.ropes[i]) continue;
            const RopeDraw& r = b.ropes[i];
            key_.insert(key_.end(), {-3.0f, float(i), r.radius, float(r.points.size())});
            Add(r.color);
            if (!r.points.empty()) Add(&r.points[0].x, r.points.size() * 3);
        }
    }

    // A layer of the window's size whose depth copies into the target's.
    bool Prepare(int width, int height, GLuint target) {
        if (fbo_ && width == width_ && height == height_) return true;
        Release();
        GLint samples = 0, depthBits = 0, stencilBits = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        const GLenum depthName = target == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        const GLenum stencilName = target == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        GLint depthType = GL_NONE, stencilType = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthName, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &depthType);
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilName, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                              &stencilType);
        GLint depthComponent = GL_NONE;
        if (depthType != GL_NONE) {
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthName, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                                  &depthBits);
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depthName,
                                                  GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &depthComponent);
        }
        if (stencilType != GL_NONE) {
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilName,
                                                  GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        }
        GLenum depthFormat = GL_NONE;
        if (depthBits == 24) depthFormat = stencilBits == 8 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        if (depthBits == 16 && stencilBits == 0) depthFormat = GL_DEPTH_COMPONENT16;
        if (depthBits == 32 && stencilBits == 0) {
            // Mesa's software visuals keep 32-bit depth.
            if (depthComponent == GL_FLOAT) depthFormat = GL_DEPTH_COMPONENT32F;
            else if (epoxy_is_desktop_gl()) depthFormat = GL_DEPTH_COMPONENT32;
        }
        if (depthBits == 32 && stencilBits == 8 && depthComponent == GL_FLOAT) depthFormat = GL_DEPTH32F_STENCIL8;
        if (samples > 0 || depthFormat == GL_NONE) {
            broken_ = true;
            return false;
        }
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        const GLenum depthAttachment = stencilBits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        if (!complete) {
            Release();
            broken_ = true;
            return false;
        }
        width_ = width;
        height_ = height;
        return true;
    }

    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool valid_ = false;   // the layer holds what `drawn_` describes
    bool broken_ = false;  // this context cannot use a layer
    std::vector<float> key_, lastBoard_, drawn_;
    std::vector<PinDraw> prevPins_;
    std::vector<PropDraw> prevProps_;
    std::vector<RopeDraw> prevRopes_;
    std::vector<int> pinFrames_, propFrames_, ropeFrames_;  // frames each has looked the same
};

struct BoardPass::Impl {
    GlShader lit, flat;
    BoardLayer layer;
    LayerItems items;
    // Models: parts painted with the item's own colour are "tinted"; the rest
    // keep the colours they were built with.
    GpuMesh plane, slot, slotBlocked, ringTarget, ringOrigin;
    GpuMesh pinTinted, pinFixed, pinLocked;
    GpuMesh padlock, key, column, scissors, hand;
    GLuint dynVao = 0, dynVbo = 0, dynIbo = 0;
    GLuint flatVao = 0, flatVbo = 0, flatIbo = 0;
    std::vector<LitVertex> ropeVerts;
    std::vector<uint32_t> ropeIdx;
    std::vector<FlatVertex> shadowVerts;
    std::vector<uint32_t> shadowIdx;
    size_t triangles = 0;

    void BuildModels() {
        MeshData m;
        auto take = [&](GpuMesh& g) {
            FixWinding(m);
            g = Upload(m);
            m = {};
        };
        AddRoundedSlab(m, glm::mat4(1), {1, 1}, 0.1f, 0.25f, kWhite);
        take(plane);
        // A slot is a shallow round socket in the board, seen from above.
        AddAnnulus(m, Tr(0, 0.004f, 0), 0.20f, 0.30f, 28, {0.80f, 0.80f, 0.90f, 1});
        AddAnnulus(m, Tr(0, 0.004f, 0), 0.0f, 0.20f, 28, {0.70f, 0.70f, 0.82f, 1});
        take(slot);
        AddAnnulus(m, Tr(0, 0.004f, 0), 0.0f, 0.30f, 28, {0.55f, 0.53f, 0.62f, 1});
        AddBox(m, Tr(0, 0.02f, 0) * RotY(45), {0.36f, 0.02f, 0.07f}, {0.92f, 0.40f, 0.42f, 1});
        AddBox(m, Tr(0, 0.02f, 0) * RotY(-45), {0.36f, 0.02f, 0.07f}, {0.92f, 0.40f, 0.42f, 1});
        take(slotBlocked);
        AddAnnulus(m, Tr(0, 0.03f, 0), 0.31f, 0.40f, 40, {0.35f, 0.90f, 0.45f, 1});
        take(ringTarget);
        AddAnnulus(m, Tr(0, 0.025f, 0), 0.31f, 0.37f, 40, {1.0f, 0.85f, 0.35f, 1});
        take(ringOrigin);
        // Pin: a peg with a round coloured head.
        AddCylinder(m, Tr(0, 0.62f, 0), 0.23f, 0.09f, 20, kWhite);
        AddDome(m, Tr(0, 0.71f, 0) * Sc(1, 0.35f, 1), 0.225f, 20, kWhite);
        take(pinTinted);
        AddCylinder(m, Tr(0, 0.02f, 0), 0.075f, 0.62f, 10, {0.90f, 0.90f, 0.93f, 1});
        AddAnnulus(m, Tr(0, 0.79f, 0), 0.06f, 0.10f, 16, {1, 1, 1, 0.9f});
        take(pinFixed);
        AddCylinder(m, Tr(0, 0.02f, 0), 0.075f, 0.62f, 10, {0.55f, 0.57f, 0.62f, 1});
        AddCylinder(m, Tr(0, 0.62f, 0), 0.23f, 0.09f, 20, {0.38f, 0.40f, 0.46f, 1});
        AddDome(m, Tr(0, 0.71f, 0) * Sc(1, 0.35f, 1), 0.225f, 20, {0.42f, 0.44f, 0.50f, 1});
        AddTorus(m, Tr(0, 0.70f, 0), 0.23f, 0.03f, 6.2832f, 24, {0.95f, 0.75f, 0.25f, 1});
        AddBox(m, Tr(0, 0.79f, 0.02f), {0.14f, 0.03f, 0.11f}, {0.95f, 0.75f, 0.25f, 1});
        AddTorus(m, Tr(0, 0.79f, -0.05f) * RotX(90), 0.045f, 0.015f, 3.1416f, 12, {0.95f, 0.75f, 0.25f, 1});
        take(pinLocked);
        // Padlock: a gold body with a steel shackle, facing up at the camera.
        AddBox(m, Tr(0, 0.25f, 0), {0.7f, 0.5f, 0.55f}, {0.98f, 0.74f, 0.20f, 1});
        AddTorus(m, Tr(0, 0.5f, 0) * RotX(-90) * RotY(180), 0.22f, 0.06f, 3.1416f, 24, {0.80f, 0.82f, 0.86f, 1});
        AddCylinder(m, Tr(0, 0.5f, -0.1f), 0.07f, 0.02f, 16, {0.3f, 0.2f, 0.05f, 1});
        take(padlock);
        // The key: gold on a dark rim, so its shape reads on a rope of any colour.
        {
            const glm::vec4 rim{0.32f, 0.20f, 0.06f, 1};
            AddTorus(m, Tr(-0.22f, -0.03f, 0), 0.13f, 0.064f, 6.2832f, 24, rim);
            AddBox(m, Tr(0.13f, -0.02f, 0), {0.46f, 0.06f, 0.13f}, rim);
            AddBox(m, Tr(0.26f, -0.02f, 0.07f), {0.10f, 0.06f, 0.17f}, rim);
            AddBox(m, Tr(0.16f, -0.02f, 0.06f), {0.09f, 0.06f, 0.14f}, rim);
        }
        AddTorus(m, Tr(-0.22f, 0, 0), 0.13f, 0.045f, 6.2832f, 24, {1.0f, 0.82f, 0.25f, 1});
        AddBox(m, Tr(0.12f, 0, 0), {0.42f, 0.07f, 0.08f}, {1.0f, 0.82f, 0.25f, 1});
        AddBox(m, Tr(0.26f, 0, 0.07f), {0.06f, 0.06f, 0.12f}, {1.0f, 0.82f, 0.25f, 1});
        AddBox(m, Tr(0.16f, 0, 0.06f), {0.05f, 0.06f, 0.09f}, {1.0f, 0.82f, 0.25f, 1});
        take(key);
        // Column: a stone pillar in the board's violet greys, its capital
        // ringed darker so it reads against the white board from above.
        AddCylinder(m, Tr(0, -0.773f, 0), 0.28f, 1.2f, 28, {0.72f, 0.70f, 0.84f, 1});
        AddCylinder(m, Tr(0, 0.427f, 0), 0.33f, 0.12f, 28, {0.60f, 0.58f, 0.74f, 1});
        AddCylinder(m, Tr(0, -0.773f, 0), 0.33f, 0.12f, 28, {0.60f, 0.58f, 0.74f, 1});
        AddTorus(m, Tr(0, 0.547f, 0), 0.30f, 0.035f, 6.2832f, 28, {0.46f, 0.44f, 0.60f, 1});
        take(column);
        AddBox(m, Tr(0.25f, 0.1f, 0.0f) * RotY(12), {0.6f, 0.04f, 0.08f}, {0.85f, 0.87f, 0.92f, 1});
        AddBox(m, Tr(0.25f, 0.12f, 0.0f) * RotY(-12), {0.6f, 0.04f, 0.08f}, {0.80f, 0.82f, 0.88f, 1});
        AddTorus(m, Tr(-0.16f, 0.1f, 0.1f), 0.1f, 0.035f, 6.2832f, 20, {0.95f, 0.30f, 0.35f, 1});
        AddTorus(m, Tr(-0.16f, 0.12f, -0.1f), 0.1f, 0.035f, 6.2832f, 20, {0.95f, 0.30f, 0.35f, 1});
        take(scissors);
        // Tutorial hand, seen from above: a palm with three curled fingers and
        // a thumb, the index finger pointing forward with its tip at the
        // origin, and a cuff so it reads as a hand at a glance.
        {
            const glm::mat4 k = Sc(1.35f, 1.35f, 1.35f);
            const glm::vec4 skin{1.0f, 0.84f, 0.72f, 1}, cuff{0.40f, 0.62f, 0.98f, 1};
            AddSphere(m, k * Tr(0.08f, 0.3f, -0.62f) * Sc(1.25f, 0.45f, 1.1f), 0.24f, 20, skin);
            AddCylinder(m, k * Tr(0, 0.32f, -0.45f) * RotX(90), 0.075f, 0.45f, 14, skin);
            AddSphere(m, k * Tr(0, 0.32f, 0.0f), 0.075f, 14, skin);
            for (int f = 0; f < 3; ++f)
                AddSphere(m, k * Tr(0.13f + 0.11f * float(f), 0.33f, -0.44f), 0.082f, 14, skin);
            AddCylinder(m, k * Tr(-0.16f, 0.3f, -0.66f) * RotY(-35) * RotX(90), 0.065f, 0.24f, 12, skin);
            AddCylinder(m, k * Tr(0.08f, 0.3f, -1.04f) * RotX(90), 0.22f, 0.2f, 20, cuff);
        }
        take(hand);
    }
};

BoardPass::BoardPass() : impl_(std::make_unique<Impl>()) {}
BoardPass::~BoardPass() = default;

bool BoardPass::Init(std::string* error) {
    if (!impl_->lit.Build("lit", kLitVs, kLitFs, error)) return false;
    if (!impl_->flat.Build("flat", kFlatVs, kFlatFs, error)) return false;
    impl_->BuildModels();
    impl_->layer.Reset();
    glGenVertexArrays(1, &impl_->dynVao);
    glBindVertexArray(impl_->dynVao);
    glGenBuffers(1, &impl_->dynVbo);
    glGenBuffers(1, &impl_->dynIbo);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->dynVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->dynIbo);
    SetupLitLayout();
    glGenVertexArrays(1, &impl_->flatVao);
    glBindVertexArray(impl_->flatVao);
    glGenBuffers(1, &impl_->flatVbo);
    glGenBuffers(1, &impl_->flatIbo);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->flatVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl_->flatIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, pos)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, color)));
    glBindVertexArray(0);
    return true;
}

size_t BoardPass::LastTriangles() const { return impl_->triangles; }

void BoardPass::Render(const BoardDraw& b, int width, int height) {
    Impl& d = *impl_;
    d.triangles = 0;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glViewport(0, 0, width, height);
    auto clear = [&] {
        glClearColor(b.clear.r, b.clear.g, b.clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    if (!b.visible) {
        d.layer.Forget();
        clear();
        return;
    }

    const glm::mat4 viewProj = b.proj * b.view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view is left-handed (x right, y up, z forward): faces turned to the
    // camera wind clockwise in the model and counter-clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);

    d.lit.Use();
    glUniformMatrix4fv(d.lit.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 light = glm::normalize(glm::vec3(-0.35f, 1.0f, 0.45f));
    glUniform3fv(d.lit.Uniform("uLightDir"), 1, glm::value_ptr(light));
    glUniform3fv(d.lit.Uniform("uEye"), 1, glm::value_ptr(b.eye));
    const int uModel = d.lit.Uniform("uModel"), uNormal = d.lit.Uniform("uNormalMat"), uTint = d.lit.Uniform("uTint");
    // Flat things (the board, its sockets) stay matt; round ones shine.
    const int uShine = d.lit.Uniform("uShine");
    glUniform1f(uShine, 0.04f);
    auto draw = [&](const GpuMesh& g, const glm::mat4& model, glm::vec4 tint) {
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4fv(uTint, 1, glm::value_ptr(tint));
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        d.triangles += size_t(g.count / 3);
    };
    // A mirror turn (180° about z) keeps handedness, so culling stays right;
    // a negative scale would not, and flips the winding for that draw.
    auto drawAny = [&](const GpuMesh& g, const glm::mat4& model, glm::vec4 tint) {
        bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        if (mirrored) glFrontFace(GL_CW);
        draw(g, model, tint);
        if (mirrored) glFrontFace(GL_CCW);
    };

    // The sockets go through the board: on the shuffle's turned-over board
    // the camera sees their other mouths, so the flat models turn to face up
    // again (a mirror in y; drawAny keeps the winding right).
    auto slotFrame = [](const SlotDraw& s) {
        glm::mat4 m = s.world;
        if ((m * glm::vec4(0, 1, 0, 0)).y < 0) m = m * Sc(1, -1, 1);
        return m;
    };
    auto drawBoard = [&] {
        clear();
        glUniform1f(uShine, 0.04f);
        if (b.hasPlane) {
            drawAny(d.plane, b.plane * Sc(b.planeSize.x, 1, b.planeSize.y), {0.98f, 0.97f, 1.0f, 1});
        }
        for (const auto& s : b.slots) drawAny(s.blocked ? d.slotBlocked : d.slot, slotFrame(s), kWhite);
    };
    // A mesh built in world space this frame (ropes, marks): no model transform, no tint.
    auto drawWorldMesh = [&](const auto& verts, const auto& idx) {
        glm::mat4 id(1);
        glm::mat3 nid(1);
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(id));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(nid));
        glUniform4f(uTint, 1, 1, 1, 1);
        d.triangles += StreamDraw(d.dynVao, d.dynVbo, d.dynIbo, verts, idx);
    };
    // The pins, props and ropes of one part (1: those in the layer, 0: the
    // rest), with their shadows first.
    LayerItems& items = d.items;
    auto drawPart = [&](char part) {
        // Shadows first among the see-through things: ropes and pins darken
        // the board softly under themselves.
        d.ropeVerts.clear();
        d.ropeIdx.clear();
        d.shadowVerts.clear();
        d.shadowIdx.clear();
        TubeSettings tube;
        ShadowSettings shadow;
        for (size_t i = 0; i < b.ropes.size(); ++i) {
            if (items.ropes[i] != part) continue;
            const RopeDraw& r = b.ropes[i];
            std::vector<glm::vec3> path = SmoothPath(r.points, tube.samplesPerSpan);
            AppendTube(path, r.radius, V4(r.color), tube, d.ropeVerts, d.ropeIdx);
            AppendRopeShadow(path, r.radius, b.shadowY, shadow, d.shadowVerts, d.shadowIdx);
        }
        for (size_t i = 0; i < b.pins.size(); ++i) {
            if (items.pins[i] != part) continue;
            glm::vec3 top = glm::vec3(b.pins[i].world * glm::vec4(0, 0.7f, 0, 1));
            AppendBlobShadow(top, 0.22f, b.shadowY, shadow, d.shadowVerts, d.shadowIdx);
        }
        for (size_t i = 0; i < b.props.size(); ++i) {
            const PropDraw& p = b.props[i];
            if (items.props[i] != part) continue;
            if (p.kind == PropKind::Column) continue;  // stands on the board; its foot is its shadow
            glm::vec3 c = glm::vec3(p.world * glm::vec4(0, 0, 0, 1));
            AppendBlobShadow(c, p.kind == PropKind::Padlock ? 0.4f : 0.25f, b.shadowY, shadow, d.shadowVerts,
                             d.shadowIdx);
        }
        if (!d.shadowIdx.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            d.flat.Use();
            glUniformMatrix4fv(d.flat.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            d.triangles += StreamDraw(d.flatVao, d.flatVbo, d.flatIbo, d.shadowVerts, d.shadowIdx);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glEnable(GL_CULL_FACE);
            d.lit.Use();
        }

        glUniform1f(uShine, 0.30f);
        for (size_t i = 0; i < b.pins.size(); ++i) {
            const PinDraw& p = b.pins[i];
            if (items.pins[i] != part) continue;
            if (p.locked) {
                drawAny(d.pinLocked, p.world, kWhite);
            } else {
                drawAny(d.pinTinted, p.world, V4(p.color));
                drawAny(d.pinFixed, p.world, kWhite);
            }
        }
        for (size_t i = 0; i < b.props.size(); ++i) {
            const PropDraw& p = b.props[i];
            if (items.props[i] != part) continue;
            const GpuMesh* g = nullptr;
            switch (p.kind) {
                case PropKind::Padlock: g = &d.padlock; break;
                case PropKind::Key: g = &d.key; break;
                case PropKind::Column: g = &d.column; break;
                case PropKind::Scissors: g = &d.scissors; break;
                case PropKind::Hand: g = &d.hand; break;
            }
            drawAny(*g, p.world, V4(p.color));
        }

        if (!d.ropeIdx.empty()) drawWorldMesh(d.ropeVerts, d.ropeIdx);
    };
    const bool layered = d.layer.Draw(b, width, height, GLuint(target), items, [&](const LayerItems&) {
        drawBoard();
        drawPart(1);
    });
    if (!layered) drawBoard();
    // The marks change under the player's finger; the board under them does not.
    glUniform1f(uShine, 0.04f);
    for (const auto& s : b.slots) {
        if (s.target) drawAny(d.ringTarget, slotFrame(s), kWhite);
        if (s.origin) drawAny(d.ringOrigin, slotFrame(s), kWhite);
    }
    drawPart(0);
    // The colour-blind marks are drawn every frame over both parts (the layer
    // keeps no marks, so turning them on or off needs no new layer).
    if (const MeshData marks = ColourMarkMesh(b); !marks.indices.empty()) drawWorldMesh(marks.vertices, marks.indices);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void BoardPass::Shutdown() {
    Impl& d = *impl_;
    for (GpuMesh* g : {&d.plane, &d.slot, &d.slotBlocked, &d.ringTarget, &d.ringOrigin, &d.pinTinted, &d.pinFixed,
                       &d.pinLocked, &d.padlock, &d.key, &d.column, &d.scissors, &d.hand}) {
        Free(*g);
    }
    if (d.dynVao) glDeleteVertexArrays(1, &d.dynVao);
    if (d.flatVao) glDeleteVertexArrays(1, &d.flatVao);
    for (GLuint* buf : {&d.dynVbo, &d.dynIbo, &d.flatVbo, &d.flatIbo}) {
        if (*buf) glDeleteBuffers(1, buf);
    }
    d.dynVao = d.flatVao = d.dynVbo = d.dynIbo = d.flatVbo = d.flatIbo = 0;
    d.layer.Reset();
    d.lit.Release();
    d.flat.Release();
}

}  // namespace plexo::app
