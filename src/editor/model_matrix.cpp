#include "editor/model_matrix.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace corvane::editor
{
    namespace
    {
        constexpr float epsilon = 1.1920929e-7f;
        // Below this cosine of the Y angle, X and Z turn about the same axis: Z is taken as 0.
        constexpr float gimbal_lock_cosine = 1e-6f;
    }

    bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    glm::mat4 ComposeModelMatrix(const glm::vec3& position, const std::optional<glm::vec3>& rotation_degrees,
                                 const std::optional<glm::vec3>& scale)
    {
        const glm::vec3 angles = rotation_degrees ? *rotation_degrees * degrees_to_radians : glm::vec3(-90.0f * degrees_to_radians, 0.0f, 0.0f);
        glm::mat4 model = glm::translate(glm::mat4(1.0f), position);
        model = glm::rotate(model, angles.x, glm::vec3(1.0f, 0.0f, 0.0f));
        model = glm::rotate(model, angles.y, glm::vec3(0.0f, 1.0f, 0.0f));
        model = glm::rotate(model, angles.z, glm::vec3(0.0f, 0.0f, 1.0f));
        if (scale) model = glm::scale(model, *scale);
        return model;
    }

    bool DecomposeMatrix(const glm::mat4& matrix, glm::vec3& translation, glm::vec3& scale, glm::vec3& rotation)
    {
        if (std::fabs(matrix[3][3]) < epsilon) return false;
        glm::vec3 axes[3] = {glm::vec3(matrix[0]), glm::vec3(matrix[1]), glm::vec3(matrix[2])};
        const glm::vec3 lengths(glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2]));
        if (!(lengths.x > epsilon && lengths.y > epsilon && lengths.z > epsilon)) return false;
        for (int i = 0; i < 3; ++i) axes[i] /= lengths[i];

        // R = Rx(a) * Ry(b) * Rz(c): row 0 is (cb cc, -cb sc, sb), column 2 is (sb, -sa cb, ca cb).
        // axes[column][row] is element (row, column).
        // cos b from row 0 keeps its precision where asin near +-1 would lose it.
        const float cos_b = std::hypot(axes[0][0], axes[1][0]);
        const float b = std::atan2(axes[2][0], cos_b);
        float a = 0.0f;
        float c = 0.0f;
        if (cos_b > gimbal_lock_cosine)
        {
            a = std::atan2(-axes[2][1], axes[2][2]);
            c = std::atan2(-axes[1][0], axes[0][0]);
        }
        else
        {
            // With c = 0: row 1 is (sa sb, ca, .), row 2 is (-ca sb, sa, .).
            a = std::atan2(axes[1][2], axes[1][1]);
        }
        const glm::vec3 moved(matrix[3]);
        // A drag to the far end of the view's depth can give infinities, which no component
        // may hold: they would be saved and break every later load.
        if (!IsFinite(moved) || !IsFinite(lengths) || !IsFinite(glm::vec3(a, b, c))) return false;
        translation = moved;
        scale = lengths;
        rotation = {a, b, c};
        return true;
    }
}
