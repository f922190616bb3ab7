#pragma once
#include "components/vector.h"
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <algorithm>
#include <string>
#include <vector>

struct imgui_system;

// The inspector's editors for components that need more than one widget per field: names picked
// from the loaded assets, lists that grow and shrink, the deck's card table and a parent's
// choice of children. Each draws nothing when the selected entity lacks its component. The
// asset and script pickers apply the prefab edit rule to what they change.
namespace corvane::editor
{
    void MeshCombos(imgui_system& ed, u32 entity, u64 component_guid);
    void AnimationCombo(imgui_system& ed, u32 entity, u64 component_guid);
    void ParentSocketCombo(imgui_system& ed, u32 entity, u64 component_guid);
    void CardScriptCombo(imgui_system& ed, u32 entity, u64 component_guid);
    // The prefab edit rule follows the script choice only: a prefab's lists (textures, scripts,
    // points, the deck's places) stay its own, and an instance's list edits mark no override.
    void ButtonScriptAndTextures(imgui_system& ed, u32 entity, u64 component_guid);
    void EntityScripts(imgui_system& ed, u32 entity);
    void PathPoints(imgui_system& ed, u32 entity);
    void CinematicPoints(imgui_system& ed, u32 entity);
    void DeckDetails(imgui_system& ed, u32 entity);
    void PotentialChildrenCombo(imgui_system& ed, u32 entity);

    // The keys of a name table in ascending byte order, without `current`.
    template <typename Table>
    std::vector<std::string> SortedNamesExcept(const Table& table, const std::string& current)
    {
        std::vector<std::string> names;
        names.reserve(table.size());
        for (const auto& entry : table)
            if (entry.first != current) names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The script choices a picker offers: every registered script but the one assigned, in
    // registration order, labelled "name | guid".
    struct script_choice
    {
        u64 guid;
        std::string label;
    };
    std::vector<script_choice> ScriptChoices(const coordinator::instance& world, u64 current);

    // Point list edits. A point selection that named a removed point is cleared; one past it
    // follows its point down.
    void AddStartingPoints(std::vector<corvane::Vector3f>& points);
    void DuplicatePoint(std::vector<corvane::Vector3f>& points, std::size_t index);
    template <typename T>
    void ErasePoint(std::vector<T>& points, std::size_t index, i32& selected_point)
    {
        if (index >= points.size()) return;
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
        if (selected_point == static_cast<i32>(index) || selected_point >= static_cast<i32>(points.size()))
            selected_point = -1;
        else if (selected_point > static_cast<i32>(index))
            --selected_point;
    }
}
