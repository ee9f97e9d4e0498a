// Capturing frames to PNG files without stalling the render loop: each frame is drawn into a
// Quorlith framebuffer object, its read is started (into a pixel-pack buffer behind a fence) and
// the loop goes on to draw the next frame; the previous frame's read is finished, and written
// out, only then. On a GPU the read of frame N then overlaps the drawing of frame N + 1 instead
// of waiting for it; on a software renderer such as Mesa's llvmpipe both cost the same.
//
// Headless (EGL's surfaceless platform, no X server). Usage:
//   quorlith-example-capture DIRECTORY [FRAMES] [--leave-pending]
// writes DIRECTORY/frame-000.png ... (FRAMES of them, 8 by default; the directory is made if
// need be), checks that each file's
// frame shows its own square, and exits 0 when every one does. --leave-pending starts one more
// read and destroys the object with it unfinished (what a leak checker is run on).
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int width = 160;
constexpr int height = 120;
constexpr int squareSize = 16;

bool makeHeadlessContext() {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount != 1) {
        return false;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    return context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// Under EGL, Debian's GLEW returns GLEW_ERROR_NO_GLX_DISPLAY after loading everything: success.
bool initialiseGlew() {
    const GLenum result = glewInit();
    return result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
}

// Where frame `frame`'s square sits: it moves right by its own size each frame.
int squareX(int frame) {
    return (frame * squareSize) % (width - squareSize);
}

// A dark blue frame with a white square, drawn with scissored clears (any profile has them).
void drawFrame(FramebufferObject& fbo, int frame) {
    fbo.beginRendering(false);
    glClearColor(0.0f, 0.0f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(squareX(frame), height / 2 - squareSize / 2, squareSize, squareSize);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    fbo.endRendering(false);
}

// RGBA rows as the read gives them, bottom row first: libpng takes them top first, which a
// negative row stride says.
bool writePng(const std::string& path, const std::vector<unsigned char>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = -4 * width;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), stride, nullptr) != 0;
}

// Whether the file of frame `frame` shows its square in white and the blue around it.
bool showsItsFrame(const std::string& path, int frame) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return false;
    }
    const auto red = [&](int x, int yFromTop) { return pixels[4 * (yFromTop * width + x)]; };
    const int inside = squareX(frame) + squareSize / 2;
    const int outside = (inside + width / 2) % width;
    return red(inside, height / 2) == 255 && red(outside, height / 2) == 0;
}

// Finishes `read`, waiting as long as it takes (a second at a time), then writes its frame.
bool finishAndWrite(FramebufferObject& fbo, FramebufferObject::PendingRead& read, int frame,
                    const std::string& directory) {
    std::vector<unsigned char> pixels(4 * width * height);
    FramebufferObject::ReadState state = FramebufferObject::ReadState::pending;
    while (state == FramebufferObject::ReadState::pending) {
        state = fbo.finishRead(read, pixels.data(), 1000000000u);
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%03d.png", frame);
    const std::string path = directory + name;
    if (state != FramebufferObject::ReadState::done || !writePng(path, pixels)) {
        std::printf("frame %d: not written\n", frame);
        return false;
    }
    const bool right = showsItsFrame(path, frame);
    std::printf("%s%s\n", path.c_str(), right ? "" : ": shows another frame");
    return right;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s DIRECTORY [FRAMES] [--leave-pending]\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const int frames = argc > 2 && argv[2][0] != '-' ? std::atoi(argv[2]) : 8;
    const bool leavePending = std::string(argv[argc - 1]) == "--leave-pending";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!makeHeadlessContext() || !initialiseGlew()) {
        std::printf("no surfaceless EGL context\n");
        return 1;
    }

    bool right = true;
    FramebufferObject::PendingRead leftPending; // outlives the object, for --leave-pending
    {
        FramebufferObject fbo("rgba=8t target=2d");
        fbo.initialize(width, height);
        if (!fbo.isComplete()) {
            std::printf("incomplete framebuffer, status 0x%x\n", fbo.status());
            return 1;
        }
        // Two reads in flight at most: the one of the frame just drawn, and the one before it,
        // finished while the next frame is drawn.
        FramebufferObject::PendingRead previous;
        for (int frame = 0; frame < frames; ++frame) {
            drawFrame(fbo, frame);
            FramebufferObject::PendingRead current =
                fbo.startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
            if (frame > 0) {
                right = finishAndWrite(fbo, previous, frame - 1, directory) && right;
            }
            previous = std::move(current);
        }
        if (frames > 0) {
            right = finishAndWrite(fbo, previous, frames - 1, directory) && right;
        }
        if (leavePending) {
            drawFrame(fbo, frames);
            leftPending =
                fbo.startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
            right = leftPending.holdsRead() && right;
        }
        // Here the object goes before the handle left pending: its destructor ends the read and
        // deletes its buffer and fence, and the handle holds nothing that needs the GL.
    }
    std::printf("%d frames written\n", frames);
    return right && glGetError() == GL_NO_ERROR ? 0 : 1;
}
