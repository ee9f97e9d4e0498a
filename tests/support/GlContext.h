// A real OpenGL context for tests: one double-buffered RGBA GLUT window with depth and stencil,
// like the viewer's, with GLEW loaded. Under Xvfb this is Mesa's llvmpipe.
#pragma once

#include <GL/glew.h>

#include <array>
#include <vector>

namespace testgl {

constexpr int windowWidth = 640;
constexpr int windowHeight = 480;

/// Opens the window and makes its context current; later calls do nothing. Returns the GLUT
/// window identifier.
int openWindow();

/// One RGBA pixel in 0..1.
using Rgba = std::array<float, 4>;

/// Reads a width x height block of the currently bound read framebuffer and read buffer, rows
/// from the bottom, as floats.
std::vector<Rgba> readPixels(int x, int y, int width, int height);

/// Mean color of a block, for probing a region with a tolerance.
Rgba meanColor(int x, int y, int width, int height);

/// Drains pending GL errors and returns the first one (GL_NO_ERROR if none).
GLenum takeGlError();

/// Puts back the state that the class, the viewer's frames and the tests change, so that what
/// one test leaves cannot leak into the next: the window's framebuffer and back buffer, no
/// program, texture unit 0 with no rectangle texture and GL_MODULATE, the capabilities off,
/// identity matrices with GL_MODELVIEW selected, the viewport over the whole window, white
/// current color, GL's default clear values, no pending error.
void resetState();

} // namespace testgl
