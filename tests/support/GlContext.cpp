// Opens the tests' GL window once per process and offers pixel read-back helpers.
#include "GlContext.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testgl {

int openWindow() {
    static int window = 0;
    if (window != 0) {
        return window;
    }
    int argc = 1;
    char name[] = "quorlith-tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    // Closing the window must not end the test process.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    window = glutCreateWindow("Quorlith tests");
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "glewInit failed\n");
        std::abort();
    }
    // freeglut redraws (and so honours glutPostRedisplay) only once it has seen the window
    // mapped, which a loaded X server may report late: wait for the first expose-driven display.
    static bool displayed = false;
    glutDisplayFunc([] { displayed = true; });
    const int deadline = glutGet(GLUT_ELAPSED_TIME) + 10000;
    while (!displayed && glutGet(GLUT_ELAPSED_TIME) < deadline) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!displayed) {
        std::fprintf(stderr, "the test window was never shown\n");
        std::abort();
    }
    // From here on tests draw and read back themselves, outside any callback; freeglut still
    // wants a display callback to process events.
    glutDisplayFunc([] {});
    return window;
}

std::vector<Rgba> readPixels(int x, int y, int width, int height) {
    std::vector<Rgba> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

Rgba meanColor(int x, int y, int width, int height) {
    Rgba sum{};
    const std::vector<Rgba> pixels = readPixels(x, y, width, height);
    for (const Rgba& pixel : pixels) {
        for (std::size_t c = 0; c < 4; ++c) {
            sum[c] += pixel[c];
        }
    }
    for (float& channel : sum) {
        channel /= static_cast<float>(pixels.size());
    }
    return sum;
}

void resetState() {
    // Null where Mesa was told to hide EXT_framebuffer_object: nothing can be bound then.
    if (glBindFramebufferEXT != nullptr) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    glUseProgram(0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (GLenum capability : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_LIGHTING, GL_LIGHT0,
                              GL_TEXTURE_2D, GL_TEXTURE_RECTANGLE_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
        glDisable(capability);
    }
    for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
    }
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
    takeGlError();
}

GLenum takeGlError() {
    const GLenum first = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    return first;
}

} // namespace testgl
