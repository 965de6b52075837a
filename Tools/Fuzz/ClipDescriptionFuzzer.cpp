// libFuzzer target for the media kit's clip descriptions (the files a video
// URL names). Checks: no crash or overrun, and an accepted description
// stays within the kit's limits.

#include "Platform/Media/MediaAsset.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Media::ClipDescription clip;
    std::string error;
    if (!Media::ParseClipDescription(std::string(reinterpret_cast<const char*>(data), size), clip, error))
        return 0;
    if (clip.width < 1 || clip.width > 4096 || clip.height < 1 || clip.height > 4096 || clip.framesPerSecond < 1 ||
        clip.framesPerSecond > 240 || !(clip.seconds > 0 && clip.seconds <= 3600) || clip.audioTracks < 0 ||
        clip.audioTracks > 8)
        std::abort();
    return 0;
}
