#include "fuzz/dialogue_fuzz.h"

#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/path.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/json_text.h"
#include "systems/dialogue_system.h"

#include <rapidjson/document.h>

#include <memory>
#include <string_view>
#include <vector>

namespace corvane::fuzz
{
    namespace
    {
        // Longer dialogues are only read: playing them would make each run slow.
        constexpr std::size_t most_lines_played = 500;

        // One world for every input, with a dialogue box, both units and one dialogue camera
        // whose name inputs may or may not use.
        struct dialogue_world
        {
            std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
            dialogue::manager dialogues;
            dialogue_system* system = nullptr;
            u32 speech = 0;
            u32 ride = 0;

            dialogue_world()
            {
                world->component_manager.RegisterComponents();
                world->archetype_manager.ThreadFreeList();
                system = world->system_manager.RegisterSystem<dialogue_system>(*world, world->component_manager);
                system->dialogues = &dialogues;
                world->frame_clock.dt = 0.1f;

                const u32 box = Create<scale, mesh>();
                speech = Create<dialogue_text, text, child>();
                Get<child>(speech).ParentGID = box;
                auto& words = Get<dialogue_text>(speech);
                words.TextSpeed = 1000.0f;
                words.InitialScale = {100.0f, 50.0f, 1.0f};
                words.DialogueName = "input";
                for (const char* unit : {"Jump Unit", "Push Unit"})
                {
                    const u32 index = Create<player_controller, camera, name>();
                    Get<name>(index).Name = unit;
                }
                ride = Create<camera, name, path_follower>();
                Get<name>(ride).Name = "Cam";
            }

            template <typename... T>
            u32 Create()
            {
                const std::vector<const component::info*> infos{&component::info_v<component::entity>, &component::info_v<T>...};
                return world->archetype_manager.GetOrCreateArchetype(infos)->CreateEntity()->GlobalIndex;
            }

            template <typename T>
            T& Get(u32 index)
            {
                const entity::info& record = world->archetype_manager.Entities()[index];
                return record.archetype->GetComponent<T>(record.PoolDetails);
            }

            // Plays the dialogue once; the camera arrives as soon as it is started. False when
            // the box is not hidden again within the frames the lines can take.
            bool Play(const std::vector<dialogue::line>& lines)
            {
                dialogues.Add("input", lines);
                Get<path_follower>(ride).Arrived = true;
                auto& words = Get<dialogue_text>(speech);
                words.CurrentIndex = 0;
                words.State = dialogue_system::growing;
                const std::size_t frame_limit = 100 + 10 * lines.size();
                for (std::size_t frame = 0; frame < frame_limit; ++frame)
                {
                    system->OnUpdate();
                    if (words.State == dialogue_system::hidden) return world->players_may_toggle && Get<text>(speech).Text.empty();
                }
                return false;
            }
        };

        // How many members the input's top-level object has, or -1 when it is no object. Read
        // through the engine's parse of a data file, as the dialogue reader reads it: a parse of
        // its own would take what the reader rightly refuses (stray byte-order-mark bytes, a key
        // that is not UTF-8, values nested too deep).
        long MemberCount(const std::uint8_t* data, std::size_t size)
        {
            rapidjson::Document document;
            if (!platform::ParseJsonText(document, std::string_view(reinterpret_cast<const char*>(data), size)).empty()) return -1;
            if (!document.IsObject()) return -1;
            return static_cast<long>(document.MemberCount());
        }
    }

    bool FuzzDialogueFile(const std::uint8_t* data, std::size_t size)
    {
        static dialogue_world shared;
        const dialogue::parse_result read = dialogue::ParseDialogue(std::string_view(reinterpret_cast<const char*>(data), size));
        const long members = MemberCount(data, size);
        if (members < 0) return read.lines.empty() && !read.problem.empty();
        if (read.lines.size() != static_cast<std::size_t>(members / 3)) return false;
        for (const dialogue::line& line : read.lines)
            if (line.speaker != 0 && line.speaker != 1) return false;
        if (read.lines.size() > most_lines_played) return true;
        return shared.Play(read.lines);
    }
}
