#include "scripting/scripting_system.h"
#include "platform/printable.h"

#include "ecs/coordinator.h"
#include "scripting/invoke.h"
#include "scripting/script_log.h"
#include "scripting/script_world.h"
#include "scripting/state_transfer.h"
#include "scripting/world_query.h"

#include <algorithm>

using corvane::mono::script_binding;
namespace mono = corvane::mono;

static_assert(corvane::vm::entityscript_guid == entityscript::typedef_v.guid, "the pools announce deletions of this type");

scripting_system::scripting_system(corvane::coordinator::instance& world) noexcept
    : corvane::system::instance(world)
{
}

scripting_system::~scripting_system()
{
    if (host)
    {
        host->RemoveReloadListener(m_reload_calls);
        for (auto& [global_index, scripts] : m_scripts) Release(scripts);
    }
    if (mono::ScriptWorld() == &coordinator) mono::SetScriptWorld(nullptr);
}

void scripting_system::OnSystemCreated()
{
    // The internal calls act on this system's world from here on.
    mono::SetScriptWorld(&coordinator);
    host = &mono::host::GetInstance();
    host->AddReloadListener(m_reload_calls);

    if (const auto query = mono::BuildQuery(coordinator, {corvane::component::entity::typedef_v.guid, entityscript::typedef_v.guid}))
    {
        m_query = *query;
        m_has_query = true;
    }
    coordinator.event_manager.Subscribe<corvane::vm::instance::OnEvent_EntityScriptDeleted, scripting_system, &scripting_system::OnEntityScriptDeleted>(*this);
}

template <typename F>
void scripting_system::ForEachScriptedEntity(F&& fn)
{
    if (!m_has_query) return;
    for (corvane::archetype::instance* archetype : coordinator.Search(m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            const corvane::vm::instance& pool = archetype->Pool(key);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const corvane::component::entity& entity = pool.EntityAt(row);
                if (entity.validation.IsZombie()) continue;
                fn(entity.GlobalIndex, pool.GetComponent<entityscript>(row));
            }
        }
        archetype->Unlock();
    }
}

void scripting_system::CreateScriptsForEntity(u32 global_index, std::vector<entityscript::ScriptID> names)
{
    script_list scripts;
    scripts.reserve(names.size());
    for (entityscript::ScriptID& name : names)
    {
        script_binding& binding = scripts.emplace_back();
        binding.ClassName = std::move(name.ID);
        binding.Bind(*host);
        if (!binding.Class) mono::Logger().warn("Script class \"{}\" of entity {} not found", corvane::platform::Printable(binding.ClassName), global_index);
        // Start runs before the next name is bound, as a script may rely on the ones before it.
        mono::InvokeWithUint(*host, binding.Instance, binding.Start, global_index);
    }

    auto [found, inserted] = m_scripts.try_emplace(global_index);
    if (!inserted) Release(found->second);
    found->second = std::move(scripts);
}

const scripting_system::script_list* scripting_system::FindScripts(u32 global_index) const
{
    const auto found = m_scripts.find(global_index);
    return found == m_scripts.end() ? nullptr : &found->second;
}

template <MonoMethod* script_binding::*Method>
void scripting_system::RunCountedPass()
{
    {
        std::scoped_lock lock(coordinator.script_calls_mutex);
        coordinator.script_calls_issued = 0;
        coordinator.script_calls_done = 0;
    }
    const f32 frame_time = coordinator.frame_clock.dt;
    ForEachScriptedEntity([&](u32 global_index, const entityscript&) {
        const auto found = m_scripts.find(global_index);
        if (found == m_scripts.end()) return;
        for (const script_binding& binding : found->second)
        {
            if (!binding.Instance || !(binding.*Method)) continue;
            {
                std::scoped_lock lock(coordinator.script_calls_mutex);
                ++coordinator.script_calls_issued;
            }
            // A call that threw may never have reported; it counts as reported so the pass
            // does not wait for it.
            if (mono::InvokeWithFloat(*host, binding.Instance, binding.*Method, frame_time).threw)
            {
                std::scoped_lock lock(coordinator.script_calls_mutex);
                ++coordinator.script_calls_done;
            }
        }
    });
    WaitForReports();
}

void scripting_system::WaitForReports()
{
    std::unique_lock lock(coordinator.script_calls_mutex);
    // Reports beyond the calls made (a script that reports twice) never hold the frame back.
    const auto all_reported = [this] { return coordinator.script_calls_done >= coordinator.script_calls_issued; };
    if (coordinator.script_calls_signal.wait_for(lock, report_timeout, all_reported)) return;
    const u32 issued = coordinator.script_calls_issued;
    const u32 done = coordinator.script_calls_done;
    lock.unlock();
    mono::LogScriptFailure(fmt::format("Scripts reported {} of {} calls within {} ms; a PreUpdate or Update does not call Application.NotifyDone",
                                       done, issued, report_timeout.count()));
}

