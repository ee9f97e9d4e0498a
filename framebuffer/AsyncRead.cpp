// FramebufferObject's reads that do not wait for the GL: a start reads into a pixel-pack buffer
// and places a fence, a finish copies the buffer out once the fence has signalled. What is
// pending is kept in one record the handles share, so that a handle dropped anywhere ends its
// read without a GL call (the object deletes its fence at its next GL call in its own context),
// and a handle outliving its object finds the record gone.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"
#include "PixelTransfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace quorlith::detail {

struct AsyncRead {
    GLsync fence = nullptr;            ///< 0 for a read made synchronously, whose pixels are held
    int buffer = -1;                   ///< index into the pool, while the read holds one
    std::size_t bytes = 0;             ///< of the region, tightly packed
    std::vector<unsigned char> pixels; ///< of a synchronous read
    bool abandoned = false;            ///< its handle is gone: the fence waits for deletion
    const char* endedBy = nullptr;     ///< the operation that ended it before it was finished
};

struct PoolBuffer {
    GLuint name = 0;
    std::size_t size = 0;
    bool inUse = false;
};

struct AsyncReads {
    std::map<std::uint64_t, AsyncRead> reads;
    std::uint64_t nextId = 1;
    std::vector<PoolBuffer> pool;
    bool synchronousReported = false;

    void freeBuffer(AsyncRead& read) {
        if (read.buffer >= 0) {
            pool[static_cast<std::size_t>(read.buffer)].inUse = false;
            read.buffer = -1;
        }
    }
};

} // namespace quorlith::detail

using namespace quorlith::detail;
using quorlith::Message;

namespace {

// Binds `buffer` as the pixel-pack buffer for `work`, the caller's put back afterwards.
template <typename Work> void withPackBuffer(const ContextPath& gl, GLuint buffer, Work work) {
    GLint saved = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &saved);
    gl.bindPackBuffer(buffer);
    work();
    gl.bindPackBuffer(static_cast<GLuint>(saved));
}

// A pool buffer of `bytes` for a new read: a free one of that size, else a free one resized,
// else a new one. Reusing a buffer whose read was ended is safe: the GL orders the new read
// after whatever it still writes there.
int acquireBuffer(const ContextPath& gl, AsyncReads& reads, std::size_t bytes) {
    auto& pool = reads.pool;
    auto free = std::find_if(pool.begin(), pool.end(), [&](const PoolBuffer& buffer) {
        return !buffer.inUse && buffer.size == bytes;
    });
    if (free == pool.end()) {
        free = std::find_if(pool.begin(), pool.end(),
                            [](const PoolBuffer& buffer) { return !buffer.inUse; });
    }
    if (free == pool.end()) {
        PoolBuffer made;
        gl.genBuffers(1, &made.name);
        free = pool.insert(pool.end(), made);
    }
    if (free->size != bytes) {
        withPackBuffer(gl, free->name, [&] {
            gl.bufferData(GL_PIXEL_PACK_BUFFER_ARB, static_cast<GLsizeiptr>(bytes), nullptr,
                          GL_STREAM_READ_ARB);
        });
        free->size = bytes;
    }
    free->inUse = true;
    return static_cast<int>(free - pool.begin());
}

