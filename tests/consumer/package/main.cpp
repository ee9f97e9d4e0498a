// A program that uses Quorlith as a library: it renders into a float texture layout and an 8-bit
// renderbuffer layout, reads each back with readColorAttachment and checks what it reads.
// Exits 0 when every check holds. The README quotes it; the consumer tests build it through the
// installed CMake package, by hand with pkg-config, and as a parent project's subdirectory.
#include <quorlith/FramebufferObject.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Layout {
    const char* modeString;
    float clearBlue; ///< what the clear color's blue of 2 reads back as: 8 bits clamp it to 1
    float tolerance;
};

const Layout layouts[] = {
    {"rgba=32t", 2.0f, 1e-4f},      // one float RGBA color texture
    {"rgb=8", 1.0f, 1.0f / 255.0f}, // one 8-bit RGB color renderbuffer
};

// Whether the RGB of pixel (x, y) of an RGBA float image `width` wide is `expected`.
bool pixelIs(const std::vector<float>& pixels, unsigned width, unsigned x, unsigned y,
             const float (&expected)[3], float tolerance) {
    const float* pixel = &pixels[4 * (y * width + x)];
    for (int c = 0; c < 3; ++c) {
        if (std::fabs(pixel[c] - expected[c]) > tolerance) {
            std::printf("pixel %u,%u channel %d: %g, expected %g\n", x, y, c, pixel[c], expected[c]);
            return false;
        }
    }
    return true;
}

bool renderAndCheck(const Layout& layout) {
    FramebufferObject fbo(layout.modeString);
    fbo.initialize(64, 32); // needs a current compatibility context with GLEW initialised
    if (!fbo.isComplete()) {
        std::printf("%s: incomplete, status 0x%x\n", layout.modeString, fbo.status());
        return false;
    }
    fbo.beginRendering(false);
    glClearColor(0.25f, 0.5f, 2.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.5f);
    glRectf(-1.0f, -1.0f, 0.0f, 1.0f); // the left half, with identity matrices
    fbo.endRendering(false);

    std::vector<float> pixels(4 * fbo.width() * fbo.height()); // RGBA, bottom row first
    if (!fbo.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data())) {
        std::printf("%s: readColorAttachment failed\n", layout.modeString);
        return false;
    }
    const float painted[3] = {1.0f, 0.0f, 0.5f};
    const float cleared[3] = {0.25f, 0.5f, layout.clearBlue};
    const unsigned w = fbo.width();
    const unsigned h = fbo.height();
    return pixelIs(pixels, w, 1, 1, painted, layout.tolerance) &&
           pixelIs(pixels, w, w / 2 - 2, h - 2, painted, layout.tolerance) &&
           pixelIs(pixels, w, w / 2 + 1, 1, cleared, layout.tolerance) &&
           pixelIs(pixels, w, w - 2, h - 2, cleared, layout.tolerance);
}

} // namespace

int main(int argc, char** argv) {
    // Any compatibility-profile context will do; a GLUT window is the shortest way to one.
    glutInit(&argc, argv);
    glutCreateWindow("Quorlith consumer");
    glewInit();

    bool passed = true;
    for (const Layout& layout : layouts) {
        const bool ok = renderAndCheck(layout);
        std::printf("%s: %s\n", layout.modeString, ok ? "ok" : "FAILED");
        passed = passed && ok;
    }
    return passed ? 0 : 1;
}
