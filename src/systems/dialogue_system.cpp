#include "systems/dialogue_system.h"

#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/path.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/printable.h"
#include "systems/component_query.h"
#include "systems/entity_lookup.h"
#include "systems/row_walk.h"
#include "systems/sound_system.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr f32 pi = 3.14159265f;
    // The box grows and shrinks by an eased step each frame, in interface pixels of width.
    constexpr f32 growth_step = 90.0f;
    constexpr f32 shrink_step = 70.0f;
    // The steps follow the curve by the elapsed time, which a slow frame advances by at most
    // a second: a frame of exactly 2 s would land every step of the growth on a zero of its
    // curve and the box would never open (at 1.9 s it took 21 s). No longer than a second,
    // the steps cannot all miss the curve's top half.
    constexpr f32 longest_curve_step = 1.0f;

    // Where the wipes head: past the view's left edge when opening, half over it when closing.
    constexpr f32 opening_goal = -1.3f;
    constexpr f32 closing_goal = -0.8f;
    constexpr f32 wipe_speed = 2.2f;
    constexpr corvane::Vector3f wipe_start{0.0f, 0.0f, 3.0f};

    // The box's other sides keep its proportions; a box of no width has none to keep.
    corvane::Vector3f Proportions(const corvane::Vector3f& size) noexcept
    {
        if (size.x == 0.0f) return {1.0f, 0.0f, 0.0f};
        return {1.0f, size.y / size.x, size.z / size.x};
    }
}

void dialogue_system::OnSystemCreated()
{
    using corvane::type_list;
    const auto& components = coordinator.component_manager;
    m_boxes = corvane::systems::BuildQuery<type_list<dialogue_text, text, child>, type_list<>, type_list<prefab>>(components);
    m_player_cameras = corvane::systems::BuildQuery<type_list<player_controller, camera, name>, type_list<>, type_list<prefab>>(components);
    m_dialogue_cameras = corvane::systems::BuildQuery<type_list<camera, name, path_follower>, type_list<>, type_list<prefab, cinematic>>(components);
    m_wipes = corvane::systems::BuildQuery<type_list<transition, transform, scale, mesh>, type_list<>, type_list<prefab>>(components);
    sounds = coordinator.GetSystem<sound_system>();
    dialogues = &corvane::dialogue::manager::GetInstance();
    dialogues->LoadAll();
}

void dialogue_system::OnPause(const bool& pause)
{
    paused = pause;
    if (!pause || !m_wipes || coordinator.editing) return;
    corvane::systems::ForEachRow(coordinator, *m_wipes, [](corvane::vm::instance& pool, u32 row) { pool.GetComponent<mesh>(row).Active = false; });
}

void dialogue_system::OnSceneChangeRequest()
{
    if (!m_wipes) return;
    corvane::systems::ForEachRow(coordinator, *m_wipes, [](corvane::vm::instance& pool, u32 row) {
        pool.GetComponent<mesh>(row).Active = true;
        pool.GetComponent<transform>(row).Position.x = pool.GetComponent<scale>(row).Scale.x;
        pool.GetComponent<transition>(row).State = transition::TransitionState::Closing;
    });
}

void dialogue_system::OnSceneLoadEnd()
{
    if (coordinator.editing) return;
    if (m_wipes)
    {
        corvane::systems::ForEachRow(coordinator, *m_wipes, [](corvane::vm::instance& pool, u32 row) {
            pool.GetComponent<mesh>(row).Active = true;
            pool.GetComponent<transform>(row).Position = wipe_start;
            pool.GetComponent<transition>(row).State = transition::TransitionState::Opening;
        });
    }
    if (m_dialogue_cameras)
        corvane::systems::ForEachRow(coordinator, *m_dialogue_cameras, [](corvane::vm::instance& pool, u32 row) { pool.GetComponent<camera>(row).Active = false; });
    // A scene left during a camera ride must not keep the next one from switching units.
    coordinator.players_may_toggle = true;
    camera_done = false;
}

void dialogue_system::OnUpdate()
{
    if (paused) return;
    const f32 dt = coordinator.frame_clock.dt;
    UpdateWipes(dt);
    if (!m_boxes || !dialogues) return;
    corvane::systems::ForEachRow(coordinator, *m_boxes, [&](corvane::vm::instance& pool, u32 row) {
        dialogue_text& dialogue = pool.GetComponent<dialogue_text>(row);
        const std::vector<corvane::dialogue::line>* lines = dialogues->Find(dialogue.DialogueName);
        if (!lines) return;
        scale* box_size = nullptr;
        mesh* box_look = nullptr;
        if (const auto box = corvane::systems::FindEntity(coordinator.archetype_manager, pool.GetComponent<child>(row).ParentGID))
        {
            box_size = box->Find<scale>();
            box_look = box->Find<mesh>();
        }
        UpdateBox(*lines, dialogue, pool.GetComponent<text>(row), box_size, box_look, dt);
    });
}

