/*
 * Checks the host that runs the scripts: first what it offers once started, then its hot reload. A
 * reload runs a rebuild script, loads the assembly it wrote into a new domain, binds the entities'
 * scripts there with their state carried over, and unloads the domain it replaces; a rebuild that
 * fails must change none of this. The runtime is shared by the tests and keeps the domain of the
 * last reload, so a test that needs a certain build must reload into it first. The reload fixture
 * points the host's settings at its own temporary folder and puts them back afterwards.
 */
#include "mono_fixture.h"

#include "platform/log_lines.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <filesystem>

namespace
{
    using namespace scripting_test;
    namespace fs = std::filesystem;

    TEST(Host, StartUpMakesTheApplicationObjectAndLeavesTheRootDomainLive)
    {
        mono::host& runtime = Runtime();
        ASSERT_TRUE(runtime.IsRunning());
        EXPECT_EQ(runtime.SlotA(), mono_get_root_domain());
        EXPECT_NE(runtime.ApplicationClass(), nullptr);
        EXPECT_NE(runtime.Application(), nullptr);
        EXPECT_NE(runtime.ApplicationHandle(), 0u);
        EXPECT_NE(runtime.MainMethod(), nullptr);
        // An unknown class name is answered with null, so the lookup of a real script below is a
        // meaningful check.
        EXPECT_EQ(runtime.FindClass("NoSuchScript"), nullptr);
        EXPECT_NE(runtime.FindClass("FullScript"), nullptr);
        EXPECT_FALSE(mono::host::Configure({})) << "the runtime is configured only before it starts";
    }

    // A scripted world whose hot reloads run a rebuild script written by the test.
    class hot_reload_test : public scripted_world
    {
    protected:
        // The settings belong to the shared runtime, so they are kept whole before two of them are
        // changed. Both paths lie in this fixture's folder, which is why the rebuild scripts below
        // write there.
        hot_reload_test()
        {
            saved = runtime->Settings();
            runtime->Settings().rebuild_script = folder.File("rebuild.sh");
            runtime->Settings().reload_assembly = folder.File("Reloaded.dll");
        }
        // The body runs before the members are destroyed, so the host stops pointing into the
        // folder while it still exists.
        ~hot_reload_test() override { runtime->Settings() = saved; }

        // The rebuild script: a shell script that also counts its runs.
        void Rebuild(const std::string& body)
        {
            // The run is noted before the body, so a rebuild that fails or kills itself is counted
            // too. Paths stand in single quotes for the shell.
            serial_test::WriteText(folder.File("rebuild.sh"), "#!/bin/sh\necho run >> '" + folder.File("runs") + "'\n" + body + "\n");
            // A file written as text is not executable by itself, and the host has to be able to
            // start this one.
            fs::permissions(folder.File("rebuild.sh"), fs::perms::owner_all);
        }

        // A rebuild that brings `assembly`: the reloaded build, or the one the runtime started
        // with, for a test that must begin in it whatever an earlier test reloaded.
        void RebuildFine(const char* assembly = reloaded_test_assembly)
        {
            // The path is made absolute so that the copy does not depend on the folder the script
            // is started in.
            Rebuild("cp '" + fs::absolute(assembly).string() + "' '" + folder.File("Reloaded.dll") + "'");
        }

        std::size_t Runs()
        {
            const std::string runs = serial_test::ReadText(folder.File("runs"));
            return static_cast<std::size_t>(std::count(runs.begin(), runs.end(), '\n'));
        }

        // What a reload must leave alone when it fails.
        struct snapshot
        {
            // Domains, image and instance are compared as pointers: equal values mean the very
            // same objects, not rebuilt ones that look alike. The reload count is included, so a
            // failed attempt must not be counted.
            MonoDomain* slot_a;
            MonoDomain* slot_b;
            bool slot_a_live;
            MonoImage* image;
            u32 reloads;
            MonoObject* instance;
            u32 handle;

            bool operator==(const snapshot&) const = default;
        };

        snapshot Snapshot(u32 entity)
        {
            // Looks at the first script only, and the entity must have one.
            const auto& binding = (*scripts->FindScripts(entity))[0];
            return {runtime->SlotA(), runtime->SlotB(), runtime->SlotALive(), runtime->Image(), runtime->ReloadCount(), binding.Instance, binding.Handle};
        }

