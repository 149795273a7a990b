#pragma once
// Static models of the board, built once from primitives on the CPU. Local
// frames: origin at the model's foot, y up, units of board slots.
#include <cstdint>
#include <vector>

#include "app/render/TubeMesh.h"

namespace plexo::app {

struct MeshData {
    std::vector<LitVertex> vertices;
    std::vector<uint32_t> indices;
};

// Each adds a primitive, placed by xf and painted color, to mesh.
void AddCylinder(MeshData& mesh, const glm::mat4& xf, float radius, float height, int sides, glm::vec4 color);
void AddSphere(MeshData& mesh, const glm::mat4& xf, float radius, int sides, glm::vec4 color);
void AddBox(MeshData& mesh, const glm::mat4& xf, glm::vec3 size, glm::vec4 color);
// A torus lying in the xz plane; arc is the swept angle in radians (2π closes it).
void AddTorus(MeshData& mesh, const glm::mat4& xf, float major, float minor, float arc, int sides, glm::vec4 color);
// A slab with rounded corners: size.x by size.y on the xz plane, thickness down from y = 0.
void AddRoundedSlab(MeshData& mesh, const glm::mat4& xf, glm::vec2 size, float corner, float thickness, glm::vec4 color);

// A flat ring on the xz plane facing up (inner 0 gives a disc). The camera
// looks down, so slots and marks need no sides or bottoms.
void AddAnnulus(MeshData& mesh, const glm::mat4& xf, float inner, float outer, int sides, glm::vec4 color);
// The upper half of a sphere, its flat side on y = 0.
void AddDome(MeshData& mesh, const glm::mat4& xf, float radius, int sides, glm::vec4 color);

// Orders every triangle the way the renderer culls (see BoardPass), by its
// vertices' normals, so primitives can be written without minding winding.
void FixWinding(MeshData& mesh);

}  // namespace plexo::app
