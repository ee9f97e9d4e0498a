// The leak check at exit with a module's dynamic thread-local block at the start of a page.
//
// The sanitizer runtime watches __tls_get_addr to learn each module's dynamic block, and guesses
// its extent: a block that begins 16 bytes into a page it takes for an old glibc's, whose
// two-word header (size, start) sits just before. Under a newer glibc the block is a malloc'd
// chunk and those two words are the allocator's own chunk header, so the runtime records a
// range from a small number (the allocation's stack id) to far beyond; at exit the leak check
// scans it from the tracer and dies on its first word: "Tracer caught signal 11: addr=0x...",
// in a process whose tests all passed. Which chunk Mesa's driver gets for its block varies with
// everything allocated before it, so the suite met this rarely. Here the block is put there on
// purpose: chunks of the block's size are taken until the next one starts a page.
//
//   dynamic_tls_leak_check MODULE held|dropped
//
// held: the block keeps the one pointer to an object, which must not be reported. dropped: the
// block forgets it, which must be reported as a leak. Either way the check must run to its end.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uintptr_t pageSize = 4096;
// Where the runtime takes a block for one with an old glibc's header before it.
constexpr std::uintptr_t headedBlockOffset = 16;
// The module's block: one pointer and 24 bytes (DynamicTlsModule.cpp).
constexpr std::size_t blockSize = 32;
// Far more than the chunks of one size between two page starts.
constexpr std::size_t maximumProbes = 100000;

template <typename Function> Function* entryPoint(void* module, const char* name) {
    return reinterpret_cast<Function*>(dlsym(module, name));
}

std::uintptr_t pageOffset(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) % pageSize;
}

// Takes chunks of the block's size until the allocator's next one begins where the runtime
// misreads a block. The allocator hands out the chunks of a batch one after another at a constant
// stride.
void placeNextChunkAtHeadedOffset(std::vector<void*>& probes) {
    probes.push_back(std::malloc(blockSize));
    probes.push_back(std::malloc(blockSize));
    while (probes.size() < maximumProbes) {
        const auto last = reinterpret_cast<std::uintptr_t>(probes.back());
        const auto before = reinterpret_cast<std::uintptr_t>(probes[probes.size() - 2]);
        if ((last + (last - before)) % pageSize == headedBlockOffset) {
            return;
        }
        probes.push_back(std::malloc(blockSize));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "held") != 0 && std::strcmp(argv[2], "dropped") != 0)) {
        std::fprintf(stderr, "usage: %s MODULE held|dropped\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (module == nullptr) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    std::vector<void*> probes;
    probes.reserve(maximumProbes);
    placeNextChunkAtHeadedOffset(probes);
    const void* block = entryPoint<void*()>(module, "dynamicTlsBlock")();
    for (void* probe : probes) {
        std::free(probe);
    }
    if (pageOffset(block) != headedBlockOffset) {
        std::fprintf(stderr, "the dynamic block is at page offset %ju, not %ju, after %zu chunks\n",
                     static_cast<std::uintmax_t>(pageOffset(block)),
                     static_cast<std::uintmax_t>(headedBlockOffset), probes.size());
        return 1;
    }
    entryPoint<void()>(module, "holdInDynamicTls")();
    if (std::strcmp(argv[2], "dropped") == 0) {
        entryPoint<void()>(module, "dropFromDynamicTls")();
    }
    std::printf("dynamic block at page offset %ju; the leak check follows\n",
                static_cast<std::uintmax_t>(headedBlockOffset));
    std::fflush(stdout);
    return 0;
}
