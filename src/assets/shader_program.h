#pragma once
#include "ecs/types.h"

#include <cstddef>
#include <string>

namespace corvane
{
    enum class shader_stage : int
    {
        vertex = 0,
        fragment = 1,
    };

    // A shader file longer than this fails to open, unread. The game's largest is under 6 KiB,
    // and a compiler's time grows far faster than a source's length: a software renderer spent
    // minutes on a megabyte of chained arithmetic, all in one call start-up waits on.
    constexpr std::size_t max_shader_bytes = std::size_t{64} << 10;

    // A linked and validated GL program from a vertex and a fragment shader file. Throws
    // std::runtime_error: "Create shader handle failed" when GL makes no object, "Shader file
    // failed to open" with the file and the reason (too long among them) (the vertex file is tried first), and
    // "Program Error Log: " with the file (both files for the link and validation) and GL's log
    // when a stage does not compile or the program does not link or validate. Nothing is left
    // behind by a failure: the program and its shader objects are deleted before the throw.
    u32 CreateShaderProgram(const std::string& vertex_path, const std::string& fragment_path);

    // Compiles the file as one stage and attaches it to `program`; the shader object is deleted
    // once attached, so it lives on only inside the program. Throws as above.
    void CompileShaderStage(u32 program, shader_stage kind, const std::string& path);

    // "Program Error Log: " and the info log of a shader or program object.
    std::string ShaderErrorLog(u32 object, bool is_shader);
}
