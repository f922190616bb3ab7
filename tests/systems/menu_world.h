#pragma once
#include "components/audio.h"
#include "components/core.h"
#include "components/interface.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/audio/silent_backend.h"
#include "platform/audio_test_bank.h"
#include "systems/sound_system.h"
#include "systems/ui_system.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace menu_test
{
    using namespace corvane;
    using component::info_v;

    // Every scene a native script may ask for; the files are never read.
    inline const std::vector<std::string> scene_names = {"Splash", "MainMenu", "LevelSelect", "Credits", "Cutscene_First",
                                                         "LoadingOne", "LevelOne", "LoadingTwo", "Cutscene_Second",
                                                         "LoadingThree", "Cutscene_Third", "Cutscene_Last", "Editor"};

    constexpr f32 frame_time = 1.0f / 60.0f;

    // A world with the UI and sound systems and the game's native scripts, a click sound and a
    // hover sound, and a cursor the test moves. Nothing else is registered: the scripts find
    // no window and no renderer.
    struct menu_world
    {
        audio_test::tone_bank bank{{{.name = "Click", .seconds = 0.2}, {.name = "Hover", .seconds = 0.2}}};
        std::unique_ptr<coordinator::instance> world;
        sound_system* sounds = nullptr;
        ui_system* ui = nullptr;
        // Far outside the screen until a test moves it.
        glm::vec2 cursor{50.0f, 50.0f};
        u32 hover_sound = 0;

        menu_world()
        {
            world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world->scene_manager.scenes.clear();
            for (const std::string& scene : scene_names) world->scene_manager.scenes.push_back({.name = scene});
            sounds = world->system_manager.RegisterSystem<sound_system>(*world, world->component_manager);
            sounds->StartAudio(std::make_unique<audio::silent_backend>(audio::silent_backend::clock_kind::manual), {bank.path});
            ui = world->system_manager.RegisterSystem<ui_system>(*world, world->component_manager);
            ui->cursor_source = [this] { return cursor; };
            world->script_manager.RegisterScripts();
            world->frame_clock.dt = frame_time;

            const u32 click = Create({&info_v<transform>, &info_v<name>, &info_v<sound>, &info_v<bulksound>});
            Get<name>(click).Name = "ButtonClickSFX";
            Get<sound>(click).Path = audio_test::EventPath("Click");
            Get<sound>(click).Triggerable = true;
            Get<bulksound>(click).Path = audio_test::EventPath("Click");
            Get<bulksound>(click).Tags = "ButtonClickSFX";
            hover_sound = Create({&info_v<transform>, &info_v<name>, &info_v<sound>});
            Get<name>(hover_sound).Name = "ButtonHoverSFX";
            Get<sound>(hover_sound).Path = audio_test::EventPath("Hover");
            Get<sound>(hover_sound).Triggerable = true;
            // The sound system makes the tagged click record and the hover instance.
            sounds->OnUpdate();
            sounds->OnFrameEnd();
        }

        ~menu_world() { sounds->OnTerminate(); }

        u32 Create(std::vector<const component::info*> infos)
        {
            infos.push_back(&info_v<component::entity>);
            auto* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            return archetype->CreateEntity()->GlobalIndex;
        }

        template <typename T>
        T& Get(u32 global_index)
        {
            const auto& record = world->archetype_manager.Entities()[global_index];
            return *record.archetype->FindComponent<T>(record.PoolDetails);
        }

        struct button_setup
        {
            i32 layer = 1;
            u64 script = 0;
            i32 index = 0;
            // Pixels from the screen centre; far off-screen unless given.
            f32 x = 5000.0f;
            f32 y = 5000.0f;
            bool active = true;
        };

        // A 200 x 100 quad: the cursor test covers 70 x 35 pixels either side of its centre.
        u32 Button(const button_setup& setup)
        {
            const u32 entity = Create({&info_v<transform>, &info_v<rotation>, &info_v<scale>, &info_v<mesh>, &info_v<name>, &info_v<button>});
            Get<transform>(entity).Position = {setup.x, setup.y, 0.0f};
            Get<scale>(entity).Scale = {200.0f, 100.0f, 1.0f};
            auto& b = Get<button>(entity);
            b.LayerGrouping = setup.layer;
            b.ScriptGuid = setup.script;
            b.ButtonIndex = setup.index;
            b.ActiveStatus = setup.active;
            b.ButtonTextures = {{"Rest"}, {"Hovered"}};
            Get<mesh>(entity).Active = setup.active;
            Get<mesh>(entity).Texture = "Rest";
            return entity;
        }

        // One marker button per layer, off-screen, shown for the layers given.
        void LayerMarkers(i32 first, i32 last, const std::set<i32>& shown)
        {
            for (i32 layer = first; layer <= last; ++layer) Button({.layer = layer, .active = shown.contains(layer)});
        }

        // The layers of the buttons that are shown, checked against their meshes.
        std::set<i32> ShownLayers()
        {
            std::set<i32> shown;
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                auto& pool = archetype->Pool(0);
                if (pool.FindColumn(button::typedef_v.guid) < 0) continue;
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const auto& b = pool.GetComponent<button>(row);
                    // Layer 0 holds the mode button, active but never drawn.
                    if (b.LayerGrouping == 0) continue;
                    EXPECT_EQ(b.ActiveStatus, pool.GetComponent<mesh>(row).Active) << "layer " << b.LayerGrouping;
                    if (b.ActiveStatus) shown.insert(b.LayerGrouping);
                }
            }
            return shown;
        }

        void PointAt(f32 x, f32 y) { cursor = {x / ui_system::reference_half_width, y / ui_system::reference_half_height}; }
        void PointAt(u32 entity) { PointAt(Get<transform>(entity).Position.x, Get<transform>(entity).Position.y); }

        // The left mouse button as the input manager reports it.
        void Release() { world->event_manager.BroadcastEvent<input::manager::MouseClicked>(u64{0}, true); }
        void Hold() { world->event_manager.BroadcastEvent<input::manager::MousePressed>(u64{0}, false); }

        void Click(u32 entity)
        {
            PointAt(entity);
            Release();
        }

        // The UI part of a frame: update, then the frame end (countdown lowered after it).
        void Frame(int count = 1)
        {
            for (int i = 0; i < count; ++i)
            {
                ui->OnUpdate();
                ui->OnFrameEnd();
                world->scene_change_countdown -= frame_time;
            }
        }

        sound_system::playing_event* ClickRecord()
        {
            for (auto& record : sounds->records)
                if (record.tag == "ButtonClickSFX") return &record;
            return nullptr;
        }

        // Whether the click sound was asked for since the last call.
        bool TakeClickSound()
        {
            auto* record = ClickRecord();
            if (!record) return false;
            const bool requested = record->start_requested;
            record->start_requested = false;
            return requested;
        }

        bool TakeHoverSound()
        {
            auto& s = Get<sound>(hover_sound);
            const bool requested = s.Trigger;
            s.Trigger = false;
            return requested;
        }

        // The click sound found by entity name rather than by tag.
        bool TakeClickSoundByName()
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                auto& pool = archetype->Pool(0);
                if (pool.FindColumn(name::typedef_v.guid) < 0 || pool.FindColumn(sound::typedef_v.guid) < 0) continue;
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    if (pool.GetComponent<name>(row).Name != "ButtonClickSFX") continue;
                    auto& s = pool.GetComponent<sound>(row);
                    const bool requested = s.Trigger;
                    s.Trigger = false;
                    return requested;
                }
            }
            return false;
        }
    };
}
