// libFuzzer target for the game service's store file: the input is the
// file's text. Checks: no crash or overrun, and what is accepted formats to
// a text that reads back to the same formatted text.

#include "Platform/Services/GameServiceStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Services::GameStoreContents contents;
    std::string error;
    if (!Services::ParseGameStore(std::string(reinterpret_cast<const char*>(data), size), contents, error))
        return 0;
    const std::string formatted = Services::FormatGameStore(contents);
    Services::GameStoreContents again;
    if (!Services::ParseGameStore(formatted, again, error) || Services::FormatGameStore(again) != formatted)
        std::abort();
    return 0;
}
