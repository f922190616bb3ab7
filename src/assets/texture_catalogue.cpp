#include "assets/texture_manager.h"

#include "serialization/logger.h"
#include "serialization/safe_file.h"
#include "serialization/set_aside.h"

#include <fmt/format.h>

#include <filesystem>

namespace corvane
{
    std::string texture_manager::LoadCatalogue()
    {
        catalogue_state = {};
        return TakeCatalogue();
    }

    std::string texture_manager::TakeCatalogue()
    {
        const std::string path = catalogue_path.string();
        std::error_code error;
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)
        {
            catalogue_state = {.known = true, .present = false};
            return {};
        }
        const auto say = [&](std::string_view what, const std::string& why) {
            return fmt::format("The texture catalogue \"{}\" {}: {}", serial::Printable(path), what, why);
        };
        constexpr std::string_view left_alone = "is left as it is, and the editor writes no catalogue until it starts again";

        assets::texture_list_file list = assets::ReadTextureListFile(path, max_list_bytes, max_list_entries);
        // What cannot be opened cannot be judged either (a folder, a file kept from this user on
        // purpose, a passing fault): it stays where it is, and nothing is written over it.
        if (!list.opened)
        {
            catalogue_state = {.held = true};
            return say(left_alone, "it cannot be read (" + list.fault + ")");
        }
        // Stopped by a quit request, the lists lack some of its entries: a save now would lose them.
        if (list.fault.empty() && !TakeEntries(list.read.entries, true, path, true))
        {
            catalogue_state = {.held = true};
            return {};
        }
        if (list.fault.empty() && list.read.left_out == 0)
        {
            catalogue_state = {.known = true, .present = true, .print = serial::PrintOf(list.text)};
            return {};
        }

        // Writing over it would lose what the user wrote there: it is kept under a name of its
        // own, and the catalogue starts anew from what could be read.
        const std::size_t left_out = list.read.left_out;
        const std::string why = list.fault.empty() ? fmt::format("{} of its members {} no texture entry", left_out, left_out == 1 ? "is" : "are")
                                                   : list.fault;
        const serial::set_aside_result kept = serial::SetAside(path, set_aside_suffix);
        if (kept.kept_as.empty())
        {
            catalogue_state = {.held = true};
            return say(left_alone, why + ", and it cannot be set aside (" + kept.error + ")");
        }
        catalogue_state = {.known = true, .present = false};
        const std::string kept_as = serial::Printable(kept.kept_as);
        return say(kept.kept_before ? "is kept already as \"" + kept_as + "\" (the same text), and the editor writes a new catalogue"
                                    : "is kept as \"" + kept_as + "\", and the editor writes a new catalogue",
                   why);
    }

    bool texture_manager::CatalogueIsAsKnown() const
    {
        if (!catalogue_state.known) return false;
        const std::string path = catalogue_path.string();
        if (catalogue_state.present) return serial::HoldsPrint(path, catalogue_state.print);
        std::error_code error;
        return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
    }

    std::string texture_manager::SaveTextureList()
    {
        if (editor_list.empty()) return {};
        std::string said;
        if (!catalogue_state.held && !CatalogueIsAsKnown()) said = TakeCatalogue();
        if (catalogue_state.held) return said;

        std::vector<texture_entry> written = editor_list;
        written.insert(written.end(), refused_catalogue.begin(), refused_catalogue.end());
        const std::string text = assets::WriteTextureList(written);
        serial::safe_file file(catalogue_path.string());
        file.Write(text);
        if (file.Commit())
            catalogue_state = {.known = true, .present = true, .print = serial::PrintOf(text)};
        else
            serial::Logger().error("Texture catalogue \"{}\" could not be written", serial::Printable(catalogue_path.string()));
        return said;
    }
}
