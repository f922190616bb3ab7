#include "serialization/scene_file.h"

namespace corvane::serial
{
    bool LoadScene(coordinator::instance&, const std::string&, const std::string&)
    {
        return false;
    }
}
