#pragma once
#include "ecs/fwd.h"

#include <string>
#include <vector>

namespace corvane::scene
{
    // One scene of the scene list.
    struct details
    {
        std::string name;
        std::string scene_file;
        std::string entity_info_file;
        std::string texture_list_file;
    };

    // The scene list and the current scene.
    class manager
    {
    public:
        manager() = default;

        const std::vector<details>& Scenes() const noexcept { return m_scenes; }

    private:
        std::vector<details> m_scenes;
        std::size_t m_current = 0;
    };
}
