// The viewer's whole frame written out as plain GL, GLU and GLUT calls: the yardstick that the
// frame benchmarks hold the viewer against. It uses no FramebufferObject and no viewer state;
// it makes its own framebuffer, attachments and programs and issues, frame by frame, the GL
// calls the viewer's display function issues for the same layout: the teapot pass (and the
// stencil pass), the window pass with its quads and captions, the frame-rate text and the swap.
// With samples it draws the offscreen passes into multisample renderbuffers of its own and, as a
// careful engineer would, resolves once a frame what the window pass shows, right after the
// last offscreen pass.
#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace rawgl {

/// Color textures of one precision, as the texture fallback settles on them.
struct ColorFormat {
    GLenum internalFormat; ///< what attachment 0's fallback list settles on
    GLenum format;         ///< upload format
    GLenum type;           ///< upload type
    GLint filter;          ///< min and mag filter of every attachment bind
    bool isFloat;          ///< offscreen passes enable the ARB pass-through program
};

/// One of the viewer's ten layouts as an object built from its mode string alone holds it (as
/// --mode builds it): one color attachment for the single-target frame, four for the other.
struct Layout {
    const char* modeString;     ///< the viewer's mode string this layout stands for
    ColorFormat color;          ///< of all four color textures
    GLenum depthInternalFormat; ///< 0 for none
    bool stencil;               ///< the depth texture is attached at the stencil point too
    bool multipleTargets;       ///< the four-target frame, else the single-target frame
};

constexpr int layoutCount = 10;
/// In the order of the viewer's mode list.
extern const Layout layouts[layoutCount];

/// The GL objects of one layout and the frame drawn with them. Needs the viewer's kind of
/// window (640 x 480, double-buffered, depth and stencil) current, with GLEW loaded.
class Frame {
  public:
    /// `samples` 0 draws into the attachments directly, 2 or more into multisample
    /// renderbuffers of that many samples (EXT_framebuffer_multisample, EXT_framebuffer_blit).
    Frame(const Layout& layout, int samples);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    /// One whole frame, overlay and swap included, as the viewer's display function draws it.
    /// Returns the GL error that the frame's check read, where the viewer would print it.
    GLenum draw();

  private:
    struct Quad;
    struct Text;

    void drawSingleTargetFrame();
    void drawMultipleTargetFrame();
    void beginOffscreen();
    void endOffscreen();
    /// Copies color attachments 0 .. `colorsShown` - 1 and the depth (and stencil) attachment
    /// from the multisample renderbuffers into the textures the window pass shows.
    void resolveShownAttachments(int colorsShown);
    void bindTexture(GLuint name);
    /// The attachments as quads in the window, then green texts `textWidth` units wide.
    void drawWindowPass(const Quad* quads, std::size_t quadCount, double textWidth,
                        const Text* texts, std::size_t textCount);
    void drawFrameRateText();

    const Layout& layout;
    const int colorCount;
    const int samples;
    GLuint framebuffer = 0;
    GLuint colorTextures[4] = {};
    GLuint multisampleFramebuffer = 0; ///< 0 without samples
    GLuint multisampleColor[4] = {};
    GLuint multisampleDepth = 0;
    GLuint depthTexture = 0; ///< without a depth attachment, a name with no image
    GLuint passThroughProgram = 0;
    GLuint mrtProgram = 0;
    GLint savedViewport[4] = {};
    char fpsText[32] = "";
    int fpsFrames = 0;
    int fpsLastTime = 0;
};

} // namespace rawgl
