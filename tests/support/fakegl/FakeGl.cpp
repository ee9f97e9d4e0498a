// The scripted fake GL: definitions of the GL 1.1 and GLU functions and of the GLEW entry-point
// pointers and extension flags that FramebufferObject uses (see FakeGl.h).
//
// The GL functions are defined here under their own extern "C" names, so the linker takes them
// in place of libGL's; the GLEW entry points are GLEW's global function pointers, initialised
// to the fakes below. A call the class makes that is not defined here fails to link, which is
// how a new GL dependency of the class shows up in this suite.
#include "FakeGl.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>

namespace fakegl {
namespace {

// What the fake keeps of the GL objects: the internal format of every texture and renderbuffer
// image, the sample count of every multisample renderbuffer, the current bindings, the object on
// each attachment point of each framebuffer, each framebuffer's read and draw buffer, and the
// capabilities enabled.
struct Attached {
    // Selects the map that `name` is looked up in: textureFormats when true, renderbufferFormats
    // when false. The two kinds are kept apart because a name says nothing about its kind.
    bool isTexture;
    GLuint name;
};

// Everything the fakes remember between calls. One instance serves the whole process, and reset()
// assigns a new State over it, so a member added here with a default value is covered by reset()
// without further work.
struct State {
    Script script;
    std::vector<Call> log;
    // Shared by all kinds of object and started at 1 because 0 means no object in GL. Fresh names
    // therefore differ between kinds: a texture made first is 1 and a framebuffer made next is 2,
    // so a test can tell them apart in the log.
    GLuint nextName = 1;
    /// Deleted names by kind ("Textures", "FramebuffersEXT", ...), handed out again when the
    /// script asks for reuse.
    std::map<std::string, std::set<GLuint>> freedNames;
    // Texture name to internal format, one per texture: an image given for another level or cube
    // face overwrites the entry.
    std::map<GLuint, GLint> textureFormats;
    std::map<GLuint, GLint> renderbufferFormats;
    // Zero for storage made without samples, which attachedStatus() takes as not multisampled.
    std::map<GLuint, GLsizei> renderbufferSamples;
    GLuint boundTexture = 0;
    GLuint boundRenderbuffer = 0;
    GLuint boundFramebuffer = 0; ///< the draw binding, which attachments go to
    GLuint boundReadFramebuffer = 0;
    // Keyed by framebuffer, then by attachment point. Detaching by attaching name 0 overwrites the
    // entry with name 0 and does not remove it, so the walk in attachedStatus() still visits the
    // point.
    std::map<GLuint, std::map<GLenum, Attached>> attachments;
    std::map<GLuint, GLenum> readBuffers;
    std::map<GLuint, GLenum> drawBuffers;
    // Holds just the parameters that glPixelStorei has set; pixelStoreValue() supplies the
    // defaults for the others.
    std::map<GLenum, GLint> pixelStore;
    /// The pixel-store parameters as the latest glReadPixels found them.
    std::map<GLenum, GLint> pixelStoreAtLastRead;
    std::set<GLenum> enabled; ///< what glEnable turned on and no glDisable off since
    /// glXGetCurrentContext and eglGetCurrentContext calls since the last reset or clearLog.
    std::size_t windowSystemQueries = 0;
    /// Draw buffers 1..15 of each framebuffer (slot 0 is drawBuffers).
    std::map<GLuint, std::map<int, GLenum>> moreDrawBuffers;
    GLuint boundPackBuffer = 0;
    std::map<GLuint, GLsizeiptr> bufferSizes;
    std::set<GLuint> liveBuffers;
    std::set<std::uintptr_t> liveFences;
    std::uintptr_t nextFence = 1;
};

// A function-local static is constructed on first use, so the fakes can be called from another
// file's static initialiser. The instance stays at one address for the whole run, although reset()
// replaces its contents.
State& state() {
    static State instance;
    return instance;
}

// Appends one entry to the log, with the arguments as the numbers that args() makes of them.
// Pointers have to be turned into numbers by the caller, which is why many fakes pass 1 or 0 for a
// data pointer.
template <typename... Values> void record(const char* name, Values... values) {
    state().log.push_back({name, args(values...), {}});
}

// The kind of object a glGen* or glDelete* call is about: its name without the verb.
std::string kindOf(const std::string& name, const std::string& verb) {
    // Both "glGenTextures" without "glGen" and "glDeleteTextures" without "glDelete" give
    // "Textures", which is how a deletion and a later generation meet in one freedNames set. The
    // suffix stays: names freed as "FramebuffersEXT" are not offered to a "Framebuffers" request.
    // `name` must begin with `verb`, since the text removed is not checked.
    return name.substr(verb.size());
}

// glGen*: writes names and records them after the count. A reusing driver takes the smallest
// freed name of the kind first; otherwise every name is fresh.
void generate(const char* name, GLsizei count, GLuint* names) {
    // The count goes first and the names follow, so a first call for two textures is logged with
    // the arguments 2, 1, 2.
    Call call{name, {static_cast<double>(count)}, {}};
    // The reference stays valid through the loop, as a std::map does not move its elements.
    // Looking up a kind for the first time creates its empty set.
    std::set<GLuint>& freed = state().freedNames[kindOf(name, "glGen")];
    for (GLsizei i = 0; i < count; ++i) {
        if (state().script.reusesFreedNames && !freed.empty()) {
            // The set is ordered, so its first element is the smallest name. It has to be copied
            // out before the erase, which invalidates the iterator.
            names[i] = *freed.begin();
            freed.erase(freed.begin());
        } else {
            names[i] = state().nextName++;
        }
        call.args.push_back(names[i]);
    }
    // Logged last because the entry includes the names handed out above.
    state().log.push_back(call);
}

// glDelete*: records the names after the count; the names become free for reuse (0 is no name).
void remove(const char* name, GLsizei count, const GLuint* names) {
    Call call{name, {static_cast<double>(count)}, {}};
    std::set<GLuint>& freed = state().freedNames[kindOf(name, "glDelete")];
    for (GLsizei i = 0; i < count; ++i) {
        call.args.push_back(names[i]);
        // Zero is still logged but must stay out of the set: a reusing script would otherwise hand
        // it out as a new object. A name deleted twice is kept once.
        if (names[i] != 0) {
            freed.insert(names[i]);
        }
    }
    state().log.push_back(call);
}

// Derives a status from what is attached, for when the script has no status queued. Points are
// visited in the order of their enum values, and a rejected format ends the walk at once, so it
// wins over a multisampled renderbuffer found before or after it. With nothing attached the answer
// is complete.
GLenum attachedStatus(GLuint framebuffer) {
    State& s = state();
    bool multisampled = false;
    for (const auto& [point, object] : s.attachments[framebuffer]) {
        const auto& formats = object.isTexture ? s.textureFormats : s.renderbufferFormats;
        const auto format = formats.find(object.name);
        // An object without a recorded format, such as name 0 or a texture that has no image yet,
        // cannot be rejected.
        if (format != formats.end() && s.script.rejectedFormats.count(format->second) != 0) {
            return s.script.rejectedStatus;
        }
        // The index operator adds a count of 0 for a renderbuffer that was given no storage, so it
        // reads as single-sampled.
        if (!object.isTexture && s.renderbufferSamples[object.name] > 0) {
            multisampled = true;
        }
    }
    // Decided after the loop, so that a rejected format at a later point can still override it.
    return multisampled ? s.script.multisampleStatus : GL_FRAMEBUFFER_COMPLETE_EXT;
}

// The buffer set for the framebuffer, or GL's initial value: the back buffer for the window's
// framebuffer 0, the first colour attachment for a framebuffer object. The lookup uses find, so
// asking does not add an entry.
GLenum bufferOf(const std::map<GLuint, GLenum>& buffers, GLuint framebuffer) {
    const auto buffer = buffers.find(framebuffer);
    if (buffer != buffers.end()) {
        return buffer->second;
    }
    return framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0_EXT;
}

// GLEW entry points. The framebuffer ones exist twice, as EXT_framebuffer_object's and as the
// core ones of OpenGL 3.0, which behave alike and are recorded under their own names.

// The names calls are recorded under, one pair (EXT, core) per entry point.
struct EntryNames {
    const char* genFramebuffers;
    const char* bindFramebuffer;
    const char* deleteFramebuffers;
    const char* framebufferTexture2D;
    const char* framebufferRenderbuffer;
    const char* checkFramebufferStatus;
    const char* genRenderbuffers;
    const char* bindRenderbuffer;
    const char* renderbufferStorage;
    const char* renderbufferStorageMultisample;
    const char* blitFramebuffer;
    const char* deleteRenderbuffers;
    const char* bindBuffer;
};
// The initialisers are matched to the EntryNames fields by position, so a new entry point has to
// be inserted at the same place in the struct and in both tables. The object has static storage,
// which lets the templates below take it as a reference argument.
constexpr EntryNames extNames = {"glGenFramebuffersEXT",
                                 "glBindFramebufferEXT",
                                 "glDeleteFramebuffersEXT",
                                 "glFramebufferTexture2DEXT",
                                 "glFramebufferRenderbufferEXT",
                                 "glCheckFramebufferStatusEXT",
                                 "glGenRenderbuffersEXT",
                                 "glBindRenderbufferEXT",
                                 "glRenderbufferStorageEXT",
                                 "glRenderbufferStorageMultisampleEXT",
                                 "glBlitFramebufferEXT",
                                 "glDeleteRenderbuffersEXT",
                                 "glBindBufferARB"};
constexpr EntryNames coreNames = {"glGenFramebuffers",
                                  "glBindFramebuffer",
                                  "glDeleteFramebuffers",
                                  "glFramebufferTexture2D",
                                  "glFramebufferRenderbuffer",
                                  "glCheckFramebufferStatus",
                                  "glGenRenderbuffers",
                                  "glBindRenderbuffer",
                                  "glRenderbufferStorage",
                                  "glRenderbufferStorageMultisample",
                                  "glBlitFramebuffer",
                                  "glDeleteRenderbuffers",
                                  "glBindBuffer"};

// The name table is a template parameter because GLEW's pointers are plain function pointers with
// no room for extra data. Each instantiation is a separate function with its own address, one that
// logs EXT names and one that logs core names, while both work on the same State.
template <const EntryNames& names> void GLAPIENTRY genFramebuffers(GLsizei n, GLuint* made) {
    generate(names.genFramebuffers, n, made);
}
template <const EntryNames& names>
void GLAPIENTRY bindFramebuffer(GLenum target, GLuint framebuffer) {
    record(names.bindFramebuffer, target, framebuffer);
    // The two tests overlap on purpose: GL_FRAMEBUFFER passes both and sets both bindings,
    // GL_DRAW_FRAMEBUFFER passes the first alone and GL_READ_FRAMEBUFFER the second alone.
    if (target != GL_READ_FRAMEBUFFER_EXT) {
        state().boundFramebuffer = framebuffer;
    }
    if (target != GL_DRAW_FRAMEBUFFER_EXT) {
        state().boundReadFramebuffer = framebuffer;
    }
}
template <const EntryNames& names>
void GLAPIENTRY deleteFramebuffers(GLsizei n, const GLuint* deleted) {
    remove(names.deleteFramebuffers, n, deleted);
}
template <const EntryNames& names>
void GLAPIENTRY framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                     GLuint texture, GLint level) {
    record(names.framebufferTexture2D, target, attachment, textarget, texture, level);
    // Replaces whatever was on the point, texture or renderbuffer. The level and the texture
    // target are kept in the log entry alone.
    state().attachments[state().boundFramebuffer][attachment] = {true, texture};
}
template <const EntryNames& names>
void GLAPIENTRY framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                        GLuint renderbuffer) {
    record(names.framebufferRenderbuffer, target, attachment, renderbuffertarget, renderbuffer);
    state().attachments[state().boundFramebuffer][attachment] = {false, renderbuffer};
}
template <const EntryNames& names> GLenum GLAPIENTRY checkFramebufferStatus(GLenum target) {
    record(names.checkFramebufferStatus, target);
    // Scripted statuses come first, one used up per check, whatever is attached. With two queued,
    // the third check is the first to look at the attachments.
    std::deque<GLenum>& statuses = state().script.statuses;
    if (!statuses.empty()) {
        const GLenum status = statuses.front();
        statuses.pop_front();
        return status;
    }
    // GL_FRAMEBUFFER asks about the draw binding, so the read binding matters for the explicit
    // read target alone.
    return attachedStatus(target == GL_READ_FRAMEBUFFER_EXT ? state().boundReadFramebuffer
                                                            : state().boundFramebuffer);
}
template <const EntryNames& names> void GLAPIENTRY genRenderbuffers(GLsizei n, GLuint* made) {
    generate(names.genRenderbuffers, n, made);
}
template <const EntryNames& names>
void GLAPIENTRY bindRenderbuffer(GLenum target, GLuint renderbuffer) {
    record(names.bindRenderbuffer, target, renderbuffer);
    state().boundRenderbuffer = renderbuffer;
}
template <const EntryNames& names>
void GLAPIENTRY renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width,
                                    GLsizei height) {
    record(names.renderbufferStorage, target, internalformat, width, height);
    // Storage belongs to the bound renderbuffer, so the binding call has to come first. The format
    // is kept signed so that it can be compared with texture formats, which GL passes as GLint.
    state().renderbufferFormats[state().boundRenderbuffer] = static_cast<GLint>(internalformat);
    // Clears an earlier sample count: a renderbuffer given multisample storage and then plain
    // storage must stop counting as multisampled.
    state().renderbufferSamples[state().boundRenderbuffer] = 0;
}
template <const EntryNames& names>
void GLAPIENTRY renderbufferStorageMultisample(GLenum target, GLsizei samples,
                                               GLenum internalformat, GLsizei width,
                                               GLsizei height) {
    record(names.renderbufferStorageMultisample, target, samples, internalformat, width, height);
    state().renderbufferFormats[state().boundRenderbuffer] = static_cast<GLint>(internalformat);
    // A request for 0 samples is stored as it is and reads as single-sampled in attachedStatus().
    state().renderbufferSamples[state().boundRenderbuffer] = samples;
}
template <const EntryNames& names>
void GLAPIENTRY blitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                                GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask,
                                GLenum filter) {
    // The log is the sole effect, as the fake holds no pixels to copy. The source rectangle takes
    // arguments 0 to 3, the destination 4 to 7, the mask 8 and the filter 9.
    record(names.blitFramebuffer, srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask,
           filter);
}
template <const EntryNames& names>
void GLAPIENTRY deleteRenderbuffers(GLsizei n, const GLuint* deleted) {
    remove(names.deleteRenderbuffers, n, deleted);
    // As in GL, deleting the bound renderbuffer binds 0.
    for (GLsizei i = 0; i < n; ++i) {
        if (deleted[i] == state().boundRenderbuffer) {
            state().boundRenderbuffer = 0;
        }
    }
}
template <const EntryNames& names> void GLAPIENTRY bindBuffer(GLenum target, GLuint buffer) {
    record(names.bindBuffer, target, buffer);
    if (target == GL_PIXEL_PACK_BUFFER) {
        state().boundPackBuffer = buffer;
    }
}

