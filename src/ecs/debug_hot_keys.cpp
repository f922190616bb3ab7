/*
 * Polls the keyboard state and turns Shift plus a listed letter into an ordinary scene request, so
 * the countdown and the scene-list check apply here too.
 */
#include "ecs/debug_hot_keys.h"

#include "ecs/coordinator.h"

#include <array>

namespace corvane::scene
{
    namespace
    {
        struct hot_key
        {
            i32 key;
            const char* scene;
        };

        // The first held key of this list wins.
        constexpr std::array<hot_key, 7> hot_keys{{
            {'R', "MainMenu"},
            {'T', "Cutscene_First"},
            {'Y', "LoadingOne"},
            {'U', "LoadingTwo"},
            {'I', "Cutscene_Second"},
            {'O', "LoadingThree"},
            {'P', "Cutscene_Third"},
        }};
    }

    void DebugHotKeys(coordinator::instance& world)
    {
        if (world.scene_manager.CurrentName() == editor_scene) return;
        const input::manager& input = world.input_manager;
        if (!input.IsKeyPressDown(input::device::key_left_shift) && !input.IsKeyPressDown(input::device::key_right_shift)) return;
        for (const hot_key& entry : hot_keys)
        {
            if (input.IsKeyPressDown(entry.key))
            {
                // If the key still reads as down on the next frame, the repeat is ignored while
                // this request is pending. A name the scene list lacks is refused with a warning.
                world.RequestSceneChange(entry.scene);
                return;
            }
        }
    }
}
