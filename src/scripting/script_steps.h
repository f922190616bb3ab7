#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <initializer_list>

// The steps the native button and mode scripts are made of. Each finds the system it needs
// by guid every time and does nothing when that system is not registered (tests run the
// scripts against partial worlds).
namespace corvane::script::steps
{
    // The tag and entity name of the button click sound.
    constexpr const char* click_sound = "ButtonClickSFX";

    // Scripts that must act at most once per frame share one latch in the UI system: true
    // when this call took it, false when an earlier script of the frame already had.
    bool TakeClickLatch(coordinator::instance& world);

    // The click sound through its tag, or through the sound entity of that name.
    void PlayClickSound(coordinator::instance& world);
    void PlayClickSoundByName(coordinator::instance& world);

    // Hides, then shows, whole button layers, one layer at a time in the order given.
    void SwitchLayers(coordinator::instance& world, std::initializer_list<i32> hide, std::initializer_list<i32> show);
    void SetLayer(coordinator::instance& world, i32 layer, bool shown);

    // Clears the gamepad selection and recounts the visible navigable buttons.
    void RefreshNavigation(coordinator::instance& world);

    // Ignored while another request is pending.
    void RequestScene(coordinator::instance& world, const char* scene);

    void SetPaused(coordinator::instance& world, bool paused);
}
