/*
 * Makes a GL buffer with fixed-size storage from a block of bytes and returns its name, or 0 when
 * none was made.
 */
#include "assets/gl_buffer.h"

#include "assets/graphics_context.h"
#include "serialization/logger.h"

#include <GL/glew.h>

namespace corvane::assets
{
    u32 CreateBuffer(const void* data, std::size_t size)
    {
        if (size == 0) return 0;
        if (!GraphicsReady())
        {
            serial::Logger().error("No graphics context: a buffer of {} bytes is not made", size);
            return 0;
        }
        // The check below must speak of these two calls only: an older error still queued would
        // get a good buffer deleted.
        ClearGraphicsErrors();
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(size), data, GL_DYNAMIC_STORAGE_BIT);
        if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        {
            serial::Logger().error("A buffer of {} bytes could not be made (GL error 0x{:X})", size, error);
            glDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }
}
