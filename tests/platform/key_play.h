#pragma once
#include "ecs/coordinator.h"

#include <cmath>

// One key held for a while, played through frames of a steady length as the game runs them:
// the frame's systems, then the input update, then the key events that happened during the
// frame, with their times, delivered by the poll that ends the keys' frame.
namespace corvane::test
{
    struct key_play
    {
        i32 key;
        f64 pressed; // seconds from the start of the play
        f64 released;
    };

    // Runs frames of `frame` seconds until `rest` seconds after the release has reached the
    // physics (two frames after the frame it happened in); `run_systems` runs one frame's systems.
    template <typename Systems>
    void PlayKey(coordinator::instance& world, const key_play& play, f64 frame, f64 rest, Systems&& run_systems)
    {
        auto& keys = *world.input_manager.keyboard;
        world.frame_clock.dt = static_cast<f32>(frame);
        const int frames = static_cast<int>(std::ceil((play.released + rest) / frame)) + 2;
        for (int k = 1; k <= frames; ++k)
        {
            run_systems();
            world.input_manager.Update(input::frame_poll{});
            const f64 begin = (k - 1) * frame, end = k * frame;
            if (play.pressed > begin && play.pressed <= end) keys.Report(play.key, true, play.pressed);
            if (play.released > begin && play.released <= end) keys.Report(play.key, false, play.released);
            keys.times.EndFrame(end);
        }
    }
}