// Buffer objects and fences, for the reads that do not wait: each kept as its name and size, a
// buffer's contents read back as its name's low byte, so a test sees which buffer a read took.
// The compatibility path uses ARB_vertex_buffer_object's names, the core path the core ones.
constexpr const char* bufferNames[2][4] = {
    {"glGenBuffersARB", "glDeleteBuffersARB", "glBufferDataARB", "glGetBufferSubDataARB"},
    {"glGenBuffers", "glDeleteBuffers", "glBufferData", "glGetBufferSubData"}};

// The template argument picks the row of bufferNames: 0 records the ARB names, 1 the core ones.
template <int core> void GLAPIENTRY genBuffers(GLsizei n, GLuint* made) {
    generate(bufferNames[core][0], n, made);
    // The live set is kept beside the log so that liveBuffers() can count the buffers not yet
    // deleted. It has to follow generate(), which fills in the names.
    state().liveBuffers.insert(made, made + n);
}
template <int core> void GLAPIENTRY deleteBuffers(GLsizei n, const GLuint* deleted) {
    remove(bufferNames[core][1], n, deleted);
    for (GLsizei i = 0; i < n; ++i) {
        // Erasing a name that is not in the set does nothing, so 0 and repeated names leave the
        // count correct.
        state().liveBuffers.erase(deleted[i]);
    }
}
template <int core>
void GLAPIENTRY bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // The data pointer is logged as 1 or 0, since its address would change from run to run. Usual
    // readback storage, allocated without contents, shows 0.
    record(bufferNames[core][2], target, size, data != nullptr ? 1 : 0, usage);
    if (target == GL_PIXEL_PACK_BUFFER) {
        // The size is filed under the buffer bound for packing at this moment; storage given
        // through another target is logged without being tracked.
        state().bufferSizes[state().boundPackBuffer] = size;
    }
}
template <int core>
void GLAPIENTRY getBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data) {
    record(bufferNames[core][3], target, offset, size);
    if (target == GL_PIXEL_PACK_BUFFER && data != nullptr) {
        // Every byte gets the same value, so the offset makes no difference to the result. Buffer
        // 5 reads back as bytes of 5, and buffer 258 as bytes of 2, because 258 & 0xFF is 2; names
        // 256 apart look alike.
        std::fill_n(static_cast<unsigned char*>(data), size,
                    static_cast<unsigned char>(state().boundPackBuffer & 0xFF));
    }
}