// Deletes the fences of reads whose handles are gone. Needs the object's context current.
void releaseAbandoned(AsyncReads& reads) {
    for (auto read = reads.reads.begin(); read != reads.reads.end();) {
        if (read->second.abandoned) {
            if (read->second.fence != nullptr) {
                glDeleteSync(read->second.fence);
            }
            read = reads.reads.erase(read);
        } else {
            ++read;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The handle

FramebufferObject::PendingRead::PendingRead(PendingRead&& other) noexcept
    : reads(std::move(other.reads)), id(other.id) {
    other.reads.reset();
    other.id = 0;
}

FramebufferObject::PendingRead&
FramebufferObject::PendingRead::operator=(PendingRead&& other) noexcept {
    if (this != &other) {
        release();
        reads = std::move(other.reads);
        id = other.id;
        other.reads.reset();
        other.id = 0;
    }
    return *this;
}

FramebufferObject::PendingRead::~PendingRead() {
    release();
}

// No GL call: the handle may go anywhere, in any context. Its buffer is free at once, its fence
// deleted with the object's next GL call; a read its object ended has nothing left in the GL.
void FramebufferObject::PendingRead::release() {
    if (const std::shared_ptr<AsyncReads> shared = reads.lock(); shared != nullptr && id != 0) {
        const auto read = shared->reads.find(id);
        if (read != shared->reads.end()) {
            shared->freeBuffer(read->second);
            if (read->second.fence == nullptr) {
                shared->reads.erase(read);
            } else {
                read->second.abandoned = true;
            }
        }
    }
    reads.reset();
    id = 0;
}

// ---------------------------------------------------------------------------------------------
// Start

FramebufferObject::PendingRead FramebufferObject::startReadColorAttachment(int index, int x, int y,
                                                                           int width, int height,
                                                                           GLenum format,
                                                                           GLenum type) {
    const char* operation = "startReadColorAttachment";
    if (!initialized || index < 0 || index >= built.colorCount() || !inOwnContext(operation) ||
        !readIsLegal(operation, index, x, y, width, height, format, type)) {
        return {};
    }
    resolveMarkedColor(index);
    return startRead(operation, index, x, y, width, height, format, type);
}

FramebufferObject::PendingRead
FramebufferObject::startReadDepthAttachment(int x, int y, int width, int height, GLenum type) {
    const char* operation = "startReadDepthAttachment";
    if (!initialized || built.depthStencil == 0 || !inOwnContext(operation) ||
        !readIsLegal(operation, -1, x, y, width, height, GL_DEPTH_COMPONENT, type)) {
        return {};
    }
    resolveMarkedDepthStencil();
    return startRead(operation, -1, x, y, width, height, GL_DEPTH_COMPONENT, type);
}

FramebufferObject::PendingRead FramebufferObject::startRead(const char* operation, int index, int x,
                                                            int y, int width, int height,
                                                            GLenum format, GLenum type) {
    if (asyncReads == nullptr) {
        asyncReads = std::make_shared<AsyncReads>();
    }
    AsyncReads& reads = *asyncReads;
    releaseAbandoned(reads);
    // A depth read names color attachment 0 as read buffer when there is one, none otherwise,
    // as the synchronous depth read does.
    const bool depth = index < 0;
    const GLenum readBuffer = depth ? (built.colorCount() > 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE)
                                    : colorAttachmentEnum(index);
    const AttachmentKind kind =
        depth ? AttachmentKind::depth : colorKindOf(built.colorFormat(index).internalFormat);
    AsyncRead read;
    read.bytes = readablePixelBytes(kind, format, type) * static_cast<std::size_t>(width) *
                 static_cast<std::size_t>(height);

    if (!gl().hasAsyncReads()) {
        if (!reads.synchronousReported) {
            printMessage(Message::readsMadeAtStart, operation);
            reads.synchronousReported = true;
        }
        read.pixels.resize(read.bytes);
        if (!readRegion(readBuffer, x, y, width, height, format, type, read.pixels.data(), 0)) {
            return {};
        }
    } else {
        read.buffer = acquireBuffer(gl(), reads, read.bytes);
        const GLuint buffer = reads.pool[static_cast<std::size_t>(read.buffer)].name;
        if (!readRegion(readBuffer, x, y, width, height, format, type, nullptr, buffer)) {
            reads.freeBuffer(read);
            return {};
        }
        // The flush sends the read and the fence to the GL now: a later wait on a fence that
        // was never submitted would wait for nothing but the next flush.
        read.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    PendingRead handle;
    handle.reads = asyncReads;
    handle.id = reads.nextId++;
    reads.reads.emplace(handle.id, std::move(read));
    return handle;
}

// ---------------------------------------------------------------------------------------------
// Finish

FramebufferObject::ReadState FramebufferObject::finishRead(PendingRead& handle, void* pixels,
                                                           std::uint64_t timeoutNanoseconds) {
    const std::shared_ptr<AsyncReads> shared = handle.reads.lock();
    if (handle.id == 0) {
        printMessage(Message::finishWithoutRead);
        return ReadState::failed;
    }
    if (shared == nullptr) {
        printMessage(Message::finishAfterObjectGone);
        handle.release();
        return ReadState::failed;
    }
    if (shared != asyncReads) {
        printMessage(Message::finishOfAnotherObject);
        return ReadState::failed;
    }
    const auto found = asyncReads->reads.find(handle.id);
    if (found == asyncReads->reads.end()) {
        handle.release();
        return ReadState::failed;
    }
    AsyncRead& read = found->second;
    if (read.endedBy != nullptr) {
        printMessage(Message::finishAfterReadEnded, read.endedBy);
        handle.release();
        return ReadState::failed;
    }
    if (pixels == nullptr) {
        printMessage(Message::finishWithoutMemory);
        return ReadState::failed;
    }
    if (!inOwnContext("finishRead")) {
        return ReadState::failed;
    }
    releaseAbandoned(*asyncReads);

    if (read.fence == nullptr) {
        std::memcpy(pixels, read.pixels.data(), read.bytes);
        handle.release();
        return ReadState::done;
    }
    const GLenum waited = glClientWaitSync(read.fence, 0, timeoutNanoseconds);
    if (waited == GL_TIMEOUT_EXPIRED) {
        return ReadState::pending;
    }
    if (waited == GL_WAIT_FAILED) {
        printMessage(Message::finishWaitFailed);
    } else {
        const GLuint buffer = asyncReads->pool[static_cast<std::size_t>(read.buffer)].name;
        withPackBuffer(gl(), buffer, [&] {
            gl().getBufferSubData(GL_PIXEL_PACK_BUFFER_ARB, 0, static_cast<GLsizeiptr>(read.bytes),
                                  pixels);
        });
    }
    glDeleteSync(read.fence);
    read.fence = nullptr;
    handle.release();
    return waited == GL_WAIT_FAILED ? ReadState::failed : ReadState::done;
}

// ---------------------------------------------------------------------------------------------
// Ending with the object

void FramebufferObject::endPendingReads(const char* endedBy) {
    if (asyncReads == nullptr) {
        return;
    }
    AsyncReads& reads = *asyncReads;
    releaseAbandoned(reads);
    for (auto& [id, read] : reads.reads) {
        if (read.fence != nullptr) {
            glDeleteSync(read.fence);
            read.fence = nullptr;
        }
        read.buffer = -1;
        read.pixels.clear();
        read.pixels.shrink_to_fit();
        read.endedBy = endedBy;
    }
    for (const PoolBuffer& buffer : reads.pool) {
        gl().deleteBuffers(1, &buffer.name);
    }
    reads.pool.clear();
}
