// Each level as committed: a dialogue camera comes to rest where the view shows what its line
// talks about. At the end of its ride the thing's box lies inside the picture, its middle
// above the dialogue box, and no wall or floor stands between it and the eye.
#include "box_in_picture.h"
#include "loaded_level.h"

#include "components/collision.h"
#include "components/path.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/camera_system.h"
#include "systems/dialogue_manager.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>

namespace
{
    using namespace corvane;

    glm::vec3 Vec(const Vector3f& v) { return {v.x, v.y, v.z}; }

    // The dialogue box covers the bottom of the 1920 x 1080 interface frame up to 265 pixels
    // below its middle.
    constexpr f32 dialogue_box_top = -265.0f / 540.0f;

    struct camera_case
    {
        const char* scene;
        const char* camera;
        const char* shown; // the entity the camera's line is about
        const char* line;
        const char* rider = nullptr; // what may stand on it and hide a part of it
    };

    void PrintTo(const camera_case& c, std::ostream* out) { *out << c.scene << ": " << c.camera << " shows " << c.shown; }

    const camera_case camera_cases[] = {
        {"LevelOne", "Level1 Room Camera", "Toy Box", "The toy box is up on that green shelf, across the room."},
        {"LevelOne", "Level1 Blocks Camera", "Block Step Low", "Blue blocks! I bet I can bounce all the way up there."},
        {"LevelOne", "Level1 Blocks Camera", "Block Step High", "Blue blocks! I bet I can bounce all the way up there."},
        {"LevelTwo", "Track Camera", "Train Track 1", "The train set! The tracks go all around the room.", "Train Platform 1"},
        {"LevelTwo", "Crane Camera", "Crane", "A crane! It lifts whatever stands on its platform."},
        {"LevelTwo", "Gate Camera", "Toy Gate", "The gate is shut. Those wires must lead to a switch."},
        {"LevelThree", "Tower Camera", "Tower Top", "Look how tall the block tower is! Home is at the top."},
        {"LevelThree", "Tower Top Camera", "Tower Top", "We need each other to reach the top. Ready?"},
    };

    // How far along the segment from `from` to `to` (0 to 1) it enters the box it ends in.
    f32 Entry(const glm::vec3& from, const glm::vec3& to, const glm::vec3& low, const glm::vec3& high)
    {
        f32 entry = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const f32 d = to[axis] - from[axis];
            if (std::abs(d) < 1e-6f) continue;
            const f32 near_face = d > 0.0f ? low[axis] : high[axis];
            entry = std::max(entry, (near_face - from[axis]) / d);
        }
        return entry;
    }

    // The camera a dialogue line rides, as the committed dialogue files have it.
    std::string CameraOfLine(const std::string& text)
    {
        for (const char* dialogue : dialogue::dialogue_names)
        {
            std::ifstream file(std::string(dialogue::dialogue_folder) + "/" + dialogue + ".dialogue");
            const std::string json{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            for (const dialogue::line& line : dialogue::ParseDialogue(json).lines)
                if (line.text == text) return line.camera_name;
        }
        return "no line \"" + text + "\"";
    }

    class dialogue_camera_view : public ::testing::TestWithParam<camera_case>, protected tools_test::loaded_level
    {
    protected:
        dialogue_camera_view() : loaded_level(GetParam().scene, 1.0f / 30.0f) {}

        // The box of an entity as it stands: its collision box, or for a mere look its unit
        // model scaled (turned a quarter about the vertical, its sides swap).
        std::array<glm::vec3, 2> BoxOf(u32 entity)
        {
            const glm::vec3 at = Vec(Get<transform>(entity).Position);
            const auto& record = world->archetype_manager.Entities()[entity];
            if (const boundingbox* box = record.archetype->FindComponent<boundingbox>(record.PoolDetails)) return {at + Vec(box->MinPoint), at + Vec(box->MaxPoint)};
            glm::vec3 half = Vec(Get<scale>(entity).Scale) * 0.5f;
            if (const rotation* turn = record.archetype->FindComponent<rotation>(record.PoolDetails); turn && std::fmod(std::abs(turn->Rotation.y), 180.0f) == 90.0f)
                std::swap(half.x, half.z);
            return {at - half, at + half};
        }

        // Where the camera's path ends, the point it looks at when it comes to rest.
        glm::vec3 RideEnd(const path_follower& follower)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const path* way = pool.FindComponent<path>(row);
                    if (!way || way->PathID != follower.PathID) continue;
                    const path::spline curve = way->BuildSpline(pool.GetComponent<transform>(row).Position);
                    const Vector4f end = path::GetSplinePoint(curve, static_cast<f32>(curve.points.size()));
                    return {end.x, end.y, end.z};
                }
            }
            ADD_FAILURE() << "no path " << follower.PathID;
            return {};
        }
    };

    TEST_P(dialogue_camera_view, TheRideEndsOnWhatTheLineIsAbout)
    {
        const camera_case& c = GetParam();
        EXPECT_EQ(CameraOfLine(c.line), c.camera);
        RunFrames(1); // the collision tree
        const u32 eye_entity = Named(c.camera);
        const u32 shown = Named(c.shown);
        camera view = Get<camera>(eye_entity);
        const glm::vec3 rest = RideEnd(Get<path_follower>(eye_entity)) + Vec(view.CameraOffset);
        camera_system::OrbitView(view, {rest.x, rest.y, rest.z});
        const glm::mat4 clip = view.Projection * view.View;

        const auto [low, high] = BoxOf(shown);
        const glm::vec3 middle = (low + high) * 0.5f;
        EXPECT_EQ(tools_test::CornersOffPicture(clip, low, high), "");
        const glm::vec4 q = clip * glm::vec4(middle, 1.0f);
        EXPECT_GT(q.y / q.w, dialogue_box_top) << "the middle hides behind the dialogue box";

        // Lines of sight to the middle and to points half way out to the corners, clear until
        // they reach the thing's box: the crane's deck lies level with the table top it is
        // sunk into.
        const u32 excluded[] = {shown, c.rider ? Named(c.rider) : shown};
        for (int corner = -1; corner < 8; ++corner)
        {
            const glm::vec3 p = corner < 0 ? middle
                                           : glm::mix(middle, glm::vec3(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z), 0.5f);
            aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
            world->tree.RayQuery({view.Eye, {p.x, p.y, p.z}}, filter);
            const bool blocked = filter.best.entity != aabb_tree::null_node && filter.best.distance < Entry(Vec(view.Eye), p, low, high) - 1e-4f;
            EXPECT_FALSE(blocked) << "entity " << filter.best.entity << " hides " << c.shown << " (sight line " << corner << ") from the eye at (" << view.Eye.x
                                  << ", " << view.Eye.y << ", " << view.Eye.z << ")";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Levels, dialogue_camera_view, ::testing::ValuesIn(camera_cases), [](const auto& info) {
        std::string label = std::string(info.param.scene) + "_" + info.param.camera + "_" + info.param.shown;
        for (char& ch : label)
            if (ch == ' ') ch = '_';
        return label;
    });
}
