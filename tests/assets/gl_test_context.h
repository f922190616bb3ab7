#pragma once
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include "assets/texture_expansion.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace assets_test
{
    // One hidden window with an OpenGL 4.5 core context for the whole test program, made on first
    // use. Tests make their own asset managers and textures on it and delete them, so no test
    // sees another's objects.
    inline GLFWwindow* SharedGlWindow()
    {
        static GLFWwindow* window = []() -> GLFWwindow* {
            if (!glfwInit()) return nullptr;
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            GLFWwindow* made = glfwCreateWindow(64, 64, "Corvane asset tests", nullptr, nullptr);
            if (!made) return nullptr;
            glfwMakeContextCurrent(made);
            glewExperimental = GL_TRUE;
            if (glewInit() != GLEW_OK) return nullptr;
            // GLEW's start-up query of the core profile leaves an error behind.
            while (glGetError() != GL_NO_ERROR) {}
            return made;
        }();
        return window;
    }

    struct gl_test : ::testing::Test
    {
        void SetUp() override { ASSERT_NE(SharedGlWindow(), nullptr) << "these tests need a display: run them under xvfb-run"; }
        void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the test left a GL error behind"; }
    };

    inline GLint TextureLevelParameter(GLuint texture, GLint level, GLenum name)
    {
        GLint value = 0;
        glGetTextureLevelParameteriv(texture, level, name, &value);
        return value;
    }

    inline GLint TextureParameter(GLuint texture, GLenum name)
    {
        GLint value = 0;
        glGetTextureParameteriv(texture, name, &value);
        return value;
    }

    // The texels of one level (one face of a cube map) as RGBA bytes.
    inline std::vector<std::uint8_t> ReadTexels(GLuint texture, GLint level, GLint face = 0)
    {
        const GLint width = TextureLevelParameter(texture, level, GL_TEXTURE_WIDTH);
        const GLint height = TextureLevelParameter(texture, level, GL_TEXTURE_HEIGHT);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(width * height * 4));
        glGetTextureSubImage(texture, level, 0, 0, face, width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(texels.size()),
                             texels.data());
        return texels;
    }

    // The format a texture loaded from a block-compressed file has: the file's own, or its 8-bit
    // expansion where the loader expands compressed textures.
    inline GLint LoadedFormat(GLint block_format)
    {
        if (!corvane::assets::ExpandBlockCompressedTextures()) return block_format;
        return static_cast<GLint>(corvane::assets::ExpandedFormat(static_cast<GLuint>(block_format)));
    }

    inline GLint BufferParameter(GLuint buffer, GLenum name)
    {
        GLint value = 0;
        glGetNamedBufferParameteriv(buffer, name, &value);
        return value;
    }
}
