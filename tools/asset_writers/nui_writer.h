#pragma once
#include "nui_model.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace corvane::authoring
{
    // The bytes of a model file, or nothing (logged) when the model cannot be stored as the
    // engine reads it: a count or text longer than its 16-bit field, a mesh that 16-bit
    // indices cannot address, an index past its mesh, a bone id the skinning cannot hold,
    // a primitive other than triangles or a triangle strip, or a file past 4 GiB.
    std::optional<std::vector<u8>> EncodeModel(const nui_model& model);

    // Encodes and saves; the file is replaced only when every byte was written.
    bool WriteModelFile(const std::filesystem::path& path, const nui_model& model);
}
