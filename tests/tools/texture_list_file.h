#pragma once
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tools_test
{
    // A scene's texture list as its file holds it: texture name -> the raw value ("path flag").
    inline std::map<std::string, std::string> TextureList(const std::filesystem::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        rapidjson::Document list;
        list.Parse(text.str().c_str());
        std::map<std::string, std::string> entries;
        if (!list.IsObject()) return entries;
        for (const auto& member : list.GetObject())
            if (member.value.IsString()) entries[member.name.GetString()] = member.value.GetString();
        return entries;
    }
}
