#include "log_capture.h"
#include "platform/child_process.h"
#include "platform/sanitized_build.h"
#include "scene_world.h"

#include "components/engine_config.h"
#include "serialization/archetype_section.h"
#include "serialization/entity_info_file.h"
#include "serialization/json_reader.h"
#include "serialization/prefab_file.h"
#include "serialization/scene_file.h"
#include "serialization/scene_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

// Every kind of JSON file the engine reads, filled to just under the size limit with what a
// reader of that kind can never need: each is refused by name at its first value past what the
// kind may hold, while the whole file would have made a document many times its size.
namespace
{
    using namespace serial_test;

    // The text is read whole (64 MiB); the limits leave a document about as large. The whole
    // document of such a file took 550 MiB to 1.1 GiB.
    constexpr long growth_allowed_kib = 256L << 10;

    std::size_t Room(const std::string& head, const std::string& tail)
    {
        return serial::json_reader::max_file_size - head.size() - tail.size() - 256;
    }

    // The hostile value, written to the file as it is made: a text of 64 MiB made whole would
    // cost each case as much again in fresh pages as the load it tests.
    class streamed_text
    {
    public:
        explicit streamed_text(std::ostream& out) : m_out(out) { m_chunk.reserve(chunk_size); }
        ~streamed_text() { m_out << m_chunk; }
        streamed_text(const streamed_text&) = delete;
        streamed_text& operator=(const streamed_text&) = delete;

        std::size_t size() const noexcept { return m_written + m_chunk.size(); }

        streamed_text& operator+=(std::string_view more)
        {
            m_chunk += more;
            if (m_chunk.size() >= chunk_size)
            {
                m_written += m_chunk.size();
                m_out << m_chunk;
                m_chunk.clear();
            }
            return *this;
        }
        streamed_text& operator+=(char more) { return *this += std::string_view(&more, 1); }

    private:
        static constexpr std::size_t chunk_size = 1 << 20;
        std::ostream& m_out;
        std::string m_chunk;
        std::size_t m_written = 0;
    };

    // [0,0,0,...]: one array as long as the file.
    void FlatZeros(streamed_text& text, std::size_t size)
    {
        text += "[0";
        while (text.size() + 3 < size) text += ",0";
        text += ']';
    }

    // Arrays of `fan_out` elements nested as deep as it takes to fill the file: no array is
    // longer than the kind allows, but together they hold millions of values.
    void Nest(streamed_text& text, unsigned depth, std::size_t fan_out, std::size_t size)
    {
        text += '[';
        for (std::size_t i = 0; i < fan_out && text.size() + depth + 2 < size; ++i)
        {
            if (i) text += ',';
            if (depth == 1)
                text += '0';
            else
                Nest(text, depth - 1, fan_out, size);
        }
        text += ']';
    }

    void NestedZeros(streamed_text& text, std::size_t fan_out, std::size_t size)
    {
        unsigned depth = 1;
        for (std::size_t reach = fan_out; reach < size / 2 && depth < 100; reach *= fan_out) ++depth;
        Nest(text, depth, fan_out, size);
    }

    // {"k":0,"k":0,...}: one object as long as the file.
    void ManyMembers(streamed_text& text, std::size_t size)
    {
        text += "{\"k\":0";
        while (text.size() + 7 < size) text += ",\"k\":0";
        text += '}';
    }

    struct file_kind
    {
        const char* name;
        const char* file_name;
        std::size_t max_elements;
        // Around the hostile value: where it sits in an otherwise well-formed file.
        const char* head;
        const char* tail;
        // Loads the file at `path` as the engine loads that kind; true when it was taken.
        std::function<bool(scene_world& world, const temp_folder& folder, const std::string& path)> load;
    };