void dialogue_system::UpdateWipes(f32 dt)
{
    if (!m_wipes) return;
    using state = transition::TransitionState;
    corvane::systems::ForEachRow(coordinator, *m_wipes, [dt](corvane::vm::instance& pool, u32 row) {
        transition& wipe = pool.GetComponent<transition>(row);
        f32& x = pool.GetComponent<transform>(row).Position.x;
        const f32 s = pool.GetComponent<scale>(row).Scale.x;
        f32 goal = 0.0f;
        if (wipe.State == state::Opening)
        {
            if (x < -s) wipe.State = state::Idle;
            goal = opening_goal * s;
        }
        else if (wipe.State == state::Closing)
        {
            if (x < 0.0f)
            {
                x = 0.0f;
                wipe.State = state::Idle;
            }
            goal = closing_goal * s;
        }
        else
            return;
        // The step of the frame in which the wipe comes to rest still applies.
        if (goal - x < 0.0f) x += (goal - x) * wipe_speed * dt;
    });
}

void dialogue_system::UpdateBox(const std::vector<corvane::dialogue::line>& lines, dialogue_text& dialogue, text& words, scale* box_size,
                                mesh* box_look, f32 dt)
{
    switch (dialogue.State)
    {
    case hidden:
        if (box_size) box_size->Scale = {};
        break;
    case growing:
        GrowBox(lines, dialogue, box_size, box_look, dt);
        break;
    case showing:
        ShowLines(lines, dialogue, words, box_look, dt);
        break;
    case shrinking:
        ShrinkBox(dialogue, words, box_size, dt);
        break;
    default:
        break;
    }
}

void dialogue_system::GrowBox(const std::vector<corvane::dialogue::line>& lines, dialogue_text& dialogue, scale* box_size, mesh* box_look, f32 dt)
{
    const corvane::Vector3f& full = dialogue.InitialScale;
    // Without its picture the box has nothing to grow: the lines run at once.
    if (!box_size || box_size->Scale.x > full.x)
    {
        if (box_size) box_size->Scale = full;
        dialogue.State = showing;
        dialogue.ElapsedTime = 0.0f;
        if (!lines.empty() && !lines.front().sound_tag.empty()) BeginLine(lines.front());
        return;
    }
    if (!lines.empty()) ShowSpeaker(box_look, lines.front());
    dialogue.ElapsedTime += std::min(dt, longest_curve_step);
    const f32 v = growth_step * (std::cos(pi * dialogue.ElapsedTime + pi) + 1.0f);
    const corvane::Vector3f shape = Proportions(full);
    corvane::Vector3f& size = box_size->Scale;
    size = {size.x + v, size.y + v * shape.y, size.z + v * shape.z};
}

void dialogue_system::ShowLines(const std::vector<corvane::dialogue::line>& lines, dialogue_text& dialogue, text& words, mesh* box_look,
                                f32 dt)
{
    dialogue.ElapsedTime += dt;
    // A script may point past the last line, and a dialogue may have none: the box closes
    // rather than wait for a line that never comes.
    if (dialogue.CurrentIndex >= lines.size())
    {
        dialogue.State = shrinking;
        dialogue.ElapsedTime = 0.0f;
        dialogue.OnHold = false;
        HandBackView();
        return;
    }
    const corvane::dialogue::line& line = lines[dialogue.CurrentIndex];
    if (!camera_done) CheckCamera(line.camera_name);
    ShowSpeaker(box_look, line);
    if (!dialogue.OnHold)
    {
        const std::size_t n = line.text.size();
        const f32 shown = dialogue.ElapsedTime * dialogue.TextSpeed;
        if (shown < static_cast<f32>(n) - 1.0f)
        {
            const std::size_t typed = shown > 0.0f ? std::min(n, static_cast<std::size_t>(std::floor(shown))) : 0;
            words.Text = line.text.substr(0, typed);
        }
        else
        {
            words.Text = line.text;
            dialogue.OnHold = true;
            dialogue.ElapsedTime = 0.0f;
        }
    }
    else if (dialogue.ElapsedTime >= dialogue.HoldTime && camera_done)
    {
        ++dialogue.CurrentIndex;
        if (dialogue.CurrentIndex == lines.size())
        {
            dialogue.State = shrinking;
            camera_done = false;
        }
        else if (!lines[dialogue.CurrentIndex].sound_tag.empty())
            BeginLine(lines[dialogue.CurrentIndex]);
        dialogue.OnHold = false;
        dialogue.ElapsedTime = 0.0f;
    }
}

