/*
 * Carries out the single actions scripts are composed of, keeping no state here: the click latch
 * lives in the UI system, while scene requests and pausing go straight to the world.
 */
#include "scripting/script_steps.h"

#include "ecs/coordinator.h"
#include "systems/sound_system.h"
#include "systems/ui_system.h"

namespace corvane::script::steps
{
    bool TakeClickLatch(coordinator::instance& world)
    {
        ui_system* ui = world.GetSystem<ui_system>();
        // With no UI system there is no latch to share, so every caller goes ahead.
        if (!ui) return true;
        // Once one caller has set the latch, the others get false until it is cleared.
        if (ui->click_latch) return false;
        ui->click_latch = true;
        return true;
    }

    void PlayClickSound(coordinator::instance& world)
    {
        if (sound_system* sounds = world.GetSystem<sound_system>()) sounds->TriggerTaggedSound(click_sound);
    }

    void PlayClickSoundByName(coordinator::instance& world)
    {
        if (ui_system* ui = world.GetSystem<ui_system>()) ui->TriggerSoundByName(click_sound);
    }

    void SwitchLayers(coordinator::instance& world, std::initializer_list<i32> hide, std::initializer_list<i32> show)
    {
        // Hiding comes first, so a layer in both lists ends up shown: hide {1, 2} with show {2}
        // leaves 1 hidden and 2 shown.
        for (const i32 layer : hide) SetLayer(world, layer, false);
        for (const i32 layer : show) SetLayer(world, layer, true);
    }

    void SetLayer(coordinator::instance& world, i32 layer, bool shown)
    {
        if (ui_system* ui = world.GetSystem<ui_system>()) ui->SetLayerActive(layer, shown);
    }

    void RefreshNavigation(coordinator::instance& world)
    {
        if (ui_system* ui = world.GetSystem<ui_system>()) ui->RefreshTopLayer();
    }

    void RequestScene(coordinator::instance& world, const char* scene)
    {
        world.RequestSceneChange(scene);
    }

    void SetPaused(coordinator::instance& world, bool paused)
    {
        world.SetPaused(paused);
    }
}
