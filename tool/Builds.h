// What one build of an object made, as the GL reports it, and the recording of a build: the
// report, the tour and the probe each keep one record per layout they build.
#pragma once

#include <quorlith/FramebufferObject.h>

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

/// What one build of the object made, as the GL reports it.
struct ModeRecord {
    int index = 0;                  ///< entry of the list the mode came from
    bool given = false;             ///< the --mode layout, not from a list; index means nothing
    std::string mode;               ///< the mode string
    GLenum status = 0;              ///< the object's framebuffer status; 0 if never checked
    int colorAttachments = 0;       ///< color attachments after the draw-buffer limit
    GLint colorInternalFormat = 0;  ///< of color attachment 0, asked of the GL; 0 if none
    GLint depthInternalFormat = 0;  ///< of the depth attachment, asked of the GL; 0 if none
    GLint colorSamples = 0;         ///< of multisample color renderbuffer 0, asked of the GL
    GLint depthSamples = 0;         ///< of the multisample depth renderbuffer, asked of the GL
    double buildMilliseconds = 0.0; ///< the rebuild until glFinish returned
    std::vector<std::string> lines; ///< every line the build printed
    std::string linesLost;          ///< why `lines` lacks some of them; "" when it has all

    bool complete() const { return status == GL_FRAMEBUFFER_COMPLETE_EXT; }
};

/// Fills in what `object`'s latest build made, as the GL reports it: the status, the color
/// attachment count, the internal formats of color attachment 0 and of the depth attachment,
/// and the samples of the multisample renderbuffers.
void recordWhatWasMade(const FramebufferObject& object, ModeRecord& record);
/// Runs `build`, timing it until glFinish returns and keeping every line it printed (and a GL
/// error it left) in `record`.
void recordBuild(ModeRecord& record, const std::function<void()>& build);
