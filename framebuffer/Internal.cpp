// The helpers the sources of FramebufferObject share (see Internal.h), and the one test of
// whether the object may touch GL in the context current now.
#include "Internal.h"

#include <EGL/egl.h>
#include <GL/glx.h>

#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace quorlith::detail {

namespace {

// Pairs a message id with its printf format. Lines are found by comparing ids, so their order in
// the table is free and an id must not be turned into an index.
struct MessageLine {
    Message id;
    // The conversions here are a contract with the callers of printMessage: its variadic arguments
    // are not checked against them. The levelLimit line, for example, takes three ints: width,
    // height and the number of levels.
    const char* format;
};
// Every line the class prints, byte for byte. Callers tell lines apart by id, not by text.
constexpr MessageLine messageLines[] = {
    {Message::missingFramebufferObject,
     "ERROR: FramebufferObject - GL_EXT_framebuffer_object not supported!\n"},
    {Message::missingPackedDepthStencil,
     "ERROR: FramebufferObject - GL_EXT_packed_depth_stencil not supported!\n"},
    {Message::missingMultiDrawArrays,
     "ERROR: FramebufferObject - GLEW_EXT_multi_draw_arrays not supported!\n"},
    {Message::missingTextureRectangle,
     "ERROR: FramebufferObject - GL_ARB_texture_rectangle not supported!\n"},
    {Message::missingFragmentProgram,
     "ERROR: FramebufferObject - GL_ARB_fragment_program not supported!\n"},
    {Message::missingFramebufferMultisample,
     "ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not supported!\n"},
    {Message::missingFramebufferBlit,
     "ERROR: FramebufferObject - GL_EXT_framebuffer_blit not supported!\n"},
    {Message::missingCoreFramebuffer,
     "ERROR: FramebufferObject - GL_ARB_framebuffer_object not supported!\n"},
    {Message::drawBufferLimit,
     "WARNING: FramebufferObject::initialize - this machine only supports up to %d draw "
     "buffers. Reset number of color attachments!\n"},
    {Message::glErrorAfterBuild, "OpenGL ERROR after FBO initialization: %s\n"},
    {Message::depthResetForStencil,
     "WARNING: reset internal depth attachment format to 24 Bit [GL_DEPTH_STENCIL_EXT], "
     "otherwise stencil attachment won't work!\n"},
    {Message::stencilWithoutDepth,
     "ERROR: FBO stencil attachment is currently only supported in combination with a depth "
     "attachment: 24 Bit depth attachment + 8 Bit stencil attachment. See "
     "EXT_packed_depth_stencil specifications for details!\n"},
    {Message::framebufferStatus, "FramebufferObject ERROR: %s\n"},
    {Message::sampleLimit, "WARNING: FramebufferObject::initialize - this machine only supports "
                           "up to %d samples. Reset number of samples!\n"},
    {Message::outsideOwnContext, "ERROR: FramebufferObject::%s - called outside the OpenGL "
                                 "context the object was built in; such calls do nothing\n"},
    {Message::nestedBeginRendering,
     "ERROR: FramebufferObject::beginRendering - already rendering into this object; call "
     "endRendering first (the pairs do not nest)\n"},
    {Message::resizeToNoSize, "ERROR: FramebufferObject::resize - %d x %d is no size: width and "
                              "height start at 1; nothing changed\n"},
    {Message::resizeBeyondLimit,
     "ERROR: FramebufferObject::resize - %d x %d is larger than this GL makes these attachments "
     "(%d x %d at most); nothing changed\n"},
    {Message::readOutsideAttachment,
     "ERROR: FramebufferObject::%s - the region of %d x %d pixels at (%d, %d) is not inside the "
     "%d x %d attachment\n"},
    {Message::readDepthAsType, "ERROR: FramebufferObject::%s - the depth attachment cannot be "
                               "read as GL_DEPTH_COMPONENT of type 0x%04X\n"},
    {Message::readColorAsFormat, "ERROR: FramebufferObject::%s - color attachment %d (%s) cannot "
                                 "be read as format 0x%04X, type 0x%04X\n"},
    {Message::clearWithoutValue, "ERROR: FramebufferObject::clearColorAttachment - no clear value "
                                 "given for color attachment %d\n"},
    {Message::clearOfAnotherKind, "ERROR: FramebufferObject::clearColorAttachment - color "
                                  "attachment %d (%s) cannot be cleared with %s values\n"},
    {Message::clearWithoutClearBuffer, "ERROR: FramebufferObject::clearColorAttachment - "
                                       "glClearBuffer not supported (OpenGL 3.0)\n"},
    {Message::readsMadeAtStart, "WARNING: FramebufferObject::%s - GL_ARB_pixel_buffer_object or "
                                "GL_ARB_sync not supported: reads are made at their start\n"},
    {Message::finishWithoutRead, "ERROR: FramebufferObject::finishRead - the handle holds no read "
                                 "(finished already, moved from, or its start was refused)\n"},
    {Message::finishAfterObjectGone, "ERROR: FramebufferObject::finishRead - the object that "
                                     "started the read is gone, and the read with it\n"},
    {Message::finishOfAnotherObject,
     "ERROR: FramebufferObject::finishRead - the read was started by another object\n"},
    {Message::finishAfterReadEnded, "ERROR: FramebufferObject::finishRead - the read was ended by "
                                    "%s before it was finished\n"},
    {Message::finishWithoutMemory,
     "ERROR: FramebufferObject::finishRead - no memory to copy the pixels into\n"},
    {Message::finishWaitFailed,
     "ERROR: FramebufferObject::finishRead - waiting for the read failed\n"},
    {Message::compareWithoutDepthTexture,
     "WARNING: FramebufferObject::initialize - the compare function needs a depth texture, which "
     "this layout has not: it has no effect\n"},
    {Message::integerSampleLimit,
     "WARNING: FramebufferObject::initialize - this machine only supports up to %d samples for "
     "integer color. Reset number of samples!\n"},
    {Message::cubeNeedsSquareSize, "ERROR: FramebufferObject::initialize - a cube map layout "
                                   "needs a square size, not %d x %d; nothing built\n"},
    {Message::layersWithoutLayers, "WARNING: FramebufferObject::initialize - layers=%d needs "
                                   "target=2darray, 3d or cubearray; one layer made\n"},
    {Message::layerLimit, "WARNING: FramebufferObject::initialize - this machine only supports "
                          "up to %d layers. Reset number of layers!\n"},
    {Message::rectangleLevels, "WARNING: FramebufferObject::initialize - rectangle textures have "
                               "one level; levels ignored\n"},
    {Message::levelLimit, "WARNING: FramebufferObject::initialize - %d x %d has %d mip levels. "
                          "Reset number of levels!\n"},
    {Message::allLayersRefused, "ERROR: FramebufferObject::setRenderLayer - all layers refused: "
                                "%s; nothing changed\n"},
    {Message::layerRefused, "ERROR: FramebufferObject::setRenderLayer - layer %d refused: the "
                            "layout has %d at this level; nothing changed\n"},
    {Message::levelRefused, "ERROR: FramebufferObject::setRenderLevel - level %d refused: the "
                            "layout has %d levels; nothing changed\n"},
    {Message::resizeNotSquare, "ERROR: FramebufferObject::resize - %d x %d is not square, as a "
                               "cube map layout needs; nothing changed\n"},
    {Message::missingTextureArray,
     "ERROR: FramebufferObject - GL_EXT_texture_array not supported!\n"},
    // OpenGL ES
    {Message::missingOpenGLES3, "ERROR: FramebufferObject - OpenGL ES 3.0 not supported!\n"},
    {Message::missingColorBufferFloat,
     "ERROR: FramebufferObject - GL_EXT_color_buffer_float not supported!\n"},
    {Message::missingColorBufferHalfFloat,
     "ERROR: FramebufferObject - GL_EXT_color_buffer_half_float not supported!\n"},
    {Message::esColorWithAlpha, "WARNING: FramebufferObject::initialize - OpenGL ES renders into "
                                "no %s here. Color attachments made as %s!\n"},
    {Message::esFloatDepth, "WARNING: FramebufferObject::initialize - OpenGL ES has no 32 Bit "
                            "integer depth. Depth attachment made as GL_DEPTH_COMPONENT32F!\n"},
    {Message::esRectangleTarget,
     "ERROR: FramebufferObject - target=rect: OpenGL ES has no rectangle textures, nothing built "
     "(target=2d builds 2D textures)\n"},
    {Message::esReadColorPair,
     "ERROR: FramebufferObject::readColorAttachment - OpenGL ES reads this attachment as format "
     "0x%04X type 0x%04X or 0x%04X 0x%04X, not 0x%04X 0x%04X\n"},
    {Message::esReadDepthType, "ERROR: FramebufferObject::readDepthAttachment - OpenGL ES reads "
                               "this attachment as type 0x%04X, not 0x%04X\n"},
    {Message::esReadDepthMissing, "ERROR: FramebufferObject::readDepthAttachment - OpenGL ES "
                                  "reads no depth without GL_NV_read_depth\n"},
    {Message::esColorEntryMadeAs, "WARNING: FramebufferObject::initialize - OpenGL ES renders "
                                  "into no %s here. Color attachment %d made as %s!\n"},
    {Message::missingCubeMapArray,
     "ERROR: FramebufferObject - GL_OES_texture_cube_map_array not supported!\n"},
    // Desktop OpenGL again
    {Message::missingDesktopCubeMapArray,
     "ERROR: FramebufferObject - GL_ARB_texture_cube_map_array not supported!\n"},
    {Message::vouchBroken,
     "ERROR: quorlith::VouchedContext - the context current when it was made is not current any "
     "more; the calls made while it lives ask the window system again\n"},
};
// Compares counts, not ids: a new Message value needs a line of its own carrying that id, and
// messageCount must grow with it.
static_assert(std::size(messageLines) == messageCount, "one line per message id");

// The list that printMessage adds ids to, or null while nothing is recorded on this thread. It
// does not own the list; each BuildMessageRecord puts back the pointer it found.
thread_local std::vector<Message>* recordedMessages = nullptr;

} // namespace

// The arguments after `id` must match, in number and type, the conversions of the format that
// messageFormat finds for it. A wrong argument is undefined behaviour in vprintf, not a reported
// error.
void printMessage(Message id, ...) {
    va_list arguments;
    va_start(arguments, id);
    std::vprintf(messageFormat(id), arguments);
    va_end(arguments);
    std::fflush(stdout);
    // The id goes to one list, that of the innermost record. While a record for another list is
    // alive, the outer list misses the lines printed; it receives ids again once the inner record
    // ends.
    if (recordedMessages != nullptr) {
        recordedMessages->push_back(id);
    }
}

// The initializer saves the current target before the body replaces it, which is what lets records
// nest. `messages` is held by address and must outlive this record.
BuildMessageRecord::BuildMessageRecord(std::vector<Message>& messages)
    : previous(recordedMessages) {
    // If the enclosing record already fills this very list, clearing it would lose the ids
    // collected so far. In that case recording simply goes on into the same list.
    if (previous != &messages) {
        messages.clear();
    }
    recordedMessages = &messages;
}

// Puts back the saved pointer, so records must end in the reverse order of their making and on the
// thread that made them. After an inner record for the same list this restores that same list, and
// the outer one keeps recording.
BuildMessageRecord::~BuildMessageRecord() {
    recordedMessages = previous;
}

// A context is made current through GLX by windowed programs and through EGL by headless ones
// (its surfaceless platform); GLX is asked first, so a GLX program never loads EGL's state.
ContextIdentity currentContext() {
    if (const GLXContext glx = glXGetCurrentContext(); glx != nullptr) {
        // The API is stored beside the handle so that isCurrent knows which window system to ask
        // later, and two handles are compared only within one API.
        return {ContextIdentity::Api::glx, glx};
    }
    if (const EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT) {
        return {ContextIdentity::Api::egl, egl};
    }
    // Neither API has a current context. contextIsCurrent relies on a default-made identity having
    // the api `none`.
    return {};
}

bool contextIsCurrent() {
    return currentContext().api != ContextIdentity::Api::none;
}

// Compares the stored handle with what its own API reports now. If that API has no current
// context, its null answer differs from the stored handle and the result is false.
bool isCurrent(const ContextIdentity& context) {
    switch (context.api) {
    case ContextIdentity::Api::glx:
        return static_cast<const void*>(glXGetCurrentContext()) == context.handle;
    case ContextIdentity::Api::egl:
        return static_cast<const void*>(eglGetCurrentContext()) == context.handle;
    case ContextIdentity::Api::none:
        break;
    }
    // Reached for an identity recorded without a context. It matches when both GLX and EGL report
    // nothing current, so here true means that there is no context, not that GL may be called;
    // mayDeleteOwnedObjects excludes this case itself.
    return !contextIsCurrent();
}

} // namespace quorlith::detail

namespace {

// The vouches alive on this thread, innermost first through their `enclosing` links.
thread_local const quorlith::VouchedContext* innermostVouch = nullptr;

} // namespace

// Asks the window system once and keeps the answer. While this vouch is the innermost one on the
// thread, ownContextIsCurrent compares against that stored identity, so the caller must keep the
// same context current for as long as the vouch lives.
quorlith::VouchedContext::VouchedContext()
    : context(detail::currentContext()), enclosing(innermostVouch) {
    // `enclosing` was read from this variable in the initializer list. Setting it any earlier
    // would link the vouch to itself and lose the outer one.
    innermostVouch = this;
}

// Unlinks by restoring the outer vouch, which is right when vouches end innermost first and on
// their own thread. Ended in another order, the thread would be left pointing at a vouch that is
// gone.
quorlith::VouchedContext::~VouchedContext() {
    innermostVouch = enclosing;
}

// Names are per context: in any other context the object's numbers name that context's objects,
// or nothing. A context sharing objects with the object's own is another context too.
bool FramebufferObject::inOwnContext(const char* operation) const {
    // An object owning no GL objects has no names that could be mistaken for another context's, so
    // it passes without a question to the window system. The order of the two tests saves that
    // question.
    if (!ownsGlObjects() || ownContextIsCurrent()) {
        return true;
    }
    reportForeignContext(operation);
    return false;
}

// Only the window system the object's context was made current through is asked: a thread has
// one current context, so if that API does not name it, no other API's answer could. A GLX
// program never loads EGL's state for it, and an EGL one pays one question, not two.
bool FramebufferObject::ownContextIsCurrent() const {
    // The innermost vouch decides alone; outer ones are not consulted. A vouch made for another
    // context therefore gives false here, which is the right answer while that context is current.
    const quorlith::VouchedContext* vouch = innermostVouch;
    if (vouch == nullptr) {
        return quorlith::detail::isCurrent(ownContext);
    }
#ifdef QUORLITH_CHECK_VOUCHES
    // With this check built in, the vouch itself is tested against the window system on every
    // call. That gives up the saving a vouch is for, in exchange for noticing a context switched
    // during its life.
    if (!quorlith::detail::isCurrent(vouch->context)) {
        // The flag belongs to the vouch, so a broken one prints a single line however many calls
        // and objects meet it. Each of those calls still falls back to asking for the object's own
        // context.
        if (!vouch->brokenReported) {
            quorlith::detail::printMessage(quorlith::Message::vouchBroken);
            vouch->brokenReported = true;
        }
        return quorlith::detail::isCurrent(ownContext);
    }
#endif
    // Two stored identities are compared and no GLX or EGL call is made. The answer is as good as
    // the caller's promise that the vouched context stayed current.
    return vouch->context == ownContext;
}

// Prints for the first refused operation and then stays silent while the flag is set, so a render
// loop in the wrong context does not flood the output. inOwnContext and mayDeleteOwnedObjects
// share the flag: a line printed for one also silences the other.
void FramebufferObject::reportForeignContext(const char* operation) const {
    if (!foreignContextReported) {
        quorlith::detail::printMessage(quorlith::Message::outsideOwnContext, operation);
        foreignContextReported = true;
    }
}

// Stricter than inOwnContext: an object that owns nothing gets false here, since there is nothing
// to delete, while inOwnContext lets it pass.
bool FramebufferObject::mayDeleteOwnedObjects(const char* operation) const {
    if (!ownsGlObjects()) {
        return false;
    }
    // The test for `none` must stand beside the other one. Without a vouch, isCurrent answers true
    // for a `none` identity when no context is current, and deleting would then call GL with no
    // context at all.
    if (ownContext.api != quorlith::detail::ContextIdentity::Api::none && ownContextIsCurrent()) {
        return true;
    }
    // With some other context current the caller has made a mistake worth a line. With none
    // current, as when the context went away before the object, the refusal is silent.
    if (quorlith::detail::contextIsCurrent()) {
        reportForeignContext(operation);
    }
    return false;
}

// Searches the table from the top; the first line with the id wins. The string is a literal, so
// the pointer stays valid for the whole run and the caller must not free it.
const char* quorlith::messageFormat(Message id) {
    for (const auto& line : detail::messageLines) {
        if (line.id == id) {
            return line.format;
        }
    }
    // Reached when no line has the id. The result is still a valid string, so printMessage can
    // hand it to vprintf without a null test.
    return "";
}

// Looks for the id, not the text, so the wording of a line may change without affecting callers.
// An id recorded several times gives the same answer as one recorded once.
bool FramebufferObject::printedInLatestBuild(quorlith::Message id) const {
    for (const quorlith::Message printed : buildMessages) {
        if (printed == id) {
            return true;
        }
    }
    return false;
}