void scripting_system::OnPreUpdate()
{
    if (paused) return;
    RunCountedPass<&script_binding::PreUpdate>();
}

void scripting_system::OnPostUpdate()
{
    if (paused) return;
    RunCountedPass<&script_binding::Update>();
}

void scripting_system::OnSceneLoadEnd()
{
    // A scene being edited stays as its file has it: its scripts start when it is played.
    if (coordinator.editing) return;
    ForEachScriptedEntity([&](u32 global_index, const entityscript& names) {
        if (!m_scripts.contains(global_index)) CreateScriptsForEntity(global_index, names.ScriptIDs);
    });
}

void scripting_system::OnSceneLoadBegin()
{
    for (auto& [global_index, scripts] : m_scripts) Release(scripts);
    m_scripts.clear();
}

void scripting_system::ResetScripts()
{
    ForEachScriptedEntity([&](u32 global_index, const entityscript& names) {
        const auto found = m_scripts.find(global_index);
        if (found == m_scripts.end())
        {
            CreateScriptsForEntity(global_index, names.ScriptIDs);
            return;
        }
        for (const script_binding& binding : found->second)
            mono::InvokeWithoutArguments(*host, binding.Instance, binding.Reset);
    });
}

void scripting_system::OnTerminate()
{
    // Everything this system holds in the runtime goes while the runtime is still there; after
    // the shut-down nothing here touches the host again, not even the destructor at exit.
    if (!host) return;
    host->RemoveReloadListener(m_reload_calls);
    for (auto& [global_index, scripts] : m_scripts) Release(scripts);
    m_scripts.clear();
    host->Shutdown();
    host = nullptr;
}

void scripting_system::Release(script_list& scripts) noexcept
{
    for (script_binding& binding : scripts) binding.Release(*host);
}

void scripting_system::OnEntityScriptDeleted(const u32& global_index)
{
    // A new entity may take the index; it must never run the scripts of the one that went.
    const auto found = m_scripts.find(global_index);
    if (found == m_scripts.end()) return;
    Release(found->second);
    m_scripts.erase(found);
}

void scripting_system::collision_calls::Call(u32 entity_global_index, corvane::collision::script_call call, u32 other_global_index)
{
    const script_list* scripts = owner.FindScripts(entity_global_index);
    if (!scripts) return;
    for (const script_binding& binding : *scripts)
    {
        MonoMethod* method = call == corvane::collision::script_call::enter ? binding.OnCollisionEnter
                           : call == corvane::collision::script_call::stay  ? binding.OnCollisionStay
                                                                            : binding.OnCollisionExit;
        mono::InvokeWithUint(*owner.host, binding.Instance, method, other_global_index);
    }
}

void scripting_system::reload_calls::OnScriptsReloaded(MonoImage* previous)
{
    // Each script goes on in the new assembly from where it was: its object is carried over
    // with its state and it is not started again, so a level keeps its platforms' routes, its
    // timers and what its switches and cards have done. A script that had no object before
    // (its class was missing) or whose object cannot be carried is bound and started now, as
    // at a scene load.
    mono::state_transfer carried(previous, owner.host->Image(), owner.host->LiveDomain());
    std::vector<u32> indices;
    indices.reserve(owner.m_scripts.size());
    for (const auto& [global_index, scripts] : owner.m_scripts) indices.push_back(global_index);
    std::sort(indices.begin(), indices.end());
    for (const u32 global_index : indices)
    {
        for (script_binding& binding : owner.m_scripts[global_index])
        {
            script_binding old = binding;
            binding = script_binding{};
            binding.ClassName = old.ClassName;
            if (old.Instance) binding.Adopt(*owner.host, carried.Copy(old.Instance));
            if (!binding.Instance)
            {
                if (old.Instance) mono::Logger().warn("Hot reload: script \"{}\" of entity {} could not be carried over; it starts anew", corvane::platform::Printable(binding.ClassName), global_index);
                binding.Bind(*owner.host);
                mono::InvokeWithUint(*owner.host, binding.Instance, binding.Start, global_index);
            }
            old.Release(*owner.host);
        }
    }
}

void scripting_system::reload_calls::OnReloadEnded(std::chrono::nanoseconds took)
{
    // The next frame measures from the last one's start; the reload is no time the game lived.
    owner.coordinator.frame_clock.Skip(took.count());
}
