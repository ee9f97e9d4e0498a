// What one build of an object made, as the GL reports it, and the recording of a build: its
// time, the lines it printed and the GL error it left.
#include "Builds.h"

#include "GlQueries.h"
#include "StdoutCapture.h"
#include "Viewer.h"

#include <chrono>

void recordWhatWasMade(const FramebufferObject& object, ModeRecord& record) {
    record.status = object.status();
    if (object.initialized && object.hasColor) {
        record.colorAttachments = object.colorAttachmentCount;
        record.colorInternalFormat = attachedInternalFormat(object, GL_COLOR_ATTACHMENT0_EXT);
    }
    if (object.initialized && object.hasDepth) {
        record.depthInternalFormat = attachedInternalFormat(object, GL_DEPTH_ATTACHMENT_EXT);
    }
    if (object.isMultisampled()) {
        if (object.hasColor) {
            record.colorSamples = renderbufferSamples(object.multisampleColorIds[0]);
        }
        if (object.hasDepth) {
            record.depthSamples = renderbufferSamples(object.multisampleDepthStencilId);
        }
    }
}

void recordBuild(ModeRecord& record, const std::function<void()>& build) {
    quorlith::StdoutCapture output;
    const auto start = std::chrono::steady_clock::now();
    build();
    glFinish();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    reportGlError("OpenGL ERROR after FBO initialization: %s\n");
    record.lines = output.finishLines();
    record.linesLost = output.failure();
    record.buildMilliseconds = elapsed.count();
}
