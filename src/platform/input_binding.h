#pragma once
#include "ecs/types.h"

#include <array>
#include <vector>

namespace corvane::input
{
    class manager;

    // Device numbers, binding kinds and modifier slots as bindings name them. Press, held and
    // release actions run on the update that sees that transition, with the frame's time; `down`
    // actions run on every update whose frame the key spent any time down in, with that time and
    // where in the frame it lay (keyboard only: the other devices tell no times).
    enum device_number : u64 { keyboard_device = 0, mouse_device = 1, gamepad_device = 2 };
    enum binding_kind : u64 { press = 0, held = 1, release = 2, down = 3 };
    enum binding_slot : u64 { no_modifier = 0, left_shift_slot = 1, left_control_slot = 2, left_alt_slot = 3, spare_slot = 4 };

    constexpr u64 binding_kind_count = 4;
    constexpr u64 binding_slot_count = 5;
}

namespace corvane::input::device
{
    // The actions bound to one key or button: per kind, five lists of action guids in bind
    // order, one per modifier slot. The slot is a condition tested when the lists are
    // collected, so one key can run different actions with and without a modifier.
    struct binding
    {
        // Guids of this value are never collected: the marker of an unused entry.
        static constexpr u64 unused_guid = 0xffffffff;

        // Appends the guid to list [kind][slot]; a kind or slot out of range adds nothing.
        void AddAction(u64 guid, u64 kind, u64 slot);

        // The guids to run for `kind`: slot 0, then each modifier slot whose key the keyboard
        // reports held at this moment. The spare slot has no condition and is never collected.
        std::vector<u64> GetActions(u64 kind, const manager& input) const;

        std::array<std::array<std::vector<u64>, binding_slot_count>, binding_kind_count> lists;
    };
}
