/*
 * Compiles a vertex and a fragment shader file and links them into one GL program, reporting each
 * failure as an exception. Guards own the GL objects while a build is under way, so a throw at any
 * step deletes what exists by then. Both stages are compiled and attached before the link, and
 * validation follows a good link; only then does the caller receive the program and the duty to
 * delete it.
 */
#include "assets/shader_program.h"

#include "assets/graphics_context.h"
#include "platform/regular_file.h"

#include <fmt/format.h>

#include <GL/glew.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace corvane
{
    namespace
    {
        constexpr const char* open_failed = "Shader file failed to open";
        constexpr const char* create_failed = "Create shader handle failed";
        constexpr std::string_view log_prefix = "Program Error Log: ";

        // GL's log leaves out which file it speaks of; it goes right after the prefix.
        std::runtime_error BuildFailure(u32 object, bool is_shader, std::string_view files)
        {
            std::string message = ShaderErrorLog(object, is_shader);
            // ShaderErrorLog starts its text with the same `log_prefix`, which makes the prefix's
            // length the right place to insert: a file "a.vert" gives Program Error Log: "a.vert":
            // and then the log.
            message.insert(log_prefix.size(), fmt::format("{}: ", files));
            return std::runtime_error(message);
        }

        // Deletes a GL object on the way out of a failed build.
        template <void (*Delete)(GLuint)>
        struct object_guard
        {
            // Zero owns nothing: GL made no object, or Release gave it away.
            GLuint name;
            ~object_guard()
            {
                if (name) Delete(name);
            }
            GLuint Release() noexcept { return std::exchange(name, 0); }
        };

        // GLEW's names are macros over pointers filled at run time, which cannot be template
        // arguments; these functions can.
        void DeleteProgram(GLuint name) { glDeleteProgram(name); }
        void DeleteShader(GLuint name) { glDeleteShader(name); }
    }

    std::string ShaderErrorLog(u32 object, bool is_shader)
    {
        std::string message{log_prefix};
        GLint length = 0;
        if (is_shader) glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        else glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
        // The length counts the terminating zero; at 0 there is no log and the prefix is returned
        // alone.
        if (length > 0)
        {
            std::vector<char> log(static_cast<std::size_t>(length), '\0');
            if (is_shader) glGetShaderInfoLog(object, length, nullptr, log.data());
            else glGetProgramInfoLog(object, length, nullptr, log.data());
            message += log.data(); // up to its terminating zero
        }
        return message;
    }

    void CompileShaderStage(u32 program, shader_stage kind, const std::string& path)
    {
        std::string source;
        if (const std::string error = platform::ReadWholeFile(path, source, max_shader_bytes); !error.empty())
            throw std::runtime_error(fmt::format("{}: \"{}\": {}", open_failed, path, error));

        object_guard<DeleteShader> shader{glCreateShader(kind == shader_stage::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER)};
        if (!shader.name) throw std::runtime_error(create_failed);
        const GLchar* sources[] = {source.c_str()};
        glShaderSource(shader.name, 1, sources, nullptr);
        glCompileShader(shader.name);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader.name, GL_COMPILE_STATUS, &compiled);
        // The log is fetched while the exception is built, before unwinding lets the guard delete
        // the shader.
        if (compiled != GL_TRUE) throw BuildFailure(shader.name, true, fmt::format("\"{}\"", path));
        glAttachShader(program, shader.name);
        // The guard deletes it: attached, it lives on inside the program until that goes.
    }

    u32 CreateShaderProgram(const std::string& vertex_path, const std::string& fragment_path)
    {
        if (!assets::GraphicsReady()) throw std::runtime_error(create_failed);
        object_guard<DeleteProgram> program{glCreateProgram()};
        if (!program.name) throw std::runtime_error(create_failed);
        CompileShaderStage(program.name, shader_stage::vertex, vertex_path);
        CompileShaderStage(program.name, shader_stage::fragment, fragment_path);

        const std::string files = fmt::format("\"{}\" and \"{}\"", vertex_path, fragment_path);
        GLint status = GL_FALSE;
        glLinkProgram(program.name);
        glGetProgramiv(program.name, GL_LINK_STATUS, &status);
        if (status != GL_TRUE) throw BuildFailure(program.name, false, files);
        // Validation judges the program against the GL state current at this call, so what is
        // bound now can change its result.
        glValidateProgram(program.name);
        glGetProgramiv(program.name, GL_VALIDATE_STATUS, &status);
        if (status != GL_TRUE) throw BuildFailure(program.name, false, files);
        return program.Release();
    }
}
