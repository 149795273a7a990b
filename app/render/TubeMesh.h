#pragma once
// Geometry built on the CPU each frame: smooth tubes through rope particles
// and the soft shadows under ropes and pins. No GL here, so it is tested
// without a window.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace plexo::app {

struct LitVertex {
    glm::vec3 pos;
    glm::vec3 normal;
    glm::vec4 color;
};

struct FlatVertex {
    glm::vec3 pos;
    glm::vec4 color;
};

struct TubeSettings {
    int samplesPerSpan = 2;  // curve samples between two particles
    int sides = 8;           // vertices around the tube
    int capRings = 3;        // rings of each rounded end
};

// Centripetal Catmull-Rom through the points (repeated points dropped), with
// samplesPerSpan samples per span; the result passes through every point.
std::vector<glm::vec3> SmoothPath(const std::vector<glm::vec3>& points, int samplesPerSpan);

// Appends a closed tube of the given radius along path, rounded at both ends,
// as an indexed triangle list. Frames follow the path by parallel transport,
// so the tube never twists where the rope bends sharply.
void AppendTube(const std::vector<glm::vec3>& path, float radius, glm::vec4 color, const TubeSettings& s,
                std::vector<LitVertex>& vertices, std::vector<uint32_t>& indices);

// Shadow geometry on the horizontal plane y = planeY. Light comes from above,
// slightly from the top-left, so a shadow lies a little below and right of
// what casts it; the higher a point, the wider, fainter and further it falls.
struct ShadowSettings {
    glm::vec2 slant{0.18f, -0.22f};  // x/z offset per unit of height
    float baseAlpha = 0.30f;         // darkness of a shadow cast from the plane itself
    float fadePerUnit = 0.35f;       // alpha lost per unit of height
    float spreadPerUnit = 0.6f;      // extra half-width per unit of height
};

void AppendRopeShadow(const std::vector<glm::vec3>& path, float radius, float planeY, const ShadowSettings& s,
                      std::vector<FlatVertex>& vertices, std::vector<uint32_t>& indices);
void AppendBlobShadow(glm::vec3 center, float radius, float planeY, const ShadowSettings& s,
                      std::vector<FlatVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace plexo::app
