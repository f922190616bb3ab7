#pragma once
// Where the corners of a box in the world fall in a picture.
#include <glm/glm.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace tools_test
{
    // Each corner's place in the picture (-1 to 1 across and up), none for a corner behind the
    // eye. Corner n takes x, y and z from `high` where bits 0, 1 and 2 of n are set.
    inline std::array<std::optional<glm::vec2>, 8> ProjectedCorners(const glm::mat4& clip, const glm::vec3& low, const glm::vec3& high)
    {
        std::array<std::optional<glm::vec2>, 8> corners;
        for (int corner = 0; corner < 8; ++corner)
        {
            const glm::vec3 p(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
            const glm::vec4 q = clip * glm::vec4(p, 1.0f);
            if (q.w > 0.0f) corners[corner] = glm::vec2(q.x / q.w, q.y / q.w);
        }
        return corners;
    }

    // Empty when the whole box is in the picture; otherwise which corners are not.
    inline std::string CornersOffPicture(const glm::mat4& clip, const glm::vec3& low, const glm::vec3& high)
    {
        std::ostringstream why;
        const auto corners = ProjectedCorners(clip, low, high);
        for (int corner = 0; corner < 8; ++corner)
        {
            if (!corners[corner])
                why << " corner " << corner << " behind the eye;";
            else if (std::abs(corners[corner]->x) > 1.0f || std::abs(corners[corner]->y) > 1.0f)
                why << " corner " << corner << " off the picture (" << corners[corner]->x << ", " << corners[corner]->y << ");";
        }
        return why.str();
    }
}