        serial_test::temp_folder folder;
        mono::host_settings saved;
    };

    TEST_F(hot_reload_test, TwoReloadsInARowRebindEveryScriptInTheNewDomain)
    {
        const u32 entity = Scripted({"VersionScript", "FullScript"});
        scripts->OnSceneLoadEnd();
        const std::string started = "Start(" + std::to_string(entity) + ");";
        ASSERT_NE(Trace(entity).find(started), std::string::npos);
        RebuildFine();

        for (int reload = 1; reload <= 2; ++reload)
        {
            MonoDomain* previous = runtime->SlotB();
            // The id is taken while the domain still exists, because the pointer must not be used
            // after the unload. Looking the id up later gives null once the domain is gone. On the
            // first round there may be no earlier domain in slot B.
            const i32 previous_id = previous ? mono_domain_get_id(previous) : -1;
            // The scripts' trace is read from the entity's name, so clearing it leaves only what
            // is written from here on.
            Get<name>(entity).Name.clear();

            ASSERT_TRUE(runtime->HotReload()) << reload;

            EXPECT_EQ(Runs(), static_cast<std::size_t>(reload)) << "the rebuild runs once per reload";
            EXPECT_EQ(runtime->SlotA(), mono_get_root_domain()) << "the root domain stays in slot A";
            EXPECT_FALSE(runtime->SlotALive());
            ASSERT_NE(runtime->SlotB(), nullptr);
            // The new domain is made while the old one still exists, since a failed reload must be
            // able to keep it.
            EXPECT_NE(runtime->SlotB(), previous);
            EXPECT_EQ(mono_domain_get(), runtime->SlotB()) << "calls run in the live domain";
            if (previous) EXPECT_EQ(mono_domain_get_by_id(previous_id), nullptr) << "the replaced domain is unloaded";

            const auto& bindings = *scripts->FindScripts(entity);
            for (const auto& binding : bindings)
            {
                // Class and instance are checked apart, because a binding could name the new class
                // and still hold an object of the old domain, which is about to disappear.
                EXPECT_EQ(mono_class_get_image(binding.Class), runtime->Image()) << binding.ClassName << " is bound from the new assembly";
                EXPECT_EQ(mono_object_get_domain(binding.Instance), runtime->SlotB()) << binding.ClassName << " lives in the new domain";
            }
            EXPECT_EQ(Trace(entity), "") << "the scripts go on; nothing starts again";

            Get<name>(entity).Name.clear();
            scripts->OnPostUpdate();
            // One call for each of the two scripts, so no binding was lost or doubled by the
            // reload.
            EXPECT_EQ(Counters(), std::make_pair(2u, 2u));
            EXPECT_EQ(Trace(entity), "reloaded;Update;") << "the new code runs";
        }
    }

