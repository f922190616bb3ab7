// The two player units in a small scene of their own, in a real window, played with keys and
// pointer motions sent through the X server as a keyboard and a mouse would send them.
#include "app/action_registration.h"
#include "components/animation.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/window_system.h"
#include "renderer/debug_system.h"
#include "systems/animation_event_systems.h"
#include "systems/camera_system.h"
#include "systems/collision_system.h"
#include "systems/physics_system.h"
#include "systems/tree_system.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "platform/x11_input.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace corvane;
    using namespace std::chrono_literals;
    namespace x11 = platform_test::x11;
    using component::info;
    using component::info_v;

    struct playground
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        window_system* windows = nullptr;
        u32 blue = 0;
        u32 red = 0;
        u32 crate = 0;

        playground()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            auto& systems = world->system_manager;
            systems.RegisterSystem<debug_system>(*world, world->component_manager);
            systems.RegisterSystem<physics_system>(*world, world->component_manager);
            windows = systems.RegisterSystem<window_system>(*world, world->component_manager);
            systems.RegisterSystem<collision_system>(*world, world->component_manager);
            systems.RegisterSystem<camera_system>(*world, world->component_manager);
            systems.RegisterSystem<tree_system>(*world, world->component_manager);
            systems.RegisterSystem<onevent_ResetAnimation>(*world, world->component_manager);
            systems.RegisterSystem<onevent_FallingAnimation>(*world, world->component_manager);
            RegisterInputActions(*world);
            world->tree.Reset();

            const u32 ground = Spawn({&info_v<transform>, &info_v<boundingbox>, &info_v<rigidforce>, &info_v<mass>});
            Shape(ground, {0, -0.5f, 0}, {10, 0.5f, 10});
            Get<mass>(ground) = {0, 0};

            blue = Unit({-3, 1, 0}, true, false);
            red = Unit({3, 1, 0}, false, true);
            crate = Spawn({&info_v<transform>, &info_v<boundingbox>, &info_v<rigidforce>, &info_v<rigidbody>, &info_v<mass>, &info_v<pushable>});
            Shape(crate, {3, 0.75f, -1.6f}, {0.75f, 0.75f, 0.75f});
            Get<mass>(crate) = {4, 0.25f};
            Get<rigidforce>(crate).CollisionAffected = true;
        }

        ~playground()
        {
            world->system_manager.OnTerminate.Fire();
            world->archetype_manager.DestroyAllEntities();
        }

        u32 Spawn(std::vector<const info*> infos)
        {
            infos.insert(infos.begin(), &info_v<component::entity>);
            return world->archetype_manager.GetOrCreateArchetype(infos)->CreateEntity()->GlobalIndex;
        }

        template <typename T>
        T& Get(u32 index)
        {
            const auto& record = world->archetype_manager.Entities()[index];
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }

        void Shape(u32 index, Vector3f position, Vector3f half)
        {
            Get<transform>(index).Position = position;
            Get<boundingbox>(index).MinPoint = {-half.x, -half.y, -half.z};
            Get<boundingbox>(index).MaxPoint = half;
        }

        // Tuned as the levels tune their units: a unit 1 x 2 x 1 of mass 4.
        u32 Unit(Vector3f position, bool controlled, bool red_unit)
        {
            std::vector<const info*> infos{&info_v<transform>, &info_v<rotation>, &info_v<boundingbox>, &info_v<rigidforce>, &info_v<rigidbody>,
                                           &info_v<mass>, &info_v<player_controller>, &info_v<camera>, &info_v<animator>, &info_v<mesh>};
            if (red_unit) infos.push_back(&info_v<player_interaction>);
            const u32 unit = Spawn(infos);
            Shape(unit, position, {0.5f, 1, 0.5f});
            Get<mass>(unit) = {4, 0.25f};
            Get<rigidforce>(unit).CollisionAffected = true;
            // At most 1 per longest physics step (0.1 s): a stronger damping overshoots zero by
            // more than the momentum dead zone and leaves a unit trembling on a slow frame.
            Get<rigidforce>(unit).DynamicFriction = 10.0f;
            auto& control = Get<player_controller>(unit);
            control.MovementForce = 100.0f;
            control.JumpForce = 6.0f;
            control.CameraRotationSpeed = 150.0f;
            control.PlayerActiveStatus = controlled;
            control.PlayerOnGroundStatus = false;
            auto& view = Get<camera>(unit);
            view.Active = controlled;
            view.Radius = 6.0f;
            view.Theta = 75.0f;
            view.Azimuth = 0.0f; // the eye toward +z: forward is -z
            return unit;
        }

        // The game runs at the display's rate; a frame here lasts about as long. Other test
        // programs' windows on the same display take the focus when they open, which pauses a
        // world outside a level and lets go of the keys held: the frame takes it back.
        void Frame()
        {
            if (world->paused)
            {
                XSetInputFocus(XDisplay(), XWindow(), RevertToPointerRoot, CurrentTime);
                XSync(XDisplay(), False);
            }
            world->system_manager.Run();
            std::this_thread::sleep_for(15ms);
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) Frame();
        }

        bool FramesUntil(const std::function<bool()>& done, int limit = 300)
        {
            for (int i = 0; i < limit; ++i)
            {
                if (done()) return true;
                Frame();
            }
            return done();
        }

        Display* XDisplay() const { return glfwGetX11Display(); }
        ::Window XWindow() const { return glfwGetX11Window(windows->window); }

        // Down for `frames` frames, then up for one. The press is repeated every frame, as a
        // keyboard's auto-repeat does, so a focus change cannot end the hold early.
        void Hold(KeySym key, int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                x11::Key(XDisplay(), XWindow(), key, true);
                Frame();
            }
            x11::Key(XDisplay(), XWindow(), key, false);
            Frame();
        }

        // Taps the key until what it should do has happened, at most a few times.
        bool TapUntil(KeySym key, const std::function<bool()>& done)
        {
            for (int attempt = 0; attempt < 5 && !done(); ++attempt)
            {
                x11::Key(XDisplay(), XWindow(), key, true);
                Frames(3);
                x11::Key(XDisplay(), XWindow(), key, false);
                Frames(2);
            }
            return done();
        }

        bool Controlled(u32 unit) { return Get<player_controller>(unit).PlayerActiveStatus && Get<camera>(unit).Active; }

        bool Resting(u32 unit)
        {
            const Vector3f& v = Get<rigidbody>(unit).Velocity;
            return Get<player_controller>(unit).PlayerOnGroundStatus && std::fabs(v.x) < 0.05f && std::fabs(v.y) < 0.05f && std::fabs(v.z) < 0.05f;
        }
    };

    TEST(PlayerUnits, WalkJumpSwitchAndDragACrateWithTheKeyboard)
    {
        playground g;
        ASSERT_NE(g.windows->window, nullptr);
        g.Frames(10);
        ASSERT_TRUE(g.FramesUntil([&] { return g.Resting(g.blue) && g.Resting(g.red); })) << "both units stand";
        const f32 floor_y = g.Get<transform>(g.blue).Position.y;
        EXPECT_NEAR(floor_y, 1.0f, 0.1f);

        // W walks the blue unit away from its camera.
        const Vector3f start = g.Get<transform>(g.blue).Position;
        g.Hold(XK_w, 40);
        const Vector3f walked = g.Get<transform>(g.blue).Position;
        EXPECT_LT(walked.z, start.z - 0.5f);
        EXPECT_NEAR(walked.x, start.x, 0.1f);
        EXPECT_NEAR(g.Get<transform>(g.red).Position.z, 0.0f, 0.01f) << "the waiting unit stays";
        ASSERT_TRUE(g.FramesUntil([&] { return g.Resting(g.blue); }));

        // Space jumps; the unit rises and lands again.
        f32 highest = floor_y;
        ASSERT_TRUE(g.TapUntil(XK_space, [&] {
            highest = std::max(highest, g.Get<transform>(g.blue).Position.y);
            return !g.Get<player_controller>(g.blue).PlayerOnGroundStatus;
        }));
        for (int i = 0; i < 60; ++i)
        {
            g.Frame();
            highest = std::max(highest, g.Get<transform>(g.blue).Position.y);
        }
        EXPECT_GT(highest, floor_y + 0.3f);
        ASSERT_TRUE(g.FramesUntil([&] { return g.Resting(g.blue); })) << "and lands";
        EXPECT_NEAR(g.Get<transform>(g.blue).Position.y, floor_y, 0.1f);

        // Q hands control to the red unit.
        EXPECT_TRUE(g.TapUntil(XK_q, [&] { return g.Controlled(g.red); }));
        EXPECT_FALSE(g.Controlled(g.blue));

        // Space grabs the crate in front of it; W pushes it, S pulls it back.
        ASSERT_TRUE(g.TapUntil(XK_space, [&] { return g.Get<player_interaction>(g.red).InteractableID == g.crate; }));
        const f32 crate_start = g.Get<transform>(g.crate).Position.z;
        g.Hold(XK_w, 30);
        const f32 crate_pushed = g.Get<transform>(g.crate).Position.z;
        EXPECT_LT(crate_pushed, crate_start - 0.5f);
        EXPECT_LT(g.Get<transform>(g.red).Position.z, -0.5f);
        EXPECT_EQ(g.Get<player_interaction>(g.red).InteractableID, g.crate) << "still held";
        g.Frames(30);
        const f32 crate_rest = g.Get<transform>(g.crate).Position.z;
        g.Hold(XK_s, 30);
        EXPECT_GT(g.Get<transform>(g.crate).Position.z, crate_rest + 0.5f);
        EXPECT_EQ(g.Get<player_interaction>(g.red).InteractableID, g.crate);
        EXPECT_NEAR(g.Get<transform>(g.crate).Position.x, 3.0f, 0.1f);
    }
}

