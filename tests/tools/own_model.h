#pragma once
// Where a toy's own model reaches around the unit's position: the skinned vertices of every
// animation at a few times through it, scaled as the level scales the unit, taken slice by
// slice of its height as a round about the vertical through the unit, whatever way it faces.
#include "characters.h"
#include "skinning.h"

#include "components/rendering.h"
#include "components/spatial.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tools_test
{
    struct model_reach
    {
        // From the vertical through the position, in slices of the model's height.
        static constexpr int slices = 40;
        std::array<f32, slices> across{};
        f32 low = 0.0f, high = 0.0f;

        // The slice of a height in model units (-0.5 to 0.5), or none outside the model.
        std::optional<int> Slice(f32 y) const
        {
            if (y <= low || y >= high) return std::nullopt;
            return std::clamp(static_cast<int>((y - low) / (high - low) * slices), 0, slices - 1);
        }
    };

    inline model_reach ReachOf(const corvane::authoring::nui_model& model)
    {
        constexpr int times_per_animation = 8;
        model_reach reach;
        reach.low = 1e9f;
        reach.high = -1e9f;
        std::vector<glm::vec3> posed;
        for (const auto& animation : model.animations)
            for (int step = 0; step <= times_per_animation; ++step)
            {
                const auto bones = corvane::authoring::checks::Pose(animation, animation.duration * static_cast<f32>(step) / times_per_animation);
                for (const auto& mesh : model.meshes)
                    for (const auto& vertex : mesh.vertices)
                    {
                        posed.push_back(corvane::authoring::checks::Skin(vertex, bones));
                        reach.low = std::min(reach.low, posed.back().y);
                        reach.high = std::max(reach.high, posed.back().y);
                    }
            }
        // A slice reaches as far as any vertex in it or its neighbours: the model's surface
        // runs on between its vertices.
        std::array<f32, model_reach::slices> own{};
        for (const glm::vec3& at : posed)
            if (const std::optional<int> slice = reach.Slice(at.y)) own[*slice] = std::max(own[*slice], std::sqrt(at.x * at.x + at.z * at.z));
        for (int slice = 0; slice < model_reach::slices; ++slice)
            for (int near = std::max(0, slice - 1); near <= std::min(model_reach::slices - 1, slice + 1); ++near)
                reach.across[slice] = std::max(reach.across[slice], own[near]);
        return reach;
    }

    // Of the two toys, by model name; none for any other model.
    inline const model_reach* ToyReach(const std::string& model)
    {
        static const model_reach jump = ReachOf(corvane::authoring::BuildJumpToy());
        static const model_reach strong = ReachOf(corvane::authoring::BuildStrongToy());
        if (model == "JumpToy") return &jump;
        if (model == "StrongToy") return &strong;
        return nullptr;
    }

    // Empty unless the eye lies inside the unit's own model while the model is drawn.
    inline std::string WhyInOwnModel(const corvane::Vector3f& eye, const transform& place, const scale& size, const mesh& look)
    {
        const model_reach* reach = ToyReach(look.Model);
        if (!reach || !look.Active) return "";
        // In the model's own units; the toys are scaled alike across.
        const glm::vec3 from((eye.x - place.Position.x) / size.Scale.x, (eye.y - place.Position.y) / size.Scale.y, (eye.z - place.Position.z) / size.Scale.z);
        const f32 across = std::sqrt(from.x * from.x + from.z * from.z);
        const std::optional<int> slice = reach->Slice(from.y);
        if (!slice || across >= reach->across[*slice]) return "";
        std::ostringstream why;
        why << " the eye is inside its own model, shown (" << across * size.Scale.x << " across, " << from.y * size.Scale.y << " up from its position);";
        return why.str();
    }
}
