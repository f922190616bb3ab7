#pragma once
#include "ecs/clock.h"
#include "ecs/component_manager.h"
#include "ecs/event.h"
#include "ecs/known_components.h"
#include "ecs/system.h"
#include "ecs/system_timing.h"

#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace corvane::system
{
    // Creates and owns one object per system type and calls their hooks through the
    // callback lists, always in registration order.
    class manager
    {
    public:
        explicit manager(clock& frame_clock) noexcept : m_clock(frame_clock) {}
        manager(const manager&) = delete;
        manager& operator=(const manager&) = delete;
        ~manager();

        template <typename T>
        T* RegisterSystem(coordinator::instance& world, const component::manager& components);

        template <typename T>
        T* GetSystem() const
        {
            auto found = m_by_guid.find(T::typedef_v.guid);
            return found == m_by_guid.end() ? nullptr : static_cast<T*>(found->second);
        }

        // The update systems and the event systems of the engine, in their fixed order; asked to
        // quit meanwhile, the update systems not made yet are left out.
        void RegisterSystems(coordinator::instance& world);
        void RegisterEventSystems(coordinator::instance& world);

        // Measures the frame and fires the six frame stages.
        void Run();
        // While set, Run times every system's frame hooks into `timing` (kept by the caller);
        // null, the default, fires the stages untimed.
        void SetFrameTiming(frame_timing* timing) noexcept { m_timing = timing; }

        std::size_t SystemCount() const noexcept { return m_systems.size(); }
        // This manager's record of the system registered at `index`, with the query built
        // against this world's component uids.
        const type::info& RecordAt(std::size_t index) const { return m_systems[index].record; }
        // T's default query in this world; empty when T is not registered.
        template <typename T>
        query::instance QueryOf() const
        {
            for (const entry& registered : m_systems)
                if (registered.record.guid == T::typedef_v.guid) return registered.record.query;
            return {};
        }

        event::instance<> OnFrameStart;
        event::instance<> OnEarlyUpdate;
        event::instance<> OnPreUpdate;
        event::instance<> OnUpdate;
        event::instance<> OnPostUpdate;
        event::instance<> OnFrameEnd;
        event::instance<> OnTerminate;
        event::instance<> OnSceneLoadBegin;
        event::instance<> OnSceneLoadEnd;
        event::instance<> OnSceneChangeRequest;
        event::instance<const bool&> OnPause;

    private:
        struct entry
        {
            type::info record;
            void* system;
            std::size_t alignment;
        };

        template <typename T>
        void Subscribe(T& system);
        void FireStagesTimed(frame_timing& timing);

        template <typename T, typename List>
        static void AddToBits(tools::bits& bits, const component::manager& components);
        template <typename T>
        static query::instance DefaultQuery(const component::manager& components);

        clock& m_clock;
        std::unordered_map<u64, void*> m_by_guid;
        std::vector<entry> m_systems;
        frame_timing* m_timing = nullptr;
    };

    namespace details
    {
        // Logs and throws std::logic_error: a system's query names a component type the world
        // has not registered.
        [[noreturn]] void RefuseMissingComponent(const char* system_name, const char* component_name);

        template <typename T, void (T::*hook)()>
        void Hook(void* system) { (static_cast<T*>(system)->*hook)(); }

        template <typename T, void (T::*hook)(const bool&)>
        void PauseHook(void* system, const bool& paused) { (static_cast<T*>(system)->*hook)(paused); }

        template <typename T> using all_of_t = typename T::all_of;
        template <typename T> using any_of_t = typename T::any_of;
        template <typename T> using none_of_t = typename T::none_of;
    }

    template <typename T, typename List>
    void manager::AddToBits(tools::bits& bits, const component::manager& components)
    {
        [&]<typename... C>(type_list<C...>*) {
            auto add = [&](u64 guid, const char* component_name) {
                const component::info* found = components.FindInfo(guid);
                // A query that silently lost a component would match the wrong entities.
                if (!found) details::RefuseMissingComponent(T::typedef_v.name, component_name);
                bits.SetBit(found->uid);
            };
            (add(C::typedef_v.guid, C::typedef_v.name), ...);
        }(static_cast<List*>(nullptr));
    }

    template <typename T>
    query::instance manager::DefaultQuery(const component::manager& components)
    {
        query::instance query{};
        if constexpr (requires { typename T::all_of; }) AddToBits<T, typename T::all_of>(query.all_of, components);
        if constexpr (requires { typename T::any_of; }) AddToBits<T, typename T::any_of>(query.any_of, components);
        if constexpr (requires { typename T::none_of; }) AddToBits<T, typename T::none_of>(query.none_of, components);
        if (const component::info* prefab = components.FindInfo(archetype::prefab_guid)) query.none_of.SetBit(prefab->uid);
        return query;
    }

    template <typename T>
    T* manager::RegisterSystem(coordinator::instance& world, const component::manager& components)
    {
        // Built first, so a system whose components are missing is refused before it exists.
        type::info record = info_v<T>;
        if (record.kind != type::type_kind::event) record.query = DefaultQuery<T>(components);

        void* memory = ::operator new(sizeof(T), std::align_val_t{alignof(T)});
        T* system = nullptr;
        try
        {
            system = new (memory) T(world);
        }
        catch (...)
        {
            ::operator delete(memory, std::align_val_t{alignof(T)});
            throw;
        }

        try
        {
            m_systems.push_back({record, system, alignof(T)});
        }
        catch (...)
        {
            system->~T();
            ::operator delete(memory, std::align_val_t{alignof(T)});
            throw;
        }

        // Earlier systems are found from here, T itself only once it is mapped below.
        if constexpr (requires { system->OnSystemCreated(); }) system->OnSystemCreated();
        m_by_guid.emplace(T::typedef_v.guid, system);

        if (record.kind == type::type_kind::event) return system;
        // The static record follows the latest registration, for code that searches with it.
        info_v<T>.query = record.query;
        Subscribe(*system);
        return system;
    }

    template <typename T>
    void manager::Subscribe(T& system)
    {
        if constexpr (requires { &T::OnFrameStart; }) OnFrameStart.Subscribe(&details::Hook<T, &T::OnFrameStart>, &system);
        if constexpr (requires { &T::OnEarlyUpdate; }) OnEarlyUpdate.Subscribe(&details::Hook<T, &T::OnEarlyUpdate>, &system);
        if constexpr (requires { &T::OnPreUpdate; }) OnPreUpdate.Subscribe(&details::Hook<T, &T::OnPreUpdate>, &system);
        if constexpr (requires { &T::OnUpdate; }) OnUpdate.Subscribe(&details::Hook<T, &T::OnUpdate>, &system);
        if constexpr (requires { &T::OnPostUpdate; }) OnPostUpdate.Subscribe(&details::Hook<T, &T::OnPostUpdate>, &system);
        if constexpr (requires { &T::OnFrameEnd; }) OnFrameEnd.Subscribe(&details::Hook<T, &T::OnFrameEnd>, &system);
        if constexpr (requires { &T::OnTerminate; }) OnTerminate.Subscribe(&details::Hook<T, &T::OnTerminate>, &system);
        if constexpr (requires { &T::OnSceneLoadBegin; }) OnSceneLoadBegin.Subscribe(&details::Hook<T, &T::OnSceneLoadBegin>, &system);
        if constexpr (requires { &T::OnSceneLoadEnd; }) OnSceneLoadEnd.Subscribe(&details::Hook<T, &T::OnSceneLoadEnd>, &system);
        if constexpr (requires { &T::OnSceneChangeRequest; }) OnSceneChangeRequest.Subscribe(&details::Hook<T, &T::OnSceneChangeRequest>, &system);
        if constexpr (requires { &T::OnPause; }) OnPause.Subscribe(&details::PauseHook<T, &T::OnPause>, &system);
    }
}
