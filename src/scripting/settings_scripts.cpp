/*
 * Runs the buttons of the settings window by turning numbered layers on and off and by writing the
 * chosen values straight into the coordinator and the sound, render and window systems. Opening
 * builds the window from the current values: the two bars, then the matching layer of the
 * full-screen and gamma pairs. Closing turns all of these layers off, and opening relies on that
 * because it clears no leftover segments itself. A change made in between writes the value first
 * and then redraws only its own layers.
 */
#include "scripting/settings_scripts.h"

#include "ecs/coordinator.h"
#include "platform/window_system.h"
#include "renderer/render_system.h"
#include "scripting/script_steps.h"
#include "systems/sound_system.h"

#include <algorithm>
#include <cmath>

namespace corvane::script
{
    using namespace steps;

    namespace
    {
        constexpr i32 main_menu_layer = 1;
        constexpr i32 settings_layer = 15;
        // Gamma and full screen each have a pair of layers, of which one is shown while the window
        // is open: 16 while gamma is on, 17 while it is off.
        constexpr i32 gamma_on_layer = 16;
        constexpr i32 gamma_off_layer = 17;
        constexpr i32 fullscreen_layer = 18;
        constexpr i32 windowed_layer = 19;
        constexpr i32 volume_first_layer = 20;
        constexpr i32 sensitivity_first_layer = 25;
        // Volume takes layers 20 to 24 and sensitivity 25 to 29, so a sixth segment would make the
        // volume bar reach into the sensitivity bar.
        constexpr i32 bar_segments = 5;
        // Each bar segment stands for a fifth of the range.
        constexpr f32 segment_share = 0.2f;
        // The mouse sensitivity moves in fifths from one fifth to 1.
        constexpr f32 sensitivity_step = 0.2f;

        // Turns off all segments without asking which are on. The code that draws a bar only turns
        // segments on, so a bar that may shrink has to be hidden first.
        void HideBar(coordinator::instance& world, i32 first_layer)
        {
            for (i32 k = 0; k < bar_segments; ++k) SetLayer(world, first_layer + k, false);
        }

        // One segment per started fifth: a fraction just above 0 shows one.
        void ShowBar(coordinator::instance& world, i32 first_layer, f32 fraction)
        {
            // A fraction of 0.5 passes the thresholds 0, 0.2 and 0.4 and stops at 0.6, so three
            // segments show.
            f32 threshold = 0.0f;
            for (i32 k = 0; k < bar_segments && fraction > threshold; ++k, threshold += segment_share)
                SetLayer(world, first_layer + k, true);
        }

        // Draws nothing without a sound system or when the maximum is not above 0, which also
        // keeps the division away from zero.
        void ShowVolumeBar(coordinator::instance& world)
        {
            const sound_system* sounds = world.GetSystem<sound_system>();
            if (sounds && sounds->maximum_volume > 0.0f) ShowBar(world, volume_first_layer, sounds->master_volume / sounds->maximum_volume);
        }

        // The sensitivity is kept as a whole number of steps: repeated float additions of 0.2
        // drift, and a value a hair above 0.2 would allow one more step down, to nearly 0,
        // where the camera no longer turns.
        i32 SensitivitySteps(const coordinator::instance& world)
        {
            // 0.6 / 0.2 can land a hair beside 3. Rounding to the nearest number gives 3 either
            // way, where a plain cast could drop to 2.
            const auto steps = static_cast<i32>(std::lround(world.mouse_sensitivity / sensitivity_step));
            return std::clamp(steps, 1, bar_segments);
        }

        // Expects 1 to 5 steps, which both callers ensure; the loop below has no bound of its own.
        // Three steps store 0.6 and show layers 25 to 27.
        void SetSensitivitySteps(coordinator::instance& world, i32 steps)
        {
            world.mouse_sensitivity = static_cast<f32>(steps) * sensitivity_step;
            HideBar(world, sensitivity_first_layer);
            for (i32 k = 0; k < steps; ++k) SetLayer(world, sensitivity_first_layer + k, true);
        }

        // Without a window system the window counts as windowed.
        bool IsFullscreen(coordinator::instance& world)
        {
            const window_system* windows = world.GetSystem<window_system>();
            return windows && windows->fullscreen;
        }

        // Without a render system gamma counts as on.
        bool IsGammaOn(coordinator::instance& world)
        {
            const render_system* render = world.GetSystem<render_system>();
            return !render || render->gamma;
        }