void dialogue_system::ShrinkBox(dialogue_text& dialogue, text& words, scale* box_size, f32 dt)
{
    // The words follow the box's size but keep their place at its left, so a shrinking box
    // would leave them drawn outside it: they go as it starts to shrink.
    words.Text.clear();
    dialogue.ElapsedTime += std::min(dt, longest_curve_step);
    if (box_size)
    {
        const corvane::Vector3f shape = Proportions(dialogue.InitialScale);
        const f32 v = shrink_step * (std::sin(pi * dialogue.ElapsedTime + pi) + 1.0f);
        corvane::Vector3f& size = box_size->Scale;
        size = {size.x - v, size.y - v * shape.y, size.z - v * shape.z};
    }
    if (!box_size || box_size->Scale.x < 0.0f)
    {
        if (box_size) box_size->Scale = {};
        dialogue.State = hidden;
        dialogue.ElapsedTime = 0.0f;
    }
}

void dialogue_system::ShowSpeaker(mesh* box_look, const corvane::dialogue::line& line)
{
    if (box_look) box_look->Texture = line.speaker == 1 ? jump_box_texture : push_box_texture;
}

void dialogue_system::BeginLine(const corvane::dialogue::line& line)
{
    if (sounds) sounds->TriggerTaggedSound(line.sound_tag);
    camera_done = false;
    StartCamera(line.camera_name);
}

void dialogue_system::StartCamera(const std::string& camera_name)
{
    if (camera_name.empty() || !m_player_cameras || !m_dialogue_cameras) return;
    using corvane::vm::instance;
    bool exists = false;
    corvane::systems::ForEachRow(coordinator, *m_dialogue_cameras, [&](instance& pool, u32 row) {
        exists = exists || pool.GetComponent<name>(row).Name == camera_name;
    });
    if (!exists)
    {
        // Turning the players' cameras off for a camera that never comes would leave the
        // player without a view.
        spdlog::warn("Dialogue camera \"{}\" not found: the line plays without it", corvane::platform::Printable(camera_name));
        return;
    }

    corvane::systems::ForEachRow(coordinator, *m_player_cameras, [&](instance& pool, u32 row) {
        camera& view = pool.GetComponent<camera>(row);
        if (view.Active) push_unit_was_active = pool.GetComponent<name>(row).Name == push_unit_name;
        view.Active = false;
        coordinator.players_may_toggle = false;
    });
    corvane::systems::ForEachRow(coordinator, *m_dialogue_cameras, [&](instance& pool, u32 row) {
        if (pool.GetComponent<name>(row).Name != camera_name) return;
        pool.GetComponent<camera>(row).Active = true;
        pool.GetComponent<path_follower>(row).PauseTravel = false;
    });
}

void dialogue_system::CheckCamera(const std::string& camera_name)
{
    if (camera_name.empty() || !m_dialogue_cameras)
    {
        camera_done = true;
        return;
    }
    using corvane::vm::instance;
    bool riding = false;
    corvane::systems::ForEachRow(coordinator, *m_dialogue_cameras, [&](instance& pool, u32 row) {
        if (pool.GetComponent<name>(row).Name != camera_name) return;
        camera& view = pool.GetComponent<camera>(row);
        if (!view.Active) return;
        riding = true;
        if (!pool.GetComponent<path_follower>(row).Arrived) return;
        view.Active = false;
        ActivatePlayerCamera();
        camera_done = true;
        coordinator.players_may_toggle = true;
    });
    // No camera of that name rides (none exists, or the line did not start it): nothing to
    // wait for.
    if (!riding) camera_done = true;
}

void dialogue_system::HandBackView()
{
    if (!m_dialogue_cameras) return;
    bool riding = false;
    corvane::systems::ForEachRow(coordinator, *m_dialogue_cameras, [&](corvane::vm::instance& pool, u32 row) {
        camera& view = pool.GetComponent<camera>(row);
        riding = riding || view.Active;
        view.Active = false;
    });
    if (!riding) return;
    ActivatePlayerCamera();
    coordinator.players_may_toggle = true;
}

void dialogue_system::ActivatePlayerCamera()
{
    if (!m_player_cameras) return;
    const char* wanted = push_unit_was_active ? push_unit_name : jump_unit_name;
    corvane::systems::ForEachRow(coordinator, *m_player_cameras, [&](corvane::vm::instance& pool, u32 row) {
        if (pool.GetComponent<name>(row).Name == wanted) pool.GetComponent<camera>(row).Active = true;
    });
}
