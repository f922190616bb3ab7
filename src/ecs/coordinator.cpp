#include "ecs/coordinator.h"

#include "ecs/entity.h"
#include "platform/window_system.h"

#include <GLFW/glfw3.h>

namespace corvane::coordinator
{
    instance::instance()
        : archetype_manager(*this)
        , system_manager(frame_clock)
        , script_manager(*this)
        , particle_manager(*this)
        , tree(*this)
        , input_manager(*this)
    {
        component_manager.RegisterComponent<component::entity>();
    }

    instance& instance::GetInstance()
    {
        static instance world;
        return world;
    }

    void instance::SetPaused(const bool& paused_flag)
    {
        paused = paused_flag;
        SetCursorVisible(paused_flag);
        system_manager.OnPause.Fire(paused_flag);
    }

    void instance::SetCursorVisible(const bool& visible)
    {
        if (cursor_visible == visible) return;
        window_system* window = GetSystem<window_system>();
        cursor_visible = visible;
        if (window && window->window)
            glfwSetInputMode(window->window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
    }
}
