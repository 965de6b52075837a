// Loads the probe library and has its thread-local block allocated 16 bytes
// into a page, where the sanitizer runtime's record of dynamic TLS, when on,
// reads the heap chunk's header as the block's bounds: the leak check at exit
// then crashes. Exits 0 once the block is placed; the leak check runs after.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <probe library>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    using Touch = char* (*)();
    const auto touch = reinterpret_cast<Touch>(dlsym(library, "kelto_tls_probe_touch"));
    if (!touch)
    {
        std::fprintf(stderr, "no kelto_tls_probe_touch in %s\n", argv[1]);
        return 2;
    }
    // Blocks of the TLS block's size come one after another from the same
    // size class (a 16-byte header and 24 bytes, 48 in all): stop where the
    // next one starts 16 bytes into a page. Kept, so none is a leak.
    static void* kept[4096];
    const std::uintptr_t stride = 48;
    bool placed = false;
    for (void*& block : kept)
    {
        block = std::malloc(24);
        if (((reinterpret_cast<std::uintptr_t>(block) + stride) & 4095) == 16)
        {
            placed = true;
            break;
        }
    }
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(touch());
    if (!placed || (at & 4095) != 16)
    {
        std::fprintf(stderr, "the TLS block landed at %#llx, not 16 bytes into a page\n", static_cast<unsigned long long>(at));
        return 1;
    }
    std::printf("the TLS block is at %#llx\n", static_cast<unsigned long long>(at));
    return 0;
}