namespace
{
    // The pointer moved by another client of the display, as a mouse moves it: each move is a
    // real motion of the X server's pointer, reported to the window that holds it.
    class pointer_mover
    {
    public:
        pointer_mover() : m_display(XOpenDisplay(nullptr)) {}
        ~pointer_mover()
        {
            if (m_thread.joinable()) m_thread.join();
            if (m_display) XCloseDisplay(m_display);
        }
        pointer_mover(const pointer_mover&) = delete;
        pointer_mover& operator=(const pointer_mover&) = delete;

        bool Open() const { return m_display != nullptr; }

        void Move(int dx, int dy)
        {
            XWarpPointer(m_display, 0, 0, 0, 0, 0, 0, dx, dy);
            XSync(m_display, False);
        }

        // `count` moves of `dx` pixels to the right, `apart` seconds apart, on a thread of their
        // own while the frames run.
        void Start(int count, std::chrono::duration<double> apart, int dx)
        {
            m_done = false;
            m_thread = std::thread([this, count, apart, dx] {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < count; ++i)
                {
                    std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(apart * i));
                    Move(dx, 0);
                }
                m_done = true;
            });
        }

        bool Done() const { return m_done; }

        void Join()
        {
            if (m_thread.joinable()) m_thread.join();
        }

        glm::ivec2 Within(::Window window) const
        {
            ::Window root = 0, child = 0;
            int root_x = 0, root_y = 0, x = 0, y = 0;
            unsigned int mask = 0;
            XQueryPointer(m_display, window, &root, &child, &root_x, &root_y, &x, &y, &mask);
            return {x, y};
        }

    private:
        Display* m_display;
        std::thread m_thread;
        std::atomic<bool> m_done{true};
    };

    // The camera steps the controlled unit turned right since `azimuth`: its speed of 150 turns
    // 1.5 degrees a step.
    f32 StepsRightSince(playground& g, f32 azimuth)
    {
        constexpr f32 degrees_a_step = 1.5f;
        f32 turned = azimuth - g.Get<camera>(g.blue).Azimuth;
        if (turned < -180.0f) turned += 360.0f;
        return turned / degrees_a_step;
    }

    // The world playing, its cursor hidden and held by the window, with the focus a bare X
    // server gives a window under the pointer: the pointer's root. The window is told it has the
    // focus, as the game is after a pause menu's Resume.
    void PlayWithTheFocusOnThePointersRoot(playground& g)
    {
        g.Frames(5);
        int width = 0, height = 0;
        glfwGetWindowSize(g.windows->window, &width, &height);
        XWarpPointer(g.XDisplay(), 0, g.XWindow(), 0, 0, 0, 0, width / 2, height / 2);
        XSetInputFocus(g.XDisplay(), PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(g.XDisplay(), False);
        for (int i = 0; i < 10; ++i) g.world->system_manager.Run();
        g.world->SetPaused(false);
        for (int i = 0; i < 5; ++i) g.world->system_manager.Run();
    }

    TEST(PlayerUnits, TheHiddenCursorStaysInTheMiddleOfTheWindowWithoutAWindowManager)
    {
        playground g;
        ASSERT_NE(g.windows->window, nullptr);
        pointer_mover mouse;
        ASSERT_TRUE(mouse.Open());
        PlayWithTheFocusOnThePointersRoot(g);
        ASSERT_FALSE(g.world->paused);

        for (int i = 0; i < 50; ++i)
        {
            mouse.Move(40, 0);
            g.world->system_manager.Run();
        }
        for (int i = 0; i < 3; ++i) g.world->system_manager.Run();
        int width = 0, height = 0;
        glfwGetWindowSize(g.windows->window, &width, &height);
        const glm::ivec2 pointer = mouse.Within(g.XWindow());
        EXPECT_NEAR(pointer.x, width / 2, 2);
        EXPECT_NEAR(pointer.y, height / 2, 2);

        const f32 before = g.Get<camera>(g.blue).Azimuth;
        mouse.Move(3, 0);
        for (int i = 0; i < 3; ++i) g.world->system_manager.Run();
        EXPECT_NEAR(StepsRightSince(g, before), 1.0f, 1e-3f) << "one more motion to the right turns one step";
        EXPECT_FALSE(g.world->paused);
    }

    struct pointer_motion
    {
        const char* name;
        int count;
        f64 apart; // seconds
        int dx;
        f32 steps;
        f32 tolerance;
    };

    // Frames slowed to a few a second, as a machine without a graphics card draws them, while
    // the pointer moves on its own clock: each cursor report turns a step, no more than one each
    // 60th of a second the motion took.
    TEST(PlayerUnits, TheCameraTurnsAStepPerMotionOfThePointerAtFewFramesASecond)
    {
        const pointer_motion motions[] = {
            {"12 motions within 0.2 s", 12, 0.2 / 12, 3, 12, 1},
            {"10 motions 0.1 s apart", 10, 0.1, 40, 10, 1},
            {"125 motions a second for a second", 125, 1.0 / 125, 2, 60, 6},
        };
        playground g;
        ASSERT_NE(g.windows->window, nullptr);
        pointer_mover mouse;
        ASSERT_TRUE(mouse.Open());
        // Played with the X focus on the pointer's root, as a display without a window manager leaves it.
        PlayWithTheFocusOnThePointersRoot(g);
        // A first motion: the slot the camera turns by is held from then on, as in the game.
        mouse.Move(1, 0);
        g.Frames(5);
        for (const f64 rate : {0.6, 2.0})
        {
            const auto frame_time = std::chrono::duration<double>(1.0 / rate);
            const auto slow_frame = [&] {
                const auto start = std::chrono::steady_clock::now();
                g.world->system_manager.Run();
                std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame_time));
            };
            for (const pointer_motion& m : motions)
            {
                const std::string label = std::string(m.name) + " at " + std::to_string(rate) + " frames a second";
                const f32 before = g.Get<camera>(g.blue).Azimuth;
                // The motion starts a little into a frame, and the frames go on until it has
                // been seen.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                mouse.Start(m.count, std::chrono::duration<double>(m.apart), m.dx);
                while (!mouse.Done()) slow_frame();
                mouse.Join();
                for (int i = 0; i < 2; ++i) slow_frame();
                EXPECT_NEAR(StepsRightSince(g, before), m.steps, m.tolerance) << label;
                ASSERT_FALSE(g.world->paused) << label;
            }
        }
    }
}
