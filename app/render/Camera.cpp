/*
 * Builds a camera's matrices with glm: a position and a rotation are joined into a world matrix,
 * inverted for the view and paired with a left-handed perspective.
 */
#include "app/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace plexo::app {

glm::mat4 EulerMatrix(glm::vec3 e) {
    glm::mat4 rx = glm::rotate(glm::mat4(1), glm::radians(e.x), glm::vec3(1, 0, 0));
    glm::mat4 ry = glm::rotate(glm::mat4(1), glm::radians(e.y), glm::vec3(0, 1, 0));
    glm::mat4 rz = glm::rotate(glm::mat4(1), glm::radians(e.z), glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so swapping factors changes each pose that turns about more
    // than one axis.
    return ry * rx * rz;
}

CameraMatrices MakeCamera(glm::vec3 pos, glm::mat4 rotation, float fovY, float aspect, float nearZ, float farZ,
                          glm::vec2 lensShift) {
    CameraMatrices c;
    glm::mat4 world = glm::translate(glm::mat4(1), pos) * rotation;
    c.view = glm::inverse(world);
    c.proj = glm::perspectiveLH_NO(glm::radians(fovY), aspect, nearZ, farZ);
    // Clip w is +z here: these add 2 x shift to the normalised x and y.
    c.proj[2][0] = 2.0f * lensShift.x;
    // The divide by w takes view z out again, so the slide is the same at every depth: a shift of
    // 0.25 adds 0.5, a quarter of the -1..1 range.
    c.proj[2][1] = 2.0f * lensShift.y;
    c.eye = pos;
    return c;
}

}  // namespace plexo::app
