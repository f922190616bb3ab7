#pragma once
#include "ecs/system.h"
#include "systems/dialogue_manager.h"

#include <optional>
#include <string>

struct dialogue_text;
struct mesh;
struct scale;
struct sound_system;
struct text;

// Runs the dialogue boxes, the dialogue cameras and the screen wipes.
//
// A box (an entity with `dialogue_text`, `text` and a `child` naming the box picture) grows,
// types the lines of its dialogue one after another with their voices, and shrinks away after
// the last. A line may name a dialogue camera: it rides its path while the players' cameras
// are off and the players may not switch, and the view goes back to the unit that had it when
// the camera arrives. The wipes slide over the view when a scene change is asked for and off it
// again once the next scene has loaded.
struct dialogue_system : corvane::system::instance
{
    // Its record shares the path system's name; only the guid tells them apart.
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xfc24bbf189aac7f0, .name = "path_system"};

    enum box_state : i32 { hidden = 0, growing = 1, showing = 2, shrinking = 3 };

    static constexpr const char* jump_box_texture = "JumpToy_DialogueBox";
    static constexpr const char* push_box_texture = "StrongToy_DialogueBox";
    static constexpr const char* jump_unit_name = "Jump Unit";
    static constexpr const char* push_unit_name = "Push Unit";

    using corvane::system::instance::instance;

    // Loads every dialogue file into the program's dialogue manager.
    void OnSystemCreated();
    void OnUpdate();
    void OnSceneLoadEnd();
    void OnSceneChangeRequest();
    void OnPause(const bool& pause);

    // One frame of one box showing `lines`; `box_size` and `box_look` are the box picture's,
    // null when the box entity is missing (the text then runs without it).
    void UpdateBox(const std::vector<corvane::dialogue::line>& lines, dialogue_text& dialogue, text& words, scale* box_size, mesh* box_look, f32 dt);
    // One frame of the wipes.
    void UpdateWipes(f32 dt);

    // Hands the view to the dialogue camera of that name; nothing for an empty name or a name
    // no dialogue camera has (the line then goes on without one).
    void StartCamera(const std::string& camera_name);
    // Whether the line's camera is done: hands the view back once the camera has arrived.
    void CheckCamera(const std::string& camera_name);

    corvane::dialogue::manager* dialogues = nullptr;
    sound_system* sounds = nullptr;
    bool camera_done = false;
    bool push_unit_was_active = false;

private:
    // One frame of a growing box; it opens once it has grown past its full size.
    void GrowBox(const std::vector<corvane::dialogue::line>& lines, dialogue_text& dialogue, scale* box_size, mesh* box_look, f32 dt);
    // Types the current line, holds it, and moves on to the next or closes the box.
    void ShowLines(const std::vector<corvane::dialogue::line>& lines, dialogue_text& dialogue, text& words, mesh* box_look, f32 dt);
    void ShrinkBox(dialogue_text& dialogue, text& words, scale* box_size, f32 dt);
    static void ShowSpeaker(mesh* box_look, const corvane::dialogue::line& line);
    void BeginLine(const corvane::dialogue::line& line);
    // A dialogue camera stopped before arriving (the dialogue ran out under it): the view goes
    // back to the players.
    void HandBackView();
    void ActivatePlayerCamera();

    std::optional<corvane::query::instance> m_boxes;
    std::optional<corvane::query::instance> m_player_cameras;
    std::optional<corvane::query::instance> m_dialogue_cameras;
    std::optional<corvane::query::instance> m_wipes;
};
