#pragma once
#include "assets/asset_manager.h"
#include "assets/gl_test_context.h"
#include "renderer/renderer.h"

#include <GL/glew.h>

#include <memory>

namespace renderer_test
{
    // A window's GL context with an asset manager and a renderer made in it, released before
    // the context goes.
    struct renderer_fixture : assets_test::gl_test
    {
        void SetUp() override
        {
            gl_test::SetUp();
            assets = std::make_unique<corvane::asset_manager>();
            drawing = std::make_unique<corvane::renderer>(*assets);
        }
        void TearDown() override
        {
            if (drawing) drawing->Release();
            drawing.reset();
            assets.reset();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            gl_test::TearDown();
        }

        std::unique_ptr<corvane::asset_manager> assets;
        std::unique_ptr<corvane::renderer> drawing;
    };
}