// OpenGL ES reads a buffer by mapping it: the mapping holds what getBufferSubData would copy.
void* GLAPIENTRY mapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length,
                                GLbitfield access) {
    record("glMapBufferRange", target, offset, length, access);
    // Static so that the returned pointer outlives the call. There is one mapping for all buffers:
    // the next glMapBufferRange refills it and may move it, which ends the use of an earlier
    // pointer.
    static std::vector<unsigned char> mapping;
    // Sized to `length` and not to the buffer, so a caller may read exactly the bytes it asked
    // for. The offset and access bits are in the log alone.
    mapping.assign(static_cast<std::size_t>(length),
                   static_cast<unsigned char>(state().boundPackBuffer & 0xFF));
    return mapping.data();
}
GLboolean GLAPIENTRY unmapBuffer(GLenum target) {
    record("glUnmapBuffer", target);
    // GL_TRUE tells the caller that the contents stayed intact while mapped; the fake has no way
    // to script a loss.
    return GL_TRUE;
}

// Hands out a counter value dressed as a GLsync, which must not be dereferenced. The counter
// starts at 1 so that no fence is null, and the number is logged as the last argument so that a
// test can match it with the first argument of glClientWaitSync and glDeleteSync.
GLsync GLAPIENTRY fenceSync(GLenum condition, GLbitfield flags) {
    const std::uintptr_t fence = state().nextFence++;
    record("glFenceSync", condition, flags, fence);
    state().liveFences.insert(fence);
    return reinterpret_cast<GLsync>(fence);
}
// Returns the next scripted result, or reports the fence as signalled once the queue is empty. A
// script that wants a read to stay pending must therefore queue one result for each poll. The
// fence itself is not looked up, so the results apply in call order to whichever fences are waited
// on.
GLenum GLAPIENTRY clientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout) {
    // The timeout is a 64-bit count of nanoseconds; as a double it is exact up to 2 to the power
    // 53 and rounded beyond that.
    record("glClientWaitSync", reinterpret_cast<std::uintptr_t>(sync), flags,
           static_cast<double>(timeout));
    std::deque<GLenum>& results = state().script.waitResults;
    if (results.empty()) {
        return GL_ALREADY_SIGNALED;
    }
    const GLenum result = results.front();
    results.pop_front();
    return result;
}
void GLAPIENTRY deleteSync(GLsync sync) {
    record("glDeleteSync", reinterpret_cast<std::uintptr_t>(sync));
    // What is left in the set is what liveFences() counts. Deleting a null or unknown sync changes
    // nothing.
    state().liveFences.erase(reinterpret_cast<std::uintptr_t>(sync));
}