    std::vector<file_kind> Kinds()
    {
        return {
            {"Scene", "level.json", serial::ArchetypeFileLimits().elements, R"({"Entities":)", "}",
             [](scene_world& w, const temp_folder& f, const std::string& path) { return serial::LoadScene(w.world, path, f.File("none.json")); }},
            {"EntityTable", "level_EntityInfo.json", serial::EntityInfoFileLimits().elements, R"({"All Entity Info":)", "}",
             [](scene_world& w, const temp_folder& f, const std::string& path) {
                 w.world.SaveScene(f.File("small.json"), f.File("small_info.json"));
                 return serial::LoadScene(w.world, f.File("small.json"), path);
             }},
            {"Prefab", "crate.prefab", serial::ArchetypeFileLimits().elements, R"({"Prefabs":)", "}",
             [](scene_world& w, const temp_folder&, const std::string& path) { return serial::LoadPrefabs(w.world, path); }},
            {"Configuration", "config.json", engine::file_limits.elements, R"({"Window":"x","Width":640,"Height":480,"Notes":)", "}",
             [](scene_world&, const temp_folder&, const std::string& path) { return serial::json_reader(path, engine::file_limits).IsLoaded(); }},
            {"SceneList", "StateList.json", corvane::scene::max_listed_scenes * 3, R"({"A":"../../resources/a.json","A":"../../resources/a_info.json","A":"../../resources/a.texture","Notes":)", "}",
             [](scene_world&, const temp_folder&, const std::string& path) { return !corvane::scene::ReadSceneList(path).empty(); }},
        };
    }

    struct shape
    {
        const char* name;
        void (*Write)(streamed_text& text, std::size_t fan_out, std::size_t size);
    };

    const shape shapes[] = {
        {"FlatZeros", [](streamed_text& text, std::size_t, std::size_t size) { FlatZeros(text, size); }},
        {"NestedZeros", [](streamed_text& text, std::size_t fan_out, std::size_t size) { NestedZeros(text, fan_out, size); }},
        {"ManyMembers", [](streamed_text& text, std::size_t, std::size_t size) { ManyMembers(text, size); }},
    };

    class HostileFileOfEachKind : public ::testing::TestWithParam<std::tuple<file_kind, shape>> {};

    TEST_P(HostileFileOfEachKind, IsRefusedByNameInLittleMemory)
    {
        // Under the sanitizers each of these files takes seconds to write and read, and the peak
        // measured is mostly the sanitizer's own; there a huge list's refusal is left to the scene
        // budget tests.
        if (corvane::test::sanitized_build) GTEST_SKIP() << "files at the size limit are read in the Release run";
        const file_kind& kind = std::get<0>(GetParam());
        const shape& form = std::get<1>(GetParam());
        temp_folder folder;
        const std::string path = folder.File(kind.file_name);
        {
            std::ofstream out(path, std::ios::binary);
            out << kind.head;
            {
                streamed_text value(out);
                form.Write(value, kind.max_elements - 1, Room(kind.head, kind.tail));
            }
            out << kind.tail;
        }
        ASSERT_LE(std::filesystem::file_size(path), serial::json_reader::max_file_size);
        scene_world world;

        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            log_capture log;
            const bool loaded = kind.load(world, folder, path);
            const std::string& said = log.Text();
            const bool named = said.find(kind.file_name) != std::string::npos && said.find("holds more than") != std::string::npos;
            return loaded ? 1 : !named ? 2 : 0;
        }, platform_test::no_time_limit);
        EXPECT_EQ(outcome.exit_code, 0) << "1: loaded, 2: the log does not name the file and what it holds too much of";
        EXPECT_LT(outcome.growth_kib, growth_allowed_kib) << "kilobytes the load took at its peak";
    }

    std::vector<std::tuple<file_kind, shape>> Cases()
    {
        std::vector<std::tuple<file_kind, shape>> cases;
        for (const file_kind& kind : Kinds())
            for (const shape& form : shapes) cases.emplace_back(kind, form);
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P(Cases, HostileFileOfEachKind, ::testing::ValuesIn(Cases()), [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });
}
