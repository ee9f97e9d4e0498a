// What the real-GL tests of an object's lifetime ask the driver: the names an object holds and
// whether the current context still knows each as what it was made as.
#pragma once

#include <quorlith/FramebufferObject.h>

#include <vector>

namespace realgl {

// The names of an object's textures, renderbuffers, framebuffer and program, and whether the
// driver still knows each.
struct OwnedNames {
    explicit OwnedNames(const FramebufferObject& object) {
        for (int index = 0; index < object.colorAttachmentCount; ++index) {
            colors.push_back(object.colorAttachmentIds[index]);
        }
        framebuffer = object.framebufferId;
        depthStencil = object.depthStencilId;
        program = object.passThroughProgramId;
        colorIsTexture = object.colorIsTexture;
        depthIsTexture = object.depthIsTexture;
    }

    /// How many of the names the driver still knows as what they were made as.
    int alive() const {
        int count = 0;
        for (const GLuint color : colors) {
            count += colorIsTexture ? glIsTexture(color) : glIsRenderbufferEXT(color);
        }
        count += depthIsTexture ? glIsTexture(depthStencil) : glIsRenderbufferEXT(depthStencil);
        count += glIsFramebufferEXT(framebuffer);
        count += glIsProgramARB(program);
        return count;
    }
    int total() const { return static_cast<int>(colors.size()) + 3; }

    std::vector<GLuint> colors;
    GLuint framebuffer = 0;
    GLuint depthStencil = 0;
    GLuint program = 0;
    bool colorIsTexture = false;
    bool depthIsTexture = false;
};

} // namespace realgl
