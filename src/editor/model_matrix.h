#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <optional>

// The model matrix the editor's gizmo works on, built from an entity's placement components and
// split back into them. The two are exact inverses of each other's order: translate, then
// rotate about X, Y and Z in that order, then scale.
namespace corvane::editor
{
    inline constexpr float degrees_to_radians = 0.017453292f;

    // Angles in degrees. Without a rotation the model is turned -90 degrees about X, the
    // upright pose the game's meshes are drawn in; without a scale it is not scaled.
    glm::mat4 ComposeModelMatrix(const glm::vec3& position, const std::optional<glm::vec3>& rotation_degrees,
                                 const std::optional<glm::vec3>& scale);

    bool IsFinite(const glm::vec3& v);

    // Splits a model matrix into translation, per-axis scale and Euler angles in radians for
    // the X, then Y, then Z order above. False, with the outputs untouched, when the matrix has
    // no usable homogeneous row, an axis of no length, or a part that is not finite.
    bool DecomposeMatrix(const glm::mat4& matrix, glm::vec3& translation, glm::vec3& scale, glm::vec3& rotation);
}