        // Asks for a mode rather than flipping it, so the buttons shown always name the mode
        // the window is in.
        void SetFullscreen(coordinator::instance& world, bool fullscreen)
        {
            window_system* windows = world.GetSystem<window_system>();
            // The call flips the mode, so it is made only when the current mode differs from the
            // one asked for.
            if (windows && windows->window && windows->fullscreen != fullscreen) windows->ToggleFullscreen();
            SwitchLayers(world, {fullscreen ? windowed_layer : fullscreen_layer}, {fullscreen ? fullscreen_layer : windowed_layer});
        }

        void SetGamma(coordinator::instance& world, bool on)
        {
            if (render_system* render = world.GetSystem<render_system>()) render->gamma = on;
            SwitchLayers(world, {on ? gamma_off_layer : gamma_on_layer}, {on ? gamma_on_layer : gamma_off_layer});
        }
    }

    void settings_button_mainmenu_script::OnClick()
    {
        PlayClickSound(*coordinator);
        SwitchLayers(*coordinator, {main_menu_layer}, {settings_layer});
        ShowVolumeBar(*coordinator);
        for (i32 k = 0; k < SensitivitySteps(*coordinator); ++k) SetLayer(*coordinator, sensitivity_first_layer + k, true);
        // The state is read from the systems at each opening, so a mode changed elsewhere still
        // brings up the right layer.
        SetLayer(*coordinator, IsFullscreen(*coordinator) ? fullscreen_layer : windowed_layer, true);
        SetLayer(*coordinator, IsGammaOn(*coordinator) ? gamma_on_layer : gamma_off_layer, true);
        RefreshNavigation(*coordinator);
    }

    void settings_close_button_mainmenu_script::OnClick()
    {
        PlayClickSound(*coordinator);
        SetLayer(*coordinator, settings_layer, false);
        HideBar(*coordinator, volume_first_layer);
        HideBar(*coordinator, sensitivity_first_layer);
        // Either layer of a pair may be on; turning off both saves asking the systems which one it
        // is.
        for (const i32 layer : {fullscreen_layer, windowed_layer, gamma_on_layer, gamma_off_layer}) SetLayer(*coordinator, layer, false);
        SetLayer(*coordinator, main_menu_layer, true);
        RefreshNavigation(*coordinator);
    }

    void volume_decrease_button_mainmenu_script::OnClick()
    {
        PlayClickSound(*coordinator);
        if (sound_system* sounds = coordinator->GetSystem<sound_system>())
        {
            sounds->master_volume = sounds->master_volume - sounds->volume_step;
            // A step larger than what is left, such as 0.05 minus 0.1, would go negative. At 0 no
            // segment shows.
            if (0.0f > sounds->master_volume) sounds->master_volume = 0.0f;
        }
        // Going from 0.5 to 0.3 of the maximum has to cut three segments to two, and ShowVolumeBar
        // alone would leave the third one on.
        HideBar(*coordinator, volume_first_layer);
        ShowVolumeBar(*coordinator);
    }

    void volume_increase_button_mainmenu_script::OnClick()
    {
        PlayClickSound(*coordinator);
        if (sound_system* sounds = coordinator->GetSystem<sound_system>())
        {
            sounds->master_volume = sounds->master_volume + sounds->volume_step;
            if (sounds->master_volume > sounds->maximum_volume) sounds->master_volume = sounds->maximum_volume;
        }
        HideBar(*coordinator, volume_first_layer);
        ShowVolumeBar(*coordinator);
    }

    void mousesens_decrease_button_mainmenu_script::OnClick()
    {
        PlayClickSound(*coordinator);
        // From 0.6 this goes from three steps to two and stores 0.4. At one step it stays there,
        // so 0.2 is the lowest value the button reaches.
        SetSensitivitySteps(*coordinator, std::max(SensitivitySteps(*coordinator) - 1, 1));
    }

    void mousesens_increase_button_mainmenu_script::OnClick()
    {
        PlayClickSound(*coordinator);
        // Stops at five steps, which is 1. A value between steps is snapped on the way: 0.55
        // counts as three steps and becomes 0.8.
        SetSensitivitySteps(*coordinator, std::min(SensitivitySteps(*coordinator) + 1, bar_segments));
    }

    void gamma_enable_button_mainmenu_script::OnClick()
    {
        // When the latch is not granted the click ends here, before the sound and before any
        // change.
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetGamma(*coordinator, true);
    }

    void gamma_disable_button_mainmenu_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetGamma(*coordinator, false);
    }

    void fullscreen_enable_button_mainmenu_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetFullscreen(*coordinator, true);
    }

    void fullscreen_disable_button_mainmenu_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetFullscreen(*coordinator, false);
    }
}
