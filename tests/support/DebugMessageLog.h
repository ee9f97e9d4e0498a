// The debug callback the test contexts install and the messages it keeps: those of type error,
// undefined or deprecated behaviour, each with its source, type, id and severity. The GL comes
// from the context's loader (GLEW or libepoxy): include its header before this one. Each source
// file that includes it keeps a log of its own, so that two kinds of context never mix their
// messages.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace testgl {
namespace {

std::vector<std::string>& debugMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                               const GLchar* message, const void*) {
    // Performance hints and notifications are not faults of the caller.
    if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR &&
        type != GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR) {
        return;
    }
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "source 0x%x type 0x%x id %u severity 0x%x: ", source,
                  type, id, severity);
    debugMessages().push_back(prefix + std::string(message));
}

// The messages since the last call, and forgets them.
std::vector<std::string> takeLoggedDebugMessages() {
    std::vector<std::string> messages;
    messages.swap(debugMessages());
    return messages;
}

} // namespace
} // namespace testgl
