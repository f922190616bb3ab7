#pragma once
#include "ecs/system.h"
#include "components/audio.h"
#include "components/core.h"
#include "components/interface.h"
#include "components/rendering.h"
#include "components/spatial.h"

#include <glm/vec2.hpp>

// Hover and click handling of buttons and cards; carries out scene changes.
struct ui_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6b209c726e5aaa03, .name = "UI System"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<transform, scale, rotation, mesh, name>;
    using any_of = corvane::type_list<button, card, sound>;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnFrameEnd();
    void OnSceneLoadBegin() {}

    // Gamepad menu navigation, run by the navigation actions.
    void ClickSelectedButton() {}
    void SelectPreviousButton() {}
    void SelectNextButton() {}
    void StepSelectionByStick(f32 /*x*/, f32 /*y*/) {}

    // The cursor in normalised device coordinates of the configured window size.
    glm::vec2 GetMousePositionNDC() const;
};