void GLAPIENTRY drawBuffers(GLsizei n, const GLenum* buffers) {
    Call call{"glDrawBuffers", {static_cast<double>(n)}, {}};
    State& s = state();
    // Slots named by an earlier, longer list must not survive. After a list of three and then a
    // list of one, slots 1 and 2 have no entry and drawBufferSlotOf() answers GL_NONE for them.
    s.moreDrawBuffers[s.boundFramebuffer].clear();
    for (GLsizei i = 0; i < n; ++i) {
        call.args.push_back(buffers[i]);
        // Slot 0 is stored where glDrawBuffer stores its mode, so GL_DRAW_BUFFER and
        // GL_DRAW_BUFFER0 queries agree whichever call set it.
        if (i == 0) {
            s.drawBuffers[s.boundFramebuffer] = buffers[0];
        } else {
            s.moreDrawBuffers[s.boundFramebuffer][i] = buffers[i];
        }
    }
    s.log.push_back(call);
}
// Logs the four values after the buffer and the draw buffer index, at arguments 2 to 5. `value`
// must point to four elements whichever buffer is cleared, since all four are read.
template <typename Value>
void clearBuffer(const char* name, GLenum buffer, GLint drawBuffer, const Value* value) {
    record(name, buffer, drawBuffer, value[0], value[1], value[2], value[3]);
}
void GLAPIENTRY clearBufferfv(GLenum buffer, GLint drawBuffer, const GLfloat* value) {
    clearBuffer("glClearBufferfv", buffer, drawBuffer, value);
}
void GLAPIENTRY clearBufferiv(GLenum buffer, GLint drawBuffer, const GLint* value) {
    clearBuffer("glClearBufferiv", buffer, drawBuffer, value);
}
void GLAPIENTRY clearBufferuiv(GLenum buffer, GLint drawBuffer, const GLuint* value) {
    clearBuffer("glClearBufferuiv", buffer, drawBuffer, value);
}
void GLAPIENTRY genPrograms(GLsizei n, GLuint* names) {
    generate("glGenProgramsARB", n, names);
}
void GLAPIENTRY bindProgram(GLenum target, GLuint program) {
    record("glBindProgramARB", target, program);
}
void GLAPIENTRY programString(GLenum target, GLenum format, GLsizei len, const void* string) {
    record("glProgramStringARB", target, format, len);
    // The text goes into the entry that record() has just appended, so nothing may be logged
    // between the two lines. The length comes from `len`, and the string needs no terminating
    // zero.
    state().log.back().text.assign(static_cast<const char*>(string), static_cast<std::size_t>(len));
}
// The component type, red size and depth size of the attached image, from its internal format:
// float formats answer GL_FLOAT, integer ones GL_INT or GL_UNSIGNED_INT, every other one
// GL_UNSIGNED_NORMALIZED; red sizes 16 (the 16-bit normalized formats) or 8; depth sizes 16, 32
// (the float format) or 24.
void GLAPIENTRY getFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname,
                                                    GLint* params) {
    record("glGetFramebufferAttachmentParameteriv", target, attachment, pname);
    State& s = state();
    // Any target other than GL_READ_FRAMEBUFFER means the draw binding, as in
    // checkFramebufferStatus.
    const GLuint framebuffer =
        target == GL_READ_FRAMEBUFFER ? s.boundReadFramebuffer : s.boundFramebuffer;
    // A point with nothing attached yields a renderbuffer named 0, normally without a format. The
    // format below is then 0, and the answers are the fallbacks: GL_UNSIGNED_NORMALIZED, a red
    // size of 8 and a depth size of 24.
    const Attached object = s.attachments[framebuffer][attachment];
    const auto& formats = object.isTexture ? s.textureFormats : s.renderbufferFormats;
    const auto found = formats.find(object.name);
    const GLint format = found != formats.end() ? found->second : 0;
    constexpr GLint floatFormats[] = {
        GL_R16F,  GL_RG16F,  GL_RGB16F,  GL_RGBA16F,        GL_R32F,
        GL_RG32F, GL_RGB32F, GL_RGBA32F, GL_R11F_G11F_B10F, GL_DEPTH_COMPONENT32F};
    // The lists do not overlap, so a format matches at most one kind and the order of the tests
    // below does not affect the answer.
    const bool isFloat = std::find(std::begin(floatFormats), std::end(floatFormats), format) !=
                         std::end(floatFormats);
    // Integer formats say their kind, as ES reads them by it.
    constexpr GLint unsignedFormats[] = {GL_R8UI,   GL_R16UI,   GL_R32UI,    GL_RG8UI,   GL_RG16UI,
                                         GL_RG32UI, GL_RGBA8UI, GL_RGBA16UI, GL_RGBA32UI};
    constexpr GLint signedFormats[] = {GL_R8I,   GL_R16I,   GL_R32I,    GL_RG8I,   GL_RG16I,
                                       GL_RG32I, GL_RGBA8I, GL_RGBA16I, GL_RGBA32I};
    // Takes the lists by reference, which keeps them arrays that std::begin and std::end accept
    // although their lengths differ. The parameter hides the outer `formats` map inside the
    // lambda.
    const auto among = [&](const auto& formats) {
        return std::find(std::begin(formats), std::end(formats), format) != std::end(formats);
    };
    constexpr GLint sixteenBitFormats[] = {GL_R16, GL_RG16, GL_RGBA16};
    // For example, GL_RGBA16 answers GL_UNSIGNED_NORMALIZED and 16, GL_RGBA8UI answers
    // GL_UNSIGNED_INT and 8, and GL_DEPTH_COMPONENT32F answers GL_FLOAT and a depth of 32. Any
    // other parameter gives 0.
    if (pname == GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) {
        *params = isFloat                  ? GL_FLOAT
                  : among(unsignedFormats) ? GL_UNSIGNED_INT
                  : among(signedFormats)   ? GL_INT
                                           : GL_UNSIGNED_NORMALIZED;
    } else if (pname == GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) {
        *params = among(sixteenBitFormats) ? 16 : 8;
    } else if (pname == GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) {
        *params = format == GL_DEPTH_COMPONENT16 ? 16 : format == GL_DEPTH_COMPONENT32F ? 32 : 24;
    } else {
        *params = 0;
    }
}
void GLAPIENTRY deletePrograms(GLsizei n, const GLuint* names) {
    remove("glDeleteProgramsARB", n, names);
}

} // namespace

// Gives the live script, so a change takes effect at the next GL call. reset() replaces it with
// the defaults, so a test has to reset first and script afterwards.
Script& script() {
    return state().script;
}

// The core entry points of layered targets; each image and attachment is recorded as the 2D
// ones are.
void GLAPIENTRY texImage3D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                           GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type,
                           const void* pixels) {
    record("glTexImage3D", target, level, internalformat, width, height, depth, border, format,
           type, pixels != nullptr ? 1 : 0);
    // Stored in the same map as 2D images, so a rejected format is refused for layered textures
    // too. The depth is in the log alone.
    state().textureFormats[state().boundTexture] = internalformat;
}
void GLAPIENTRY framebufferTextureLayer(GLenum target, GLenum attachment, GLuint texture,
                                        GLint level, GLint layer) {
    record("glFramebufferTextureLayer", target, attachment, texture, level, layer);
    // The layer is not kept with the attachment: completeness depends on the texture's format,
    // which all its layers share.
    state().attachments[state().boundFramebuffer][attachment] = {true, texture};
}
void GLAPIENTRY framebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level) {
    record("glFramebufferTexture", target, attachment, texture, level);
    state().attachments[state().boundFramebuffer][attachment] = {true, texture};
}
void GLAPIENTRY generateMipmap(GLenum target) {
    record("glGenerateMipmap", target);
}

// Sets GLEW's globals to match a described driver. An absent core entry point becomes a null
// pointer, as GLEW leaves one it could not load, so code that calls it without checking crashes in
// the test. Each flag is set from its own field and none implies another. The EXT and ARB pointers
// are not touched and stay loaded.
void setExtensions(const Extensions& extensions) {
    const bool core = extensions.coreFramebufferEntryPoints;
    __glewGenFramebuffers = core ? genFramebuffers<coreNames> : nullptr;
    __glewBindFramebuffer = core ? bindFramebuffer<coreNames> : nullptr;
    __glewDeleteFramebuffers = core ? deleteFramebuffers<coreNames> : nullptr;
    __glewFramebufferTexture2D = core ? framebufferTexture2D<coreNames> : nullptr;
    __glewFramebufferRenderbuffer = core ? framebufferRenderbuffer<coreNames> : nullptr;
    __glewCheckFramebufferStatus = core ? checkFramebufferStatus<coreNames> : nullptr;
    __glewGenRenderbuffers = core ? genRenderbuffers<coreNames> : nullptr;
    __glewBindRenderbuffer = core ? bindRenderbuffer<coreNames> : nullptr;
    __glewRenderbufferStorage = core ? renderbufferStorage<coreNames> : nullptr;
    __glewRenderbufferStorageMultisample =
        core ? renderbufferStorageMultisample<coreNames> : nullptr;
    __glewBlitFramebuffer = core ? blitFramebuffer<coreNames> : nullptr;
    __glewDeleteRenderbuffers = core ? deleteRenderbuffers<coreNames> : nullptr;
    __glewBindBuffer = core ? bindBuffer<coreNames> : nullptr;
    // These flags say what the driver claims and change no pointer by themselves: with
    // framebufferObject off, the EXT functions remain callable, and a test shows from the log
    // whether the class used them.
    __GLEW_EXT_framebuffer_object = extensions.framebufferObject ? GL_TRUE : GL_FALSE;
    __GLEW_EXT_packed_depth_stencil = extensions.packedDepthStencil ? GL_TRUE : GL_FALSE;
    __GLEW_EXT_multi_draw_arrays = extensions.multiDrawArrays ? GL_TRUE : GL_FALSE;
    __GLEW_EXT_framebuffer_blit = extensions.framebufferBlit ? GL_TRUE : GL_FALSE;
    __GLEW_ARB_pixel_buffer_object = extensions.pixelBufferObject ? GL_TRUE : GL_FALSE;
    __GLEW_EXT_framebuffer_multisample = extensions.framebufferMultisample ? GL_TRUE : GL_FALSE;
    __GLEW_ARB_texture_rectangle = extensions.textureRectangle ? GL_TRUE : GL_FALSE;
    __GLEW_ARB_fragment_program = extensions.fragmentProgram ? GL_TRUE : GL_FALSE;
    // The version flags are separate from the version text that glGetString returns from the
    // script, so a test about versions may have to set both.
    __GLEW_VERSION_3_1 = extensions.version31 ? GL_TRUE : GL_FALSE;
    __GLEW_VERSION_3_2 = extensions.version32 ? GL_TRUE : GL_FALSE;
    __GLEW_ARB_texture_cube_map_array = extensions.textureCubeMapArray ? GL_TRUE : GL_FALSE;
    // The fence entry points stay loaded when this is off, so the flag is all that tells a caller
    // fences are unavailable.
    __GLEW_ARB_sync = extensions.sync ? GL_TRUE : GL_FALSE;
    __glewGenBuffers = core ? genBuffers<1> : nullptr;
    __glewDeleteBuffers = core ? deleteBuffers<1> : nullptr;
    __glewBufferData = core ? bufferData<1> : nullptr;
    __glewGetBufferSubData = core ? getBufferSubData<1> : nullptr;
    // glDrawBuffers comes and goes with the typed clears, so the fake cannot describe a driver
    // that has one and not the other.
    const bool clear = extensions.clearBuffer;
    __glewClearBufferfv = clear ? clearBufferfv : nullptr;
    __glewClearBufferiv = clear ? clearBufferiv : nullptr;
    __glewClearBufferuiv = clear ? clearBufferuiv : nullptr;
    __glewDrawBuffers = clear ? drawBuffers : nullptr;
    const bool layered = extensions.layeredTargets;
    __glewTexImage3D = layered ? texImage3D : nullptr;
    __glewFramebufferTextureLayer = layered ? framebufferTextureLayer : nullptr;
    __glewFramebufferTexture = layered ? framebufferTexture : nullptr;
    __glewGenerateMipmap = layered ? generateMipmap : nullptr;
}

// Names, the log, bindings and the script start again, so the first object made afterwards is
// named 1. The GLEW globals lie outside State and need the second call; without it, one test's
// extension settings would leak into the next.
void reset() {
    state() = State{};
    setExtensions(Extensions{});
}

// Forgets the calls made so far and keeps the objects, bindings and script. A test uses it after
// set-up, so that counts and positions cover just the step under test.
void clearLog() {
    state().log.clear();
    state().windowSystemQueries = 0;
}

// Reads the binding directly and not through glGetIntegerv, so that a test's own look at the state
// adds nothing to the log it is checking. The getters below work the same way.
GLuint drawFramebuffer() {
    return state().boundFramebuffer;
}

std::size_t windowSystemQueries() {
    return state().windowSystemQueries;
}

GLuint boundRenderbuffer() {
    return state().boundRenderbuffer;
}

GLuint readFramebuffer() {
    return state().boundReadFramebuffer;
}

GLenum readBufferOf(GLuint name) {
    return bufferOf(state().readBuffers, name);
}

GLenum drawBufferOf(GLuint name) {
    return bufferOf(state().drawBuffers, name);
}

GLenum drawBufferSlotOf(GLuint name, int slot) {
    if (slot == 0) {
        return drawBufferOf(name);
    }
    // Indexing adds an empty map for a framebuffer without extra slots, which leaves the answer at
    // GL_NONE.
    const auto& more = state().moreDrawBuffers[name];
    const auto buffer = more.find(slot);
    // The cast gives both branches the type GLenum, since GL_NONE is a plain int constant.
    return buffer != more.end() ? buffer->second : static_cast<GLenum>(GL_NONE);
}

GLuint packBuffer() {
    return state().boundPackBuffer;
}

// The size from the latest glBufferData for this name, or 0 if it was given none. Deleting the
// buffer does not clear the size, so a test can still ask for it afterwards.
GLsizeiptr bufferSize(GLuint name) {
    const auto size = state().bufferSizes.find(name);
    return size != state().bufferSizes.end() ? size->second : 0;
}

// Fences made and not yet deleted. A count above zero after their owner is gone means that a fence
// leaked.
std::size_t liveFences() {
    return state().liveFences.size();
}

std::size_t liveBuffers() {
    return state().liveBuffers.size();
}

namespace {

// A parameter's value in `store`: GL's default until something set it.
GLint pixelStoreValue(const std::map<GLenum, GLint>& store, GLenum parameter) {
    const auto value = store.find(parameter);
    if (value != store.end()) {
        return value->second;
    }
    // GL starts with rows aligned to 4 bytes for packing and unpacking, while row length, skips
    // and byte swapping start at 0.
    return parameter == GL_PACK_ALIGNMENT || parameter == GL_UNPACK_ALIGNMENT ? 4 : 0;
}

} // namespace

// Shows the settings in force during the read even if the caller has restored them since. Before
// the first glReadPixels it answers with GL's defaults.
GLint pixelStoreAtLastRead(GLenum parameter) {
    return pixelStoreValue(state().pixelStoreAtLastRead, parameter);
}

GLint pixelStore(GLenum parameter) {
    return pixelStoreValue(state().pixelStore, parameter);
}

// A reference to the live log: later GL calls appear in it, and they may also invalidate iterators
// and element references taken from it.
const std::vector<Call>& calls() {
    return state().log;
}

// Returns copies in call order, so the result stays as it was when more calls are made. The name
// must match exactly: "glBindFramebuffer" does not find "glBindFramebufferEXT".
std::vector<Call> callsNamed(const std::string& name) {
    std::vector<Call> named;
    for (const Call& call : state().log) {
        if (call.name == name) {
            named.push_back(call);
        }
    }
    return named;
}

std::size_t countOf(const std::string& name) {
    return callsNamed(name).size();
}

// Counts from 0, so n = 1 means the second call. A missing call fails the test without stopping it
// and returns an empty list, so a caller that indexes the result has to check its size first.
std::vector<double> argsOf(const std::string& name, std::size_t n) {
    const std::vector<Call> named = callsNamed(name);
    if (n >= named.size()) {
        ADD_FAILURE() << "no call " << n << " of " << name << " (" << named.size() << " made)";
        return {};
    }
    return named[n].args;
}

// The index in the log of the n-th call of that name, counted from 0, for checking the order of
// calls.
std::size_t positionOf(const std::string& name, std::size_t n) {
    const std::vector<Call>& log = state().log;
    for (std::size_t i = 0; i < log.size(); ++i) {
        // `n` is decremented on a matching name alone, because && skips the right side otherwise.
        // In the log A, B, A with n = 1, the first A lowers n to 0 and the second A matches, which
        // gives position 2.
        if (log[i].name == name && n-- == 0) {
            return i;
        }
    }
    // A call that was not made gets a position past every real one. An "X before Y" comparison
    // therefore also holds when Y is missing, so a test has to check separately that Y was made.
    return log.size();
}

} // namespace fakegl

using fakegl::record;
using fakegl::state;

// GLEW's extension flags and entry points, as libGLEW would define them once glewInit has run.
GLboolean __GLEW_EXT_framebuffer_object = GL_TRUE;
// These starting values hold until the first setExtensions() or reset(), which overwrites them
// all.
GLboolean __GLEW_EXT_packed_depth_stencil = GL_TRUE;
GLboolean __GLEW_EXT_multi_draw_arrays = GL_TRUE;
GLboolean __GLEW_EXT_framebuffer_blit = GL_FALSE;
GLboolean __GLEW_ARB_pixel_buffer_object = GL_FALSE;
GLboolean __GLEW_EXT_framebuffer_multisample = GL_FALSE;
GLboolean __GLEW_ARB_texture_rectangle = GL_TRUE;
GLboolean __GLEW_ARB_fragment_program = GL_TRUE;
GLboolean __GLEW_VERSION_3_1 = GL_TRUE;
GLboolean __GLEW_VERSION_3_2 = GL_TRUE;
GLboolean __GLEW_ARB_texture_cube_map_array = GL_FALSE;
GLboolean __GLEW_ARB_sync = GL_FALSE;

// Set from function addresses, which are constants, so the pointers are ready before any static
// object with a constructor runs. No later call changes the EXT and ARB pointers.
PFNGLGENFRAMEBUFFERSEXTPROC __glewGenFramebuffersEXT = fakegl::genFramebuffers<fakegl::extNames>;
PFNGLBINDFRAMEBUFFEREXTPROC __glewBindFramebufferEXT = fakegl::bindFramebuffer<fakegl::extNames>;
PFNGLDELETEFRAMEBUFFERSEXTPROC __glewDeleteFramebuffersEXT =
    fakegl::deleteFramebuffers<fakegl::extNames>;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC __glewFramebufferTexture2DEXT =
    fakegl::framebufferTexture2D<fakegl::extNames>;
PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC __glewFramebufferRenderbufferEXT =
    fakegl::framebufferRenderbuffer<fakegl::extNames>;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC __glewCheckFramebufferStatusEXT =
    fakegl::checkFramebufferStatus<fakegl::extNames>;
PFNGLGENRENDERBUFFERSEXTPROC __glewGenRenderbuffersEXT = fakegl::genRenderbuffers<fakegl::extNames>;
PFNGLBINDRENDERBUFFEREXTPROC __glewBindRenderbufferEXT = fakegl::bindRenderbuffer<fakegl::extNames>;
PFNGLRENDERBUFFERSTORAGEEXTPROC __glewRenderbufferStorageEXT =
    fakegl::renderbufferStorage<fakegl::extNames>;
PFNGLDELETERENDERBUFFERSEXTPROC __glewDeleteRenderbuffersEXT =
    fakegl::deleteRenderbuffers<fakegl::extNames>;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC __glewRenderbufferStorageMultisampleEXT =
    fakegl::renderbufferStorageMultisample<fakegl::extNames>;
PFNGLBLITFRAMEBUFFEREXTPROC __glewBlitFramebufferEXT = fakegl::blitFramebuffer<fakegl::extNames>;
PFNGLGENPROGRAMSARBPROC __glewGenProgramsARB = fakegl::genPrograms;
PFNGLBINDPROGRAMARBPROC __glewBindProgramARB = fakegl::bindProgram;
PFNGLPROGRAMSTRINGARBPROC __glewProgramStringARB = fakegl::programString;
PFNGLDELETEPROGRAMSARBPROC __glewDeleteProgramsARB = fakegl::deletePrograms;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC __glewGetFramebufferAttachmentParameteriv =
    fakegl::getFramebufferAttachmentParameteriv;
// The core entry points, which setExtensions() sets or clears.
PFNGLGENFRAMEBUFFERSPROC __glewGenFramebuffers = nullptr;
// Null until setExtensions() runs, so code that looks at the pointers before the first reset()
// sees a driver without core framebuffer functions.
PFNGLBINDFRAMEBUFFERPROC __glewBindFramebuffer = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC __glewDeleteFramebuffers = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC __glewFramebufferTexture2D = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC __glewFramebufferRenderbuffer = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC __glewCheckFramebufferStatus = nullptr;
PFNGLGENRENDERBUFFERSPROC __glewGenRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC __glewBindRenderbuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC __glewRenderbufferStorage = nullptr;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC __glewRenderbufferStorageMultisample = nullptr;
PFNGLBLITFRAMEBUFFERPROC __glewBlitFramebuffer = nullptr;
PFNGLDELETERENDERBUFFERSPROC __glewDeleteRenderbuffers = nullptr;
PFNGLBINDBUFFERPROC __glewBindBuffer = nullptr;
// Buffer binding shares the template of the framebuffer functions and takes its ARB name from
// extNames; both versions set the same pack binding.
PFNGLBINDBUFFERARBPROC __glewBindBufferARB = fakegl::bindBuffer<fakegl::extNames>;
// Layered targets and mip levels, which setExtensions() sets or clears; the EXT names are never
// loaded.
PFNGLTEXIMAGE3DPROC __glewTexImage3D = nullptr;
PFNGLFRAMEBUFFERTEXTURELAYERPROC __glewFramebufferTextureLayer = nullptr;
PFNGLFRAMEBUFFERTEXTURELAYEREXTPROC __glewFramebufferTextureLayerEXT = nullptr;
PFNGLFRAMEBUFFERTEXTUREPROC __glewFramebufferTexture = nullptr;
PFNGLFRAMEBUFFERTEXTUREEXTPROC __glewFramebufferTextureEXT = nullptr;
PFNGLGENERATEMIPMAPPROC __glewGenerateMipmap = nullptr;
PFNGLGENERATEMIPMAPEXTPROC __glewGenerateMipmapEXT = nullptr;
// Buffer objects and fences; the core buffer entry points come and go with the framebuffer ones.
PFNGLGENBUFFERSARBPROC __glewGenBuffersARB = fakegl::genBuffers<0>;
// Template argument 0 selects the ARB names; setExtensions() installs the instantiations with 1.
PFNGLDELETEBUFFERSARBPROC __glewDeleteBuffersARB = fakegl::deleteBuffers<0>;
PFNGLBUFFERDATAARBPROC __glewBufferDataARB = fakegl::bufferData<0>;
PFNGLGETBUFFERSUBDATAARBPROC __glewGetBufferSubDataARB = fakegl::getBufferSubData<0>;
// Mapping has one set of names, so unlike the core buffer functions it stays loaded under every
// setting.
PFNGLMAPBUFFERRANGEPROC __glewMapBufferRange = fakegl::mapBufferRange;
PFNGLUNMAPBUFFERPROC __glewUnmapBuffer = fakegl::unmapBuffer;
PFNGLGENBUFFERSPROC __glewGenBuffers = nullptr;
PFNGLDELETEBUFFERSPROC __glewDeleteBuffers = nullptr;
PFNGLBUFFERDATAPROC __glewBufferData = nullptr;
PFNGLGETBUFFERSUBDATAPROC __glewGetBufferSubData = nullptr;
PFNGLFENCESYNCPROC __glewFenceSync = fakegl::fenceSync;
PFNGLCLIENTWAITSYNCPROC __glewClientWaitSync = fakegl::clientWaitSync;
PFNGLDELETESYNCPROC __glewDeleteSync = fakegl::deleteSync;
// OpenGL 2.0 and 3.0 entry points, which setExtensions() sets or clears.
PFNGLDRAWBUFFERSPROC __glewDrawBuffers = nullptr;
PFNGLCLEARBUFFERFVPROC __glewClearBufferfv = nullptr;
PFNGLCLEARBUFFERIVPROC __glewClearBufferiv = nullptr;
PFNGLCLEARBUFFERUIVPROC __glewClearBufferuiv = nullptr;

// OpenGL 1.1 and GLU, under the names libGL and libGLU export.
extern "C" {

void GLAPIENTRY glEnable(GLenum cap) {
    record("glEnable", cap);
    // A set, not a counter: enabling a capability twice and disabling it once leaves it off, as in
    // GL.
    state().enabled.insert(cap);
}
void GLAPIENTRY glDisable(GLenum cap) {
    record("glDisable", cap);
    state().enabled.erase(cap);
}
GLboolean GLAPIENTRY glIsEnabled(GLenum cap) {
    // The query is logged too, so it counts in positions and in the full list of calls.
    record("glIsEnabled", cap);
    return state().enabled.count(cap) != 0 ? GL_TRUE : GL_FALSE;
}
void GLAPIENTRY glPushAttrib(GLbitfield mask) {
    // Push and pop are logged and save nothing, so a pop brings back neither capabilities nor
    // buffers nor the viewport. Tests check from the log that the calls pair up.
    record("glPushAttrib", mask);
}
void GLAPIENTRY glPopAttrib() {
    record("glPopAttrib");
}
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // The values do not reach glGetIntegerv, which answers GL_VIEWPORT from the script.
    record("glViewport", x, y, width, height);
}

void GLAPIENTRY glGetIntegerv(GLenum pname, GLint* params) {
    record("glGetIntegerv", pname);
    // Answers come from three places: limits and context facts from the script, bindings and
    // buffers from State, and 0 for any name not listed. A new query in the class needs a branch
    // here, or it will quietly read 0.
    const fakegl::Script& script = state().script;
    // GL_VIEWPORT fills four integers and every other name one. The draw buffer names are
    // consecutive, so GL_DRAW_BUFFER0 + 2 is turned into slot 2 by subtraction. The cube map size
    // limit shares maxTextureSize with 2D textures.
    if (pname == GL_VIEWPORT) {
        std::copy(script.viewport, script.viewport + 4, params);
    } else if (pname == GL_MAX_DRAW_BUFFERS) {
        *params = script.maxDrawBuffers;
    } else if (pname == GL_MAX_SAMPLES_EXT) {
        *params = script.maxSamples;
    } else if (pname == GL_MAX_INTEGER_SAMPLES) {
        *params = script.maxIntegerSamples;
    } else if (pname == GL_MAX_TEXTURE_SIZE) {
        *params = script.maxTextureSize;
    } else if (pname == GL_MAX_RECTANGLE_TEXTURE_SIZE) {
        *params = script.maxRectangleTextureSize;
    } else if (pname == GL_MAX_RENDERBUFFER_SIZE) {
        *params = script.maxRenderbufferSize;
    } else if (pname == GL_MAX_ARRAY_TEXTURE_LAYERS) {
        *params = script.maxArrayTextureLayers;
    } else if (pname == GL_MAX_3D_TEXTURE_SIZE) {
        *params = script.max3DTextureSize;
    } else if (pname == GL_MAX_CUBE_MAP_TEXTURE_SIZE) {
        *params = script.maxTextureSize;
    } else if (pname == GL_RENDERBUFFER_BINDING) {
        *params = static_cast<GLint>(state().boundRenderbuffer);
    } else if (pname == GL_FRAMEBUFFER_BINDING_EXT) {
        *params = static_cast<GLint>(state().boundFramebuffer);
    } else if (pname == GL_RENDERBUFFER_BINDING_EXT) {
        *params = static_cast<GLint>(state().boundRenderbuffer);
    } else if (pname == GL_READ_FRAMEBUFFER_BINDING_EXT) {
        *params = static_cast<GLint>(state().boundReadFramebuffer);
    } else if (pname == GL_READ_BUFFER) {
        *params = static_cast<GLint>(fakegl::readBufferOf(state().boundReadFramebuffer));
    } else if (pname == GL_DRAW_BUFFER) {
        *params = static_cast<GLint>(fakegl::drawBufferOf(state().boundFramebuffer));
    } else if (pname >= GL_DRAW_BUFFER0 && pname <= GL_DRAW_BUFFER15) {
        *params = static_cast<GLint>(fakegl::drawBufferSlotOf(
            state().boundFramebuffer, static_cast<int>(pname - GL_DRAW_BUFFER0)));
    } else if (pname == GL_PIXEL_PACK_BUFFER_BINDING) {
        *params = static_cast<GLint>(state().boundPackBuffer);
    } else if (pname == GL_IMPLEMENTATION_COLOR_READ_FORMAT) {
        *params = script.implementationReadFormat;
    } else if (pname == GL_IMPLEMENTATION_COLOR_READ_TYPE) {
        *params = script.implementationReadType;
    } else if (pname == GL_CONTEXT_FLAGS) {
        *params = script.contextFlags;
    } else if (pname == GL_CONTEXT_PROFILE_MASK) {
        *params = script.profileMask;
    } else if (pname == GL_TEXTURE_BINDING_RECTANGLE || pname == GL_TEXTURE_BINDING_2D ||
               pname == GL_TEXTURE_BINDING_CUBE_MAP || pname == GL_TEXTURE_BINDING_2D_ARRAY ||
               pname == GL_TEXTURE_BINDING_3D || pname == GL_TEXTURE_BINDING_CUBE_MAP_ARRAY) {
        // One binding for every target: the class binds one target at a time.
        *params = static_cast<GLint>(state().boundTexture);
    } else if (pname == GL_PACK_ALIGNMENT || pname == GL_PACK_ROW_LENGTH ||
               pname == GL_PACK_SKIP_ROWS || pname == GL_PACK_SKIP_PIXELS ||
               pname == GL_PACK_SWAP_BYTES) {
        *params = fakegl::pixelStore(pname);
    } else {
        *params = 0;
    }
}

// GLX's own header is left out: its X11 macros (None, Bool) break gtest's headers. The context
// type is opaque, so its declaration is all the class and this fake need to agree on.
typedef struct __GLXcontextRec* GLXContext;

// The scripted number stands for the context's handle: the class only compares handles, it
// never dereferences one.
GLXContext glXGetCurrentContext() {
    // Counted apart from the log because these are not GL calls: recording them would shift
    // positionOf() and the list that calls() returns.
    ++state().windowSystemQueries;
    // Widened to pointer size first, since converting a narrower integer straight to a pointer
    // draws a compiler warning. A scripted 0 gives a null handle, which means that no context is
    // current.
    return reinterpret_cast<GLXContext>(static_cast<std::uintptr_t>(state().script.glxContext));
}

// EGL's header is left out for the same reason; EGLContext is a plain pointer there too.
typedef void* EGLContext;

// Has a scripted value of its own, so a test can make a context current in EGL while GLX reports
// none, or the reverse. Both functions add to the same query count.
EGLContext eglGetCurrentContext() {
    ++state().windowSystemQueries;
    return reinterpret_cast<EGLContext>(static_cast<std::uintptr_t>(state().script.eglContext));
}

const GLubyte* GLAPIENTRY glGetString(GLenum name) {
    record("glGetString", name);
    if (name == GL_EXTENSIONS) {
        // The names the script lists, space-separated, as glGetString gives them.
        static std::string list;
        // Rebuilt at each query, so that a changed script shows. The returned pointer is good
        // until the next GL_EXTENSIONS query.
        list.clear();
        for (const std::string& extension : state().script.extensionNames) {
            // The separator goes before every name except the first, so the names "A" and "B" give
            // "A B" with no space at either end.
            list += (list.empty() ? "" : " ") + extension;
        }
        return reinterpret_cast<const GLubyte*>(list.c_str());
    }
    // The version is the script's own pointer, so its text must outlive the use of the result.
    // Other names, such as GL_VENDOR, give null.
    return name == GL_VERSION ? reinterpret_cast<const GLubyte*>(state().script.version) : nullptr;
}

GLenum GLAPIENTRY glGetError() {
    record("glGetError");
    // Errors come from the script alone, not from anything wrong in the calls made. One is used up
    // per query, and the GL_NO_ERROR that follows lets a loop that drains the error queue come to
    // an end.
    std::deque<GLenum>& errors = state().script.errors;
    if (errors.empty()) {
        return GL_NO_ERROR;
    }
    const GLenum error = errors.front();
    errors.pop_front();
    return error;
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    // Textures draw on the same name counter as framebuffers, renderbuffers, buffers and programs,
    // so the names depend on the order in which all of these are made.
    fakegl::generate("glGenTextures", n, textures);
}
void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    fakegl::remove("glDeleteTextures", n, textures);
}
void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    record("glBindTexture", target, texture);
    // The target is logged but not kept: a bind to any target replaces the single binding that
    // glTexImage2D and the binding queries use.
    state().boundTexture = texture;
}
void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const void* pixels) {
    record("glTexImage2D", target, level, internalformat, width, height, border, format, type,
           pixels != nullptr ? 1 : 0);
    // Filed under the bound texture, so the format belongs to the wrong object if the bind does
    // not come first. attachedStatus() compares it with the formats the script rejects.
    state().textureFormats[state().boundTexture] = internalformat;
}
void GLAPIENTRY glReadBuffer(GLenum mode) {
    record("glReadBuffer", mode);
    // Kept per framebuffer, as in GL: binding another framebuffer and coming back finds the same
    // read buffer.
    state().readBuffers[state().boundReadFramebuffer] = mode;
}
void GLAPIENTRY glDrawBuffer(GLenum mode) {
    record("glDrawBuffer", mode);
    state().drawBuffers[state().boundFramebuffer] = mode;
    // A single draw buffer sets every other slot to GL_NONE in GL, which a missing entry stands
    // for here.
    state().moreDrawBuffers[state().boundFramebuffer].clear();
}
void GLAPIENTRY glFlush() {
    record("glFlush");
}
void GLAPIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, void* pixels) {
    // Nothing is written to `pixels`, so the caller's memory keeps what it held. The last argument
    // is 0 for a null pointer, which with a pack buffer bound means a read to offset 0 of that
    // buffer.
    record("glReadPixels", x, y, width, height, format, type, pixels != nullptr ? 1 : 0);
    // Copied at the moment of the read because a caller may put the settings back right after it,
    // which would hide from a test what the read used.
    state().pixelStoreAtLastRead = state().pixelStore;
}
void GLAPIENTRY glPixelStorei(GLenum pname, GLint param) {
    record("glPixelStorei", pname, param);
    // Pack and unpack parameters share the map, and any name and value is accepted without a
    // check.
    state().pixelStore[pname] = param;
}
void GLAPIENTRY glPushClientAttrib(GLbitfield mask) {
    // Like glPushAttrib, this is logged without saving anything: pixelStore keeps its values
    // across the pop.
    record("glPushClientAttrib", mask);
}
void GLAPIENTRY glPopClientAttrib() {
    record("glPopClientAttrib");
}
void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    // Texture parameters are not kept, so tests read them from the log.
    record("glTexParameteri", target, pname, param);
}
void GLAPIENTRY glTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    record("glTexEnvf", target, pname, param);
}

// The texts Mesa's GLU gives for the codes the tests use; anything else is named by number so
// that a wrong code shows in the failing line.
const GLubyte* GLAPIENTRY gluErrorString(GLenum error) {
    record("gluErrorString", error);
    // Static so that the pointer stays usable after the return; the next call overwrites the text,
    // so a caller that needs two messages has to copy the first.
    static std::string text;
    switch (error) {
    case GL_INVALID_ENUM:
        text = "invalid enumerant";
        break;
    case GL_INVALID_VALUE:
        text = "invalid value";
        break;
    case GL_INVALID_OPERATION:
        text = "invalid operation";
        break;
    case GL_OUT_OF_MEMORY:
        text = "out of memory";
        break;
    default:
        // GL_INVALID_FRAMEBUFFER_OPERATION, for example, comes out as "error 1286".
        text = "error " + std::to_string(error);
    }
    return reinterpret_cast<const GLubyte*>(text.c_str());
}

} // extern "C"
