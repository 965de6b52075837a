/*
 * Turns a URL into an asset and, on loading, a small text description into the clip's size, rate,
 * length and audio tracks. FromURL sorts URLs into local files and streams, Load reads and parses
 * a file once, and StatusOfValue reports the stored outcome. AssetReader takes its frame size and
 * frame count from the result.
 */
#include "Platform/Media/MediaAsset.h"

#include "Platform/ShellKit/RunLoop.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace Media
{
namespace
{
constexpr size_t kMaxDescriptionBytes = 4096;

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool ReadSmallFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // Reads one byte more than allowed: a file of exactly 4096 bytes passes, while a longer one
    // arrives as 4097 and the parser refuses it as too large.
    text.resize(kMaxDescriptionBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return true;
}
} // namespace

// Works on a local copy and assigns clip only once every line has passed, so a failed parse leaves
// the caller's clip untouched.
bool ParseClipDescription(const std::string& text, ClipDescription& clip, std::string& error)
{
    if (text.size() > kMaxDescriptionBytes)
    {
        error = "clip description too large";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    // The first line must match exactly; even a trailing space or carriage return makes the text
    // invalid.
    if (!std::getline(lines, line) || line != "kelto-clip 1")
    {
        error = "not a clip description";
        return false;
    }
    // Keys that do not appear keep the defaults of ClipDescription, and a key given twice takes
    // its last value.
    ClipDescription parsed;
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string key;
        double value = 0;
        if (!(fields >> key >> value) || !std::isfinite(value))
        {
            error = "bad line: " + line;
            return false;
        }
        const auto whole = [&](int low, int high, int& out) {
            // The range is checked before the cast, so the conversion to int cannot overflow. An
            // fps of 29.97 is refused because its floor is 29.
            if (value < low || value > high || value != std::floor(value))
                return false;
            out = static_cast<int>(value);
            return true;
        };
        bool ok = true;
        if (key == "width")
            ok = whole(1, 4096, parsed.width);
        else if (key == "height")
            ok = whole(1, 4096, parsed.height);
        else if (key == "fps")
            ok = whole(1, 240, parsed.framesPerSecond);
        else if (key == "audio")
            ok = whole(0, 8, parsed.audioTracks);
        else if (key == "seconds")
        {
            // Zero is excluded and 3600 included. Storing the value before the check does no harm,
            // since a refused line discards the whole parsed copy.
            ok = value > 0 && value <= 3600;
            parsed.seconds = value;
        }
        else
            ok = false;
        if (!ok)
        {
            error = "bad value: " + line;
            return false;
        }
    }
    clip = parsed;
    return true;
}

MediaAsset::MediaAsset(std::string url, bool isFile, std::string path)
    : m_URL(std::move(url)), m_IsFile(isFile), m_Path(std::move(path))
{
}

std::shared_ptr<MediaAsset> MediaAsset::FromURL(const std::string& url)
{
    if (StartsWith(url, "file://"))
    {
        const std::string path = url.substr(7);
        if (path.empty() || path[0] != '/')
            return nullptr;
        return std::make_shared<MediaAsset>(url, true, path);
    }
    // The length checks require at least one character after the scheme.
    if ((StartsWith(url, "http://") && url.size() > 7) || (StartsWith(url, "https://") && url.size() > 8))
        return std::make_shared<MediaAsset>(url, false, std::string());
    return nullptr;
}

void MediaAsset::Load()
{
    if (m_Loaded)
        return;
    // Set before the outcome is known, so a failure is remembered too, and the file is not read
    // again by this asset.
    m_Loaded = true;
    if (!m_IsFile)
    {
        m_Readable = true; // a stream of the default clip
        return;
    }
    std::string text, error;
    if (!ReadSmallFile(m_Path, text))
    {
        m_Error = MediaError{"The requested URL was not found on this server.", "The file does not exist: " + m_Path};
        return;
    }
    // On failure m_Clip keeps the values it had, and m_Readable stays unset.
    if (!ParseClipDescription(text, m_Clip, error))
    {
        m_Error = MediaError{"Cannot Open", "The file is not a clip (" + error + ")"};
        return;
    }
    m_Readable = true;
}

void MediaAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    // The loading itself happens during this call; only the completion goes through the main run
    // loop. The requested keys are ignored, as everything is loaded together.
    Load();
    ShellKit::RunLoop::Main().Async(std::move(completion));
}

KeyStatus MediaAsset::StatusOfValue(const std::string& key, MediaError* error) const
{
    if (!m_Loaded)
        return KeyStatus::Unknown;
    if (key != "tracks" && key != "playable")
    {
        if (error)
            *error = MediaError{"Unknown key", "The asset has no value " + key};
        return KeyStatus::Failed;
    }
    // Only "tracks" reports a failed load; "playable" counts as Loaded once loading has been
    // tried, so a caller that needs the error has to ask for "tracks".
    if (key == "tracks" && !m_Readable)
    {
        if (error)
            *error = m_Error;
        return KeyStatus::Failed;
    }
    return KeyStatus::Loaded;
}

MediaTime MediaAsset::GetDuration() const
{
    if (!HasVideoTrack())
        return MediaTime();
    const int fps = m_Clip.framesPerSecond;
    // Rounded to whole frames with the frame rate as timescale: 2.5 s at 30 fps becomes 75/30.
    // AssetReader uses the value directly as its frame count, so the timescale must stay the frame
    // rate.
    return MakeMediaTime(static_cast<int64_t>(std::llround(m_Clip.seconds * fps)), fps);
}
} // namespace Media
