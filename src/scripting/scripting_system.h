#pragma once
#include "components/core.h"
#include "ecs/query.h"
#include "ecs/system.h"
#include "scripting/host.h"
#include "scripting/script_binding.h"
#include "systems/collision_script_calls.h"

#include <chrono>
#include <unordered_map>
#include <vector>

// Drives the C# scripts attached to entities: binds the classes an entity's `entityscript`
// names once a scene has loaded and calls Start, then every frame PreUpdate (pre-update
// stage) and Update (post-update stage), each pass waiting for every called script to report
// through Application.NotifyDone. Creating it starts the C# runtime.
struct scripting_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xb793c22141c12d00, .name = "scripting_system"};

    // The scripts of one entity, in the order of its `entityscript` names.
    using script_list = std::vector<corvane::mono::script_binding>;

    // How long a pass waits for missing reports before it logs and lets the frame go on.
    static constexpr std::chrono::milliseconds report_timeout{500};

    explicit scripting_system(corvane::coordinator::instance& world) noexcept;
    ~scripting_system();
    scripting_system(const scripting_system&) = delete;
    scripting_system& operator=(const scripting_system&) = delete;

    void OnSystemCreated();
    void OnPreUpdate();
    void OnPostUpdate();
    void OnTerminate();
    void OnSceneLoadBegin();
    void OnSceneLoadEnd();
    void OnPause(const bool& pause) { paused = pause; }

    // Binds the named classes for the entity and calls each Start as it is bound.
    void CreateScriptsForEntity(u32 global_index, std::vector<entityscript::ScriptID> names);
    // Restart from the last checkpoint: Reset on every bound script, and bind and start the
    // scripts of scripted entities that have none yet.
    void ResetScripts();

    // The entity's scripts, or null; never creates a list.
    const script_list* FindScripts(u32 global_index) const;
    std::size_t ScriptedEntityCount() const noexcept { return m_scripts.size(); }

    // What the collision system calls to tell an entity's scripts of a contact.
    corvane::collision::script_calls& CollisionCalls() noexcept { return m_collision_calls; }

    corvane::mono::host* host = nullptr;

private:
    struct collision_calls final : corvane::collision::script_calls
    {
        explicit collision_calls(scripting_system& system) noexcept : owner(system) {}
        void Call(u32 entity_global_index, corvane::collision::script_call call, u32 other_global_index) override;
        scripting_system& owner;
    };

    struct reload_calls final : corvane::mono::reload_listener
    {
        explicit reload_calls(scripting_system& system) noexcept : owner(system) {}
        void OnScriptsReloaded(MonoImage* previous) override;
        void OnReloadEnded(std::chrono::nanoseconds took) override;
        scripting_system& owner;
    };

    template <MonoMethod* corvane::mono::script_binding::*Method>
    void RunCountedPass();
    void WaitForReports();
    void OnEntityScriptDeleted(const u32& global_index);
    void Release(script_list& scripts) noexcept;

    // Calls fn(global index, entityscript&) for every live scripted entity, in search order,
    // with its archetype locked around the call.
    template <typename F>
    void ForEachScriptedEntity(F&& fn);

    std::unordered_map<u32, script_list> m_scripts;
    corvane::query::instance m_query{};
    bool m_has_query = false;
    collision_calls m_collision_calls{*this};
    reload_calls m_reload_calls{*this};
};
