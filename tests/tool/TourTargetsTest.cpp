// The tour's layered targets drawn in this process's surfaceless EGL context (a core profile
// when run with --profile=core): what each build made, and the pictures as drawn, at the
// default window's size and at a small one.
#include "LayeredPictures.h"

#include "TourTargets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using layeredtest::expectArrayStrip;
using layeredtest::expectCubeCross;
using layeredtest::expectMipChain;

// The size of a picture, and the sizes of level 0 that fit it: the cube's faces and the array's
// layers, and the mip chain's level 0.
struct PictureSize {
    int width, height;
    int faceSize, chainSize;
};
const PictureSize pictureSizes[] = {{640, 480, 128, 256}, {200, 150, 32, 64}};

int levelsOfChain(int size) {
    int levels = 1;
    for (; size > 1; size /= 2) {
        ++levels;
    }
    return levels;
}

TEST(TourTargets, DrawsTheCubesFacesTheArraysLayersAndTheMipChainAsTheirPicturesShow) {
    for (const PictureSize& s : pictureSizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const std::vector<LayeredShot> shots = drawLayeredTargets(s.width, s.height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(shots.size(), 3u);
        const struct {
            int size, layers, levels;
        } expected[] = {
            {s.faceSize, 6, 1}, {s.faceSize, 4, 1}, {s.chainSize, 1, levelsOfChain(s.chainSize)}};
        for (int index = 0; index < 3; ++index) {
            const LayeredShot& shot = shots[index];
            SCOPED_TRACE(shot.record.build.mode);
            EXPECT_EQ(shot.record.build.mode, layeredTourLayouts[index].mode);
            EXPECT_EQ(shot.record.build.index, index);
            EXPECT_TRUE(shot.record.build.fresh);
            EXPECT_TRUE(shot.record.build.complete()) << shot.record.build.status;
            EXPECT_EQ(shot.record.build.colorInternalFormat, GL_RGBA8);
            EXPECT_EQ(shot.record.build.lines, std::vector<std::string>{});
            EXPECT_EQ(shot.record.size, expected[index].size);
            EXPECT_EQ(shot.record.layers, expected[index].layers);
            EXPECT_EQ(shot.record.levels, expected[index].levels);
            EXPECT_EQ(shot.record.picture, "layered-" + std::to_string(index) + ".png");
            ASSERT_TRUE(shot.picture);
            EXPECT_EQ(shot.picture->width, s.width);
            EXPECT_EQ(shot.picture->height, s.height);
        }
        expectCubeCross(*shots[0].picture, s.faceSize);
        expectArrayStrip(*shots[1].picture, s.faceSize, 4);
        expectMipChain(*shots[2].picture, s.chainSize);
    }
}

TEST(TourTargets, LeavesTheCallersClearColorAndScissorAsTheyWere) {
    glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    drawLayeredTargets(200, 150);
    GLfloat color[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    EXPECT_EQ(color[0], 0.25f);
    EXPECT_EQ(color[1], 0.5f);
    EXPECT_EQ(color[2], 0.75f);
    EXPECT_EQ(color[3], 0.125f);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 3);
    EXPECT_EQ(box[3], 4);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace
