#pragma once
// View and projection for the board's space (left-handed, y up, z forward):
// the camera at pos turned by Euler angles in degrees (z, then x, then y),
// with a vertical field of view. The view keeps the left-handed frame and the
// projection maps +z into the screen, so nothing is mirrored on the way.
#include <glm/glm.hpp>

namespace plexo::app {

struct CameraMatrices {
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
    glm::vec3 eye{0.0f};
};

glm::mat4 EulerMatrix(glm::vec3 degrees);
// lensShift slides the picture by that fraction of the screen (y up), as the
// engine camera's lensShift does.
CameraMatrices MakeCamera(glm::vec3 pos, glm::mat4 rotation, float fovYDegrees, float aspect, float nearZ, float farZ,
                          glm::vec2 lensShift = glm::vec2(0.0f));

}  // namespace plexo::app
