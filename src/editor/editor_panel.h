#pragma once
#include "ecs/types.h"

#include <array>
#include <string_view>

struct imgui_system;

namespace corvane::editor
{
    // What a panel's run callback is asked to do.
    enum panel_operation : i32 { open_operation = 0, draw_operation = 1 };

    namespace type
    {
        // One record per panel type: the guid keys the editor's panel map (it is never stored
        // in a file), run opens or draws a panel object.
        struct info
        {
            u64 guid;
            u64 reserved;
            void (*run)(void* panel, i32 operation);
            void (*destroy)(void* panel);
            const char* name;
        };
    }

    // The head every panel object begins with.
    struct panel
    {
        bool open = false;
        imgui_system* owner = nullptr;
    };

    namespace details
    {
        // CRC-64 with the Jones polynomial (reflected, initial value 0, no final XOR), the same
        // hash the world's type guids are made with.
        constexpr std::array<u64, 256> MakeCrc64Table()
        {
            std::array<u64, 256> table{};
            for (u64 i = 0; i < 256; ++i)
            {
                u64 crc = i;
                for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x95ac9329ac4bc9b5ull : crc >> 1;
                table[i] = crc;
            }
            return table;
        }
        inline constexpr std::array<u64, 256> crc64_table = MakeCrc64Table();

        constexpr u64 Crc64(std::string_view text, u64 crc = 0)
        {
            for (const char c : text) crc = crc64_table[(crc ^ static_cast<u8>(c)) & 0xff] ^ (crc >> 8);
            return crc;
        }

        // The guid of a panel type: the hash of its creation function's signature.
        constexpr u64 PanelGuid(std::string_view type_name)
        {
            u64 crc = Crc64("struct corvane::editor::type::info __cdecl corvane::editor::details::CreateInfo<struct ");
            crc = Crc64(type_name, crc);
            return Crc64(">(void)", crc);
        }

        template <typename T>
        void Run(void* object, i32 operation)
        {
            T& self = *static_cast<T*>(object);
            if (operation == open_operation)
                self.Open();
            else if (operation == draw_operation)
                self.Draw();
        }

        template <typename T>
        constexpr type::info CreateInfo()
        {
            return type::info{
                .guid = PanelGuid(T::type_name),
                .reserved = 0,
                .run = &Run<T>,
                .destroy = [](void*) {},
                .name = T::display_name,
            };
        }
    }

    template <typename T>
    inline type::info info_v = details::CreateInfo<T>();
}
