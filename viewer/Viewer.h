// The Quorlith viewer: a GLUT program around one FramebufferObject. Every frame renders a lit
// teapot into the object and shows its attachments side by side; the space key cycles the
// object through ten layouts, the mouse moves the teapot.
//
// All viewer state is file-level globals, declared here so that the callbacks, the frames and
// the tests share one set of names. Everything runs on the GLUT thread.
#pragma once

#include <quorlith/FramebufferObject.h>

#include <GL/glew.h>

// ---------------------------------------------------------------------------------------------
// State

struct SceneTranslation {
    float x;
    float y;
    float z;
};

constexpr int modeListSize = 10;
/// The layout the viewer starts with, and the one `framebuffer` is constructed from.
constexpr char startModeString[] = "rgba=4x8t depth=24t stencil=t";

extern FramebufferObject framebuffer;            ///< the viewer's one render target
extern const char* const modeList[modeListSize]; ///< layouts cycled by the space key
extern int modeCount;                            ///< number of entries of modeList
extern int modeIndex;                            ///< entry the space key selected last
extern bool multipleTargetMode;                  ///< multiple-render-target frame, else single
extern int framebufferWidth;                     ///< attachment width passed to initialize
extern int framebufferHeight;                    ///< attachment height passed to initialize
extern int windowWidth;                          ///< window width last seen by onReshape
extern int windowHeight;                         ///< window height last seen by onReshape
extern SceneTranslation sceneTranslation;        ///< teapot translation in eye space
extern float sceneRotationX;                     ///< teapot rotation about x, degrees
extern float sceneRotationY;                     ///< teapot rotation about y, degrees
extern bool framebufferReady;                    ///< the first display has called initialize
extern int mainWindow;                           ///< GLUT window identifier
extern bool fullscreenActive;                    ///< the window is in full-screen state
extern GLuint mrtProgram;                        ///< GLSL program of the multiple-target frame
extern bool mrtProgramBuilt;                     ///< mrtProgram built, or OpenGL 2.0 found missing
extern char fpsText[32];                         ///< frame-rate text drawn by the overlay
extern int fpsFrameCount;                        ///< frames since the last frame-rate update
extern int fpsCurrentTime;                       ///< GLUT elapsed time of this frame, ms
extern int fpsLastUpdateTime;                    ///< GLUT elapsed time of the last update, ms
extern int lastMouseX;                           ///< mouse x at the last button event or rotation
extern int lastMouseY;                           ///< mouse y at the last button event or rotation
extern int leftButtonCount;                      ///< left presses minus releases
extern int middleButtonCount;                    ///< middle presses minus releases
extern int rightButtonCount;                     ///< right presses minus releases
extern float panAnchorX;                         ///< previous x sum of a pan drag; 0 = none yet
extern float panAnchorY;                         ///< previous y sum of a pan drag; 0 = none yet
extern float zoomAnchor;                         ///< previous x sum of a zoom drag; 0 = none yet
extern long frameLimit;                          ///< swaps after which the program ends; 0 = never
extern long framesSwapped;                       ///< frames swapped so far

/// Attribute mask of every offscreen pass and caption block: the twenty attribute groups of
/// OpenGL 1.1, GL_CURRENT_BIT through GL_SCISSOR_BIT (GL_MULTISAMPLE_BIT is not among them).
constexpr GLbitfield allAttributeGroups = 0xFFFFF;

// ---------------------------------------------------------------------------------------------
// Start-up and frame loop

/// Prints the title block and the usage text.
void printTitleAndUsage();
/// Prints the OpenGL version, vendor and renderer of the current context.
void printOpenGlStrings();
/// What a -geometry argument gave, as XParseGeometry read it: `mask` says which of the values
/// it has (XValue, YValue, WidthValue, HeightValue); 0 when there was none.
struct WindowGeometry {
    int mask = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
};
/// Initialises GLUT with a copy of the argument count (unless a test did so already), opens the
/// window (at the size and position `geometry` gives, else 640 x 480 at 200, 100), initialises
/// GLEW and registers the callbacks. GLUT reads its own -geometry argument in `argv`;
/// `geometry` is the same argument as the program read it, so that only what it leaves out is
/// set here.
void setUpWindow(int argc, char** argv, const WindowGeometry& geometry = {});
/// Creates the object's GL objects on the first call, when the context is surely current.
void prepareFramebuffer();
/// Draws one whole frame into the back buffer without swapping it.
void drawFrame();
void onDisplay();
void onReshape(int width, int height);
void onIdle();
void onSpecialKey(int key, int x, int y);

// ---------------------------------------------------------------------------------------------
// Frames

/// Projection, light, transform and the teapot, as both frames draw it.
void drawTeapotScene();
/// One GL_QUADS quad from (x0, y0) to (x1, y1) showing the whole bound rectangle texture.
void drawAttachmentQuad(float x0, float y0, float x1, float y1);

/// A green caption at (x, y) of a caption projection.
struct Caption {
    const char* text;
    float x;
    float y;
};
/// Draws `count` captions in an orthographic projection 0..projectionWidth by 0..100, inside
/// an attribute bracket that leaves the caller's state as it was.
void drawCaptions(double projectionWidth, const Caption* captions, int count);

/// Teapot into color attachment 0 and depth; both shown side by side.
void drawSingleTargetFrame();
void drawSingleTargetCaptions();

/// Teapot into four color attachments at once, stencil planes into the fourth; five shown.
void drawMultipleTargetFrame();
void drawMultipleTargetCaptions();
/// Builds mrtProgram from the fragment shader that writes the three teapot images.
void buildMrtProgram();

// ---------------------------------------------------------------------------------------------
// Input and overlay

void onKeyboard(unsigned char key, int x, int y);
void onMouseButton(int button, int state, int x, int y);
void onMouseMotion(int x, int y);
/// Updates the frame-rate text every 50 ms and draws it near the bottom right.
void drawFrameRateOverlay();

// ---------------------------------------------------------------------------------------------
// Layouts

/// Whether a layout is shown by the multiple-render-target frame: four or more color
/// attachments and a stencil attachment, as the mode string alone says.
bool usesMultipleTargetFrame(const char* modeString);
/// Replaces the global framebuffer with a never-initialized one built from `modeString`, as if
/// it had been constructed from it, so that the next frame creates its GL objects. If the old
/// object holds GL names, a GL context must be current: its destructor deletes them.
void resetFramebuffer(const char* modeString);
/// Called after each swap: ends the program once frameLimit frames have been swapped.
void countSwappedFrame();
/// Reads one pending GL error and, if there is one, prints `format` filled with its GLU text.
void reportGlError(const char* format);
