// What the sources of FramebufferObject share and no caller sees: the console printer with its
// table of lines, and which context is current.
#pragma once

#include <quorlith/FramebufferObject.h>

#include <vector>

namespace quorlith::detail {

/// Prints the line `id` of the message table with its arguments to standard output and flushes
/// it, so that a pipe or a log keeps it even if the process dies later; a build that records
/// its lines (BuildMessageRecord) gets the id.
void printMessage(Message id, ...);

/// While one exists, the lines printed on this thread are recorded into `messages`, which it
/// clears first; a record made inside another for the same list neither clears it nor ends it.
class BuildMessageRecord {
  public:
    explicit BuildMessageRecord(std::vector<Message>& messages);
    ~BuildMessageRecord();
    BuildMessageRecord(const BuildMessageRecord&) = delete;
    BuildMessageRecord& operator=(const BuildMessageRecord&) = delete;

  private:
    std::vector<Message>* previous;
};

/// The context current on this thread, made current through GLX or EGL.
ContextIdentity currentContext();

/// Whether a context is current on this thread, made current through GLX or EGL.
bool contextIsCurrent();

/// Whether `context` is the context current on this thread, asking only the window system it
/// was made current through (for `none`: whether no context is current).
bool isCurrent(const ContextIdentity& context);

} // namespace quorlith::detail
