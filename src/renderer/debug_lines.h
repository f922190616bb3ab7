#pragma once
#include <glm/vec3.hpp>

#include <utility>
#include <vector>

// Line shapes of the debug drawing, as pairs of world-space points appended to a list.
namespace corvane::render
{
    // Which way a ramp drawn inside its box rises, one per flag of the slope component.
    enum class wedge_side
    {
        north,
        south,
        east,
        west,
    };

    // Two unit vectors across `direction`: the first in the xy plane, (0, 1, 0) for a direction
    // along z; the second completes the frame.
    std::pair<glm::vec3, glm::vec3> MakeBasis(glm::vec3 direction);

    // Seven rings of eight segments around the centre, 112 points.
    void AppendSphere(std::vector<glm::vec3>& points, glm::vec3 centre, float radius);
    // The twelve edges of the box between two world corners.
    void AppendBox(std::vector<glm::vec3>& points, glm::vec3 low, glm::vec3 high);
    // The eight edges of the ramp inside the box.
    void AppendWedge(std::vector<glm::vec3>& points, glm::vec3 low, glm::vec3 high, wedge_side side);
    // A shaft from start + offset, `length` times the direction as given, and a cone of length
    // 0.5 and radius 0.25 at its tip: 61 segments.
    void AppendArrow(std::vector<glm::vec3>& points, glm::vec3 start, glm::vec3 direction, float length, glm::vec3 offset);
    // A 10 x 10 square of the plane n . p = d (normal and distance as stored) around n * d,
    // moved by the offset, and its normal as an arrow of length 1.
    void AppendPlane(std::vector<glm::vec3>& points, glm::vec3 normal, float distance, glm::vec3 offset);
}