    TEST_F(hot_reload_test, AReloadCarriesEveryScriptsStateIntoTheNewCode)
    {
        // Starts from the first build whatever ran before, because the carried fields are compared
        // between that build and the reloaded one.
        RebuildFine(test_assembly);
        ASSERT_TRUE(runtime->HotReload());
        const u32 entity = Scripted({"StatefulScript"});
        scripts->OnSceneLoadEnd();
        scripts->OnPostUpdate();
        ASSERT_EQ(Trace(entity), "1|0.25|True|Busy|carried|(1, 2, 3)|4:spot|5:a,6:|7,8,9|10,11,True,True|12,13|14|15|callback|7;");
        RebuildFine();
        // Made after the first reload, so that the messages searched below come from the second
        // one.
        serial_test::log_capture log;

        ASSERT_TRUE(runtime->HotReload());
        // Only the second update is left in the trace. Its count is 2 and not 1, although the
        // object is a new one in a new domain.
        Get<name>(entity).Name.clear();
        scripts->OnPostUpdate();

        // The count goes on, shared objects stay shared, the added field has its initial
        // value; the delegate and the field whose type changed start anew and are named.
        EXPECT_EQ(Trace(entity), "2|0.25|True|Busy|carried|(1, 2, 3)|4:spot|5:a,6:|7,8,9|10,11,True,True|12,13|14|15|no callback|2.5|null;");
        EXPECT_NE(log.Text().find("StatefulScript.callback"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("StatefulScript.changed"), std::string::npos) << log.Text();
    }

    TEST_F(hot_reload_test, AScriptThatCannotBeCarriedStartsAnewInTheNewCode)
    {
        const u32 entity = Scripted({"UncarriedScript"});
        scripts->OnSceneLoadEnd();
        RebuildFine();
        // No update pass follows, so a Start in the trace can only come from the reload itself.
        Get<name>(entity).Name.clear();
        serial_test::log_capture log;

        ASSERT_TRUE(runtime->HotReload());

        const auto& binding = (*scripts->FindScripts(entity))[0];
        ASSERT_NE(binding.Instance, nullptr);
        EXPECT_EQ(mono_object_get_domain(binding.Instance), runtime->SlotB());
        EXPECT_EQ(Trace(entity), "Start;");
        EXPECT_NE(log.Text().find("\"UncarriedScript\" of entity " + std::to_string(entity) + " could not be carried over"), std::string::npos) << log.Text();
    }

    // Every script domain sends its scripts' console output to the log, not only the first.
    TEST_F(hot_reload_test, ConsoleOutputInTheNewDomainIsLogged)
    {
        RebuildFine();
        ASSERT_TRUE(runtime->HotReload());
        // The log is opened after the reload, whose own messages would otherwise break the exact
        // comparison below.
        platform_test::log_lines log(mono::Logger());
        WriteLineToConsole("Out", "after the reload");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"info: [Script] after the reload"});
    }

    // A script of the new domain whose own thread throws a type of its own (which the runtime
    // cannot carry to the root domain) is logged once, as in the first domain, and goes on.
    TEST_F(hot_reload_test, AnExceptionOnAThreadOfTheNewDomainIsLoggedOnce)
    {
        RebuildFine();
        ASSERT_TRUE(runtime->HotReload());
        // The same fault is raised on a thread the script makes and on one of the thread pool,
        // since an exception can leave the two in different ways.
        for (const char* part : {"OwnThread", "PoolItem"})
        {
            SCOPED_TRACE(part);
            platform_test::log_lines log(mono::Logger());
            // Looked up after the reload, so the method comes from the live assembly. The last
            // argument is its number of parameters.
            MonoMethod* method = mono_class_get_method_from_name(runtime->FindClass("ThreadFaultScripts"), part, 1);
            ASSERT_NE(method, nullptr);
            void* arguments[] = {mono::ToManaged("after the reload")};
            MonoObject* thrown = nullptr;
            // The method is static, so no object is passed. An exception that reached this call
            // would come back in `thrown`; a boxed bool tells whether the script went on.
            MonoObject* carried_on = mono_runtime_invoke(method, nullptr, arguments, &thrown);
            ASSERT_EQ(thrown, nullptr);
            ASSERT_NE(carried_on, nullptr);
            EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(carried_on)));
            const std::vector<std::string> lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
            EXPECT_TRUE(lines[0].starts_with("error: Script thread")) << lines[0];
            EXPECT_NE(lines[0].find(" threw CSScript.ThreadFault: after the reload"), std::string::npos) << lines[0];
        }
    }

    TEST_F(hot_reload_test, AnInstanceSharedByTwoEntitiesStaysShared)
    {
        // Both entities name a script whose object they share. Carrying each binding over by
        // itself would give two objects, and a change made through one entity would no longer be
        // seen by the other.
        const u32 a = Scripted({"SharedScript"});
        const u32 b = Scripted({"SharedScript"});
        scripts->OnSceneLoadEnd();
        RebuildFine();

        ASSERT_TRUE(runtime->HotReload());

        const auto& from_a = (*scripts->FindScripts(a))[0];
        const auto& from_b = (*scripts->FindScripts(b))[0];
        ASSERT_NE(from_a.Instance, nullptr);
        EXPECT_EQ(from_a.Instance, from_b.Instance);
        EXPECT_EQ(mono_object_get_domain(from_a.Instance), runtime->SlotB());
        EXPECT_NE(from_a.Handle, from_b.Handle) << "each binding holds its own handle";
    }

    // The rebuild takes most of a second; the frame after it must not simulate that time.
    TEST_F(hot_reload_test, TheReloadsTimeIsLeftOutOfTheNextFrame)
    {
        const std::string copy = "cp '" + fs::absolute(reloaded_test_assembly).string() + "' '" + folder.File("Reloaded.dll") + "'";
        // One rebuild succeeds and one fails, because the time is lost either way.
        for (const std::string& ending : {copy, std::string("exit 1")})
        {
            SCOPED_TRACE(ending);
            Rebuild("sleep 0.4\n" + ending);
            const i64 before = clock::Now();
            // As if a frame had ended just before the reload, so the next Tick would count all of
            // the reload's time if nothing took it out.
            world.frame_clock.last_time_ns = before;
            runtime->HotReload();
            const i64 after = clock::Now();
            world.frame_clock.Tick(after);
            // The sleep alone lasts 0.4 s. If the whole call takes 0.55 s, at most 0.15 s may be
            // left in dt.
            EXPECT_LE(world.frame_clock.dt, static_cast<f32>(after - before - 400'000'000) / 1e9f) << "the reload's time is not in the frame";
            EXPECT_GE(world.frame_clock.dt, 0.0f);
        }
    }

    // One way for a rebuild to fail: the script's body and a piece of the message that must be
    // logged. The pipe has no writer, so a plain read of it would block and the reload would not
    // return; the killed script ends itself by a signal and so has no exit status.
    struct failed_rebuild
    {
        const char* label;
        const char* script_body;
        const char* logged;
    };

    // Each leaves the running scripts as they were and says why.
    const failed_rebuild failed_rebuilds[] = {
        {"compiler error", "echo 'Checkpoint.cs(12,3): error CS1002: ; expected' >&2\nexit 3", "error CS1002"},
        {"non-zero status", "exit 1", "exited with status 1"},
        {"no assembly written", "exit 0", "cannot read"},
        {"an empty assembly", ": > \"$(dirname \"$0\")/Reloaded.dll\"", "it is empty"},
        {"a pipe in the assembly's place", "mkfifo \"$(dirname \"$0\")/Reloaded.dll\"", "not a regular file"},
        {"not an assembly", "echo garbage > \"$(dirname \"$0\")/Reloaded.dll\"", "is not an assembly"},
        {"killed", "kill -9 $$", "ended by signal 9"},
    };

    TEST_F(hot_reload_test, AFailedRebuildLeavesTheRunningScriptsAlone)
    {
        const u32 entity = Scripted({"FullScript"});
        scripts->OnSceneLoadEnd();

        for (const failed_rebuild& failure : failed_rebuilds)
        {
            Rebuild(failure.script_body);
            std::error_code ignored;
            // What an earlier case left must go first: the empty file, for example, would make the
            // mkfifo of the next case fail. The error code keeps a failed removal from throwing.
            fs::remove(folder.File("Reloaded.dll"), ignored);
            const snapshot before = Snapshot(entity);
            serial_test::log_capture log;

            EXPECT_FALSE(runtime->HotReload()) << failure.label;

            EXPECT_TRUE(Snapshot(entity) == before) << failure.label;
            EXPECT_NE(log.Text().find(failure.logged), std::string::npos) << failure.label << ": " << log.Text();
            Get<name>(entity).Name.clear();
            // An unchanged snapshot does not show that the old code can still be called, so a pass
            // is run after each failure.
            scripts->OnPreUpdate();
            EXPECT_EQ(Trace(entity), "PreUpdate;") << failure.label << ": the old scripts still run";
        }
    }

    TEST_F(hot_reload_test, ARebuildScriptThatIsMissingFails)
    {
        // Nothing is written at this path, so the failure comes before any script runs and is
        // reported differently from a bad exit status.
        runtime->Settings().rebuild_script = folder.File("nothing-here.sh");
        serial_test::log_capture log;
        EXPECT_FALSE(runtime->HotReload());
        EXPECT_NE(log.Text().find("could not be started"), std::string::npos) << log.Text();
    }
}
