// A loadable module with thread-local storage of the general-dynamic kind, built without the
// sanitizers: what Mesa's driver is to a test process. The C library allocates a module's block
// of such storage with malloc, on the first access of each thread, so in a sanitized process it
// is an ordinary heap chunk. DynamicTlsLeakCheck.cpp loads it.
#include <cstdlib>

namespace {

// The module's whole block: one object, so that its address is the block's.
struct Block {
    void* held;
    char rest[24];
};
thread_local Block block;

} // namespace

// The calling thread's block; the first call allocates it.
extern "C" void* dynamicTlsBlock() {
    return &block;
}

// An object whose one pointer is kept in the block.
extern "C" void holdInDynamicTls() {
    block.held = std::malloc(4000);
}

// Forgets the object: from now on it is a leak.
extern "C" void dropFromDynamicTls() {
    block.held = nullptr;
}
