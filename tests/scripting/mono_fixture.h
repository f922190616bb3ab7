/*
 * Shares one Mono runtime across the test process while each test gets a world of its own. The
 * `scripted_world` constructor fetches the runtime first, then registers components and the
 * scripting system against its fresh world. Tests build entities with scripts through `Scripted`,
 * which rests on `Create` and `Archetype`, and read results back through `Trace` and `Counters`.
 * The console helpers stand apart from the world and reach managed code directly through Mono's
 * embedding API.
 */
#pragma once
#include "components/component_list.h"
#include "ecs/coordinator.h"
#include "scripting/host.h"
#include "scripting/managed_string.h"
#include "scripting/script_log.h"
#include "scripting/scripting_system.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include <memory>
#include <string>
#include <vector>

namespace scripting_test
{
    using namespace corvane;

    inline constexpr const char* test_assembly = "TestDependencies/ScriptTests.dll";
    inline constexpr const char* reloaded_test_assembly = "TestDependencies/ScriptTestsReloaded.dll";

    // The runtime starts once per process, with the test assembly: the script library, the
    // game's scripts and the test scripts. Hot reload tests point the reload fields elsewhere.
    inline mono::host& Runtime()
    {
        // A function-local static is initialised on the first call only, so `Configure` runs once
        // and ahead of the first `GetInstance`, however many tests ask for the runtime.
        static const bool configured = mono::host::Configure({.startup_assembly = test_assembly,
                                                               .reload_assembly = "TestDependencies/missing.dll",
                                                               .rebuild_script = "./TestDependencies/missing.sh"});
        (void)configured;
        return mono::host::GetInstance();
    }

    // A headless world of its own per test with every component type and the scripting system,
    // which makes it the world the internal calls act on.
    class scripted_world : public ::testing::Test
    {
    protected:
        scripted_world()
        {
            runtime = &Runtime();
            world.component_manager.RegisterComponents();
            world.archetype_manager.ThreadFreeList();
            scripts = world.system_manager.RegisterSystem<scripting_system>(world, world.component_manager);
            // The limiter is reached through a free function and not through the world, so it is
            // put back to a fresh one here. Otherwise failures logged by an earlier test would
            // count against this one's allowance.
            mono::ScriptFailureLimiter() = mono::rate_limiter{};
        }

        template <typename... T>
        archetype::instance& Archetype()
        {
            // The entity column goes first, followed by the requested types in the order given.
            // With no types the list still holds that one entry.
            const std::vector<const component::info*> infos = {&component::info_v<component::entity>, &component::info_v<T>...};
            archetype::instance* found = world.archetype_manager.GetOrCreateArchetype(infos);
            EXPECT_NE(found, nullptr);
            return *found;
        }

        template <typename... T>
        u32 Create()
        {
            auto created = Archetype<T...>().CreateEntity();
            EXPECT_TRUE(created.has_value());
            // A failed creation is recorded as a test failure and yields `invalid_index`, so the
            // empty result is never read.
            return created ? created->GlobalIndex : entity::invalid_index;
        }

        template <typename T>
        T& Get(u32 global_index)
        {
            // The entity's record leads from the world-wide index to its archetype and to the
            // place in the pools where the component lies.
            entity::info& record = world.archetype_manager.Entities()[global_index];
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }

        // An entity that names `classes` in its scripts and keeps a trace in its name.
        u32 Scripted(std::vector<std::string> classes)
        {
            const u32 entity = Create<name, transform, entityscript>();
            // Emptied so that `Trace` returns only what was written after this point.
            Get<name>(entity).Name.clear();
            // `classes` is taken by value so its strings can be moved out. The IDs keep the order
            // of the list, and a class named twice is added twice.
            for (std::string& script : classes) Get<entityscript>(entity).ScriptIDs.push_back({std::move(script)});
            return entity;
        }

        std::string Trace(u32 global_index) { return Get<name>(global_index).Name; }

        void Delete(u32 global_index) { world.archetype_manager.Entities()[global_index].archetype->DeleteEntity(global_index); }

        std::pair<u32, u32> Counters()
        {
            // Both counters are copied under one lock, so the pair belongs to a single moment:
            // issued first, done second.
            std::scoped_lock lock(world.script_calls_mutex);
            return {world.script_calls_issued, world.script_calls_done};
        }

        mono::host* runtime = nullptr;
        std::unique_ptr<coordinator::instance> world_storage = std::make_unique<coordinator::instance>();
        // Bound to the object `world_storage` owns. Members are initialised in declaration order,
        // so this one must stay below it.
        coordinator::instance& world = *world_storage;
        scripting_system* scripts = nullptr;
    };

    // Writes one line to the console's "Out" or "Error" stream in the current domain, as a
    // script's Console.WriteLine does.
    inline void WriteLineToConsole(const std::string& stream, MonoString* text)
    {
        MonoClass* console = mono_class_from_name(mono_get_corlib(), "System", "Console");
        ASSERT_NE(console, nullptr);
        // Builds the property getter's name, so "Out" becomes `get_Out`, a static method without
        // parameters. That is why the invoke below passes neither object nor arguments.
        MonoMethod* getter = mono_class_get_method_from_name(console, ("get_" + stream).c_str(), 0);
        ASSERT_NE(getter, nullptr) << stream;
        MonoObject* thrown = nullptr;
        MonoObject* writer = mono_runtime_invoke(getter, nullptr, nullptr, &thrown);
        ASSERT_NE(writer, nullptr);
        MonoMethodDesc* description = mono_method_desc_new("System.IO.TextWriter:WriteLine(string)", true);
        MonoMethod* declared = mono_method_desc_search_in_class(description, mono_class_from_name(mono_get_corlib(), "System.IO", "TextWriter"));
        // Freed before the assertion, because a failing ASSERT returns from the function at once.
        mono_method_desc_free(description);
        ASSERT_NE(declared, nullptr);
        void* arguments[] = {text};
        // `declared` is the method of the base class `TextWriter`. The virtual lookup finds the
        // override belonging to the writer actually installed, as a managed call would.
        mono_runtime_invoke(mono_object_get_virtual_method(writer, declared), writer, arguments, &thrown);
        EXPECT_EQ(thrown, nullptr);
    }

    inline void WriteLineToConsole(const std::string& stream, const std::string& text)
    {
        WriteLineToConsole(stream, mono::ToManaged(text));
    }
}
