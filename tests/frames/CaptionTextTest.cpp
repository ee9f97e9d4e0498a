// The captions' text and place, as the frames ask GLUT to draw them: this test binary puts its
// own glutBitmapCharacter in front of freeglut's, records each character with the font, the
// raster position before and after it and the raster color, and then draws it with freeglut's.
// Counting green pixels cannot tell "Depth Atachment" from "Depth Attachment"; this can.
#include "FrameFixture.h"

#include "Viewer.h"

#include <GL/freeglut.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct DrawnCharacter {
    void* font;
    char character;
    std::array<GLfloat, 4> before; ///< window raster position before the character
    std::array<GLfloat, 4> after;  ///< and after it, advanced by its width
    std::array<GLfloat, 4> color;  ///< raster color
    GLboolean valid;               ///< raster position valid, so the character is drawn
};

std::vector<DrawnCharacter> drawnCharacters;

std::array<GLfloat, 4> floats(GLenum name) {
    std::array<GLfloat, 4> values{};
    glGetFloatv(name, values.data());
    return values;
}

} // namespace

extern "C" void glutBitmapCharacter(void* font, int character) {
    using Draw = void (*)(void*, int);
    static const auto freeglutDraw =
        reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "glutBitmapCharacter"));
    DrawnCharacter drawn{};
    drawn.font = font;
    drawn.character = static_cast<char>(character);
    drawn.before = floats(GL_CURRENT_RASTER_POSITION);
    drawn.color = floats(GL_CURRENT_RASTER_COLOR);
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &drawn.valid);
    freeglutDraw(font, character);
    drawn.after = floats(GL_CURRENT_RASTER_POSITION);
    drawnCharacters.push_back(drawn);
}

namespace framestest {
namespace {

/// A caption: its text and where its first character stands, in window pixels.
struct DrawnCaption {
    std::string text;
    float x;
    float y;
};

// Characters make one caption while each starts where the one before it ended.
std::vector<DrawnCaption> captionsOf(const std::vector<DrawnCharacter>& characters) {
    std::vector<DrawnCaption> captions;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const DrawnCharacter& c = characters[i];
        const bool continues = i > 0 && c.before[0] == characters[i - 1].after[0] &&
                               c.before[1] == characters[i - 1].after[1];
        if (!continues) {
            captions.push_back({"", c.before[0], c.before[1]});
        }
        captions.back().text += c.character;
    }
    return captions;
}

/// A caption as the frame defines it: in the caption projection, 0..width by 0..100.
struct ExpectedCaption {
    const char* text;
    float x;
    float y;
};

struct FrameCase {
    const char* name;
    const char* modeString;
    bool multipleTarget;
    float projectionWidth;
    std::vector<ExpectedCaption> captions;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c) {
    return out << c.modeString;
}

class CaptionTextTest : public FrameTestWithParam<FrameCase> {};

TEST_P(CaptionTextTest, EachCaptionHasItsTextPlaceFontAndColor) {
    const FrameCase& c = GetParam();
    prepare(c.modeString, c.multipleTarget);
    drawnCharacters.clear();
    if (c.multipleTarget) {
        drawMultipleTargetFrame();
    } else {
        drawSingleTargetFrame();
    }
    const std::vector<DrawnCharacter> characters = drawnCharacters;
    drawnCharacters.clear();

    for (const DrawnCharacter& drawn : characters) {
        EXPECT_EQ(drawn.font, GLUT_BITMAP_HELVETICA_10) << drawn.character;
        EXPECT_TRUE(drawn.valid) << drawn.character;
        EXPECT_EQ(drawn.color, (std::array<GLfloat, 4>{0.0f, 1.0f, 0.0f, 1.0f})) << drawn.character;
    }
    const std::vector<DrawnCaption> drawn = captionsOf(characters);
    ASSERT_EQ(drawn.size(), c.captions.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const ExpectedCaption& expected = c.captions[i];
        EXPECT_EQ(drawn[i].text, expected.text);
        // The projection maps caption units onto the 640 x 480 window.
        EXPECT_NEAR(drawn[i].x, expected.x / c.projectionWidth * testgl::windowWidth, 0.05f)
            << expected.text;
        EXPECT_NEAR(drawn[i].y, expected.y / 100.0f * testgl::windowHeight, 0.05f) << expected.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CaptionTextTest,
    testing::Values(FrameCase{"SingleTarget",
                              "rgba=8t depth=24t",
                              false,
                              100.0f,
                              {{"Color Attachment - Shaded Teapot", 12.0f, 20.0f},
                               {"Depth Attachment", 70.0f, 20.0f}}},
                    FrameCase{"MultipleTarget",
                              "rgba=4x8t depth=24t stencil=t",
                              true,
                              150.0f,
                              {{"Color Attachment 1 - Shaded Teapot", 4.5f, 55.0f},
                               {"Color Attachment 2 - Texture Coordinates", 2.0f, 5.0f},
                               {"Color Attachment 3 - Fragment Coordinates", 50.2f, 55.0f},
                               {"Color Attachment 4 - two planes [red and", 51.8f, 5.0f},
                               {"blue] rendered using the Stencil Attachment", 52.0f, 2.0f},
                               {"Depth Attachment", 115.5f, 55.0f}}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace framestest
