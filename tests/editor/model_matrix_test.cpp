/*
 * Checks how a model matrix is built from position, rotation in degrees and scale, and how it is
 * taken apart again. The two directions use different units: composing takes degrees, decomposing
 * returns radians, so the tests divide by degrees_to_radians between them. One test makes the full
 * round trip, one fixes what missing rotation and scale stand for, and one holds decomposing to
 * refusing matrices it can't use without touching the outputs.
 */
#include "editor/model_matrix.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace
{
    namespace editor = corvane::editor;

    // glm stores matrices by column, so c picks the column and r the row; a failure at element 3,0
    // is the x translation.
    void ExpectMatricesNear(const glm::mat4& a, const glm::mat4& b, const char* what)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << what << " element " << c << "," << r;
    }

    TEST(ModelMatrix, DecomposeGivesBackWhatComposeTookInTheSameOrder)
    {
        struct round_trip
        {
            const char* what;
            glm::vec3 degrees;
            bool angles_come_back; // false where X and Z turn about one axis (Y at +-90)
        };
        // Y at -90 still expects its angles back because its Z is 0: the turn shared by X and Z is
        // expected wholly on X, as -60.
        const round_trip cases[] = {
            {"none", {0.0f, 0.0f, 0.0f}, true},
            {"each axis", {10.0f, 20.0f, 30.0f}, true},
            {"negative and large", {-45.0f, 80.0f, 170.0f}, true},
            {"X alone", {120.0f, 0.0f, 0.0f}, true},
            {"Z alone", {0.0f, 0.0f, -135.0f}, true},
            {"Y at 90", {30.0f, 90.0f, 20.0f}, false},
            {"Y at -90", {-60.0f, -90.0f, 0.0f}, true},
        };
        const glm::vec3 position(1.5f, -2.0f, 7.25f);
        const glm::vec3 scale(0.5f, 2.0f, 3.0f);
        for (const round_trip& c : cases)
        {
            const glm::mat4 composed = editor::ComposeModelMatrix(position, c.degrees, scale);
            glm::vec3 translation, found_scale, radians;
            ASSERT_TRUE(editor::DecomposeMatrix(composed, translation, found_scale, radians)) << c.what;
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_NEAR(translation[i], position[i], 1e-5f) << c.what;
                EXPECT_NEAR(found_scale[i], scale[i], 1e-5f) << c.what;
                if (c.angles_come_back)
                {
                    EXPECT_NEAR(radians[i] / editor::degrees_to_radians, c.degrees[i], 1e-3f) << c.what << " axis " << i;
                }
            }
            // Composing again from the found parts is the check that also holds for Y at 90, where
            // other angles may describe the same pose.
            ExpectMatricesNear(editor::ComposeModelMatrix(translation, radians / editor::degrees_to_radians, found_scale), composed, c.what);
        }
    }

    TEST(ModelMatrix, MissingRotationIsTheUprightPoseAndMissingScaleIsNone)
    {
        const glm::mat4 expected = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)), glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
        ExpectMatricesNear(editor::ComposeModelMatrix({1.0f, 2.0f, 3.0f}, std::nullopt, std::nullopt), expected, "defaults");
    }

    TEST(ModelMatrix, UnusableMatricesAreRefusedAndLeaveTheOutputs)
    {
        glm::mat4 no_w(1.0f);
        no_w[3][3] = 0.0f;
        glm::mat4 flat(1.0f);
        flat[1] = glm::vec4(0.0f);
        // A gizmo dragged towards the view's far end can hand back infinities or NaNs.
        glm::mat4 far_away(1.0f);
        far_away[3].x = std::numeric_limits<float>::infinity();
        glm::mat4 undefined(1.0f);
        undefined[3].y = std::numeric_limits<float>::quiet_NaN();
        // 3e38 is itself a finite float, but its square is far above the float maximum of about
        // 3.4e38, so the axis length overflows when computed in floats.
        glm::mat4 huge_axis(1.0f);
        huge_axis[0].x = 3e38f;
        huge_axis[0].y = 3e38f;
        for (const glm::mat4& bad : {no_w, flat, far_away, undefined, huge_axis})
        {
            // The value 9 matches no part of the matrices, so a partial write before the refusal
            // would show.
            glm::vec3 translation(9.0f), scale(9.0f), rotation(9.0f);
            EXPECT_FALSE(editor::DecomposeMatrix(bad, translation, scale, rotation));
            EXPECT_EQ(translation, glm::vec3(9.0f));
            EXPECT_EQ(scale, glm::vec3(9.0f));
            EXPECT_EQ(rotation, glm::vec3(9.0f));
        }
    }
}
