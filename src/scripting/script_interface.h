#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

namespace corvane::script
{
    namespace type
    {
        // What a native script class declares about itself, as `static constexpr typedef_v`:
        // buttons and cards store the guid in "Script Guid", so it is part of the scene format.
        struct info
        {
            u64 guid;
            const char* name;
        };
    }

    // Base of every native script. Scripts keep no state of their own: everything they change
    // lives in components, the world's run state or the systems, so one shared object per
    // class serves every button and every scene.
    class script_interface
    {
    public:
        explicit script_interface(coordinator::instance& world) noexcept : coordinator(&world) {}
        script_interface(const script_interface&) = delete;
        script_interface& operator=(const script_interface&) = delete;

        // Every frame, for a visible button that is neither under the cursor nor selected.
        virtual void Run() {}
        virtual ~script_interface() = default;

    protected:
        coordinator::instance* coordinator;
    };

    // The script of a `button`.
    class button_interface : public script_interface
    {
    public:
        using script_interface::script_interface;

        // Clicked with the left mouse button or selected with the gamepad.
        virtual void OnClick() {}
        // Every frame while under the cursor or selected with the gamepad.
        virtual void OnHover() {}
        // Hooks for buttons that want more; the UI system does not call them.
        virtual void OnPress() {}
        virtual void OnRelease() {}
        virtual void OnFocusLost() {}
    };

    // The script of a `card`: told which card was dropped, and where it came from.
    class card_interface : public script_interface
    {
    public:
        using script_interface::script_interface;

        virtual void OnClick(component::entity& card_entity, u32 unit_gid, i32 position_index)
        {
            (void)card_entity, (void)unit_gid, (void)position_index;
        }
        virtual void OnHover() {}
        virtual void OnPress() {}
        virtual void OnRelease() {}
        virtual void OnFocusLost() {}
    };
}
