#include "player_setup.h"

#include "level_parts.h"

#include "components/core.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"

namespace corvane::authoring
{
    namespace
    {
        const auto aim_mark = Kind<transform, rotation, scale, mesh, name, crosshair, entityscript>("Crosshair");

        // A move adds "Movement Force" x the frame time to the momentum, and the physics step
        // drops momentum below 0.5: the force must beat that in one frame, up to about 200
        // frames a second. Friction brings a unit at full speed to rest within a second of
        // letting go (a crate it grabs gets the same); it also slows every fall, so more
        // would leave the units hanging in the air over an edge.
        constexpr f32 movement_force = 100.0f;
        constexpr f32 walking_friction = 10.0f;
        // Degrees a frame of mouse movement turns the camera, times 100.
        constexpr f32 camera_rotation_speed = 150.0f;
    }

    void AddPlayerSetup(world_builder& build)
    {
        for (const char* label : {"Jump Unit", "Push Unit"})
        {
            const u32 unit = build.Named(label);
            auto& control = build.Get<player_controller>(unit);
            control.MovementForce = movement_force;
            control.CameraRotationSpeed = camera_rotation_speed;
            build.Get<rigidforce>(unit).DynamicFriction = walking_friction;
        }

        // Hidden until a unit aims; an interface quad in the middle of the 1920 x 1080 frame.
        const u32 mark = build.Spawn(aim_mark);
        build.Get<name>(mark).Name = "Crosshair";
        build.Get<transform>(mark).Position = {0, 0, 2};
        build.Get<scale>(mark).Scale = {64, 64, 1};
        auto& look = build.Get<mesh>(mark);
        look.Model = "Quad";
        look.Texture = "Crosshair";
        look.CastShadow = false;
        look.Active = false;
        AttachScript(build, mark, "FirstPersonView");
    }
}
