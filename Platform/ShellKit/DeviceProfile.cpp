/*
 * Holds the one device profile of the process, compares dotted version strings and turns
 * command-line options into profile fields. ParseDeviceProfileOption edits the profile it is
 * given, so the edits reach readers of GetDeviceProfile once that profile goes through
 * SetDeviceProfile. Readers get a reference to the shared object, not a snapshot.
 */
#include "Platform/ShellKit/DeviceProfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ShellKit
{
namespace
{
DeviceProfile s_Profile;

// Reads the next dot-separated number; a missing part counts as 0.
long NextPart(const std::string& text, size_t& pos)
{
    if (pos >= text.size())
        return 0;
    const size_t dot = text.find('.', pos);
    const std::string part = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // Moves past the dot, or to the end after the last part; pos grows on every call that reads
    // text, which is what ends the loop in CompareVersionStrings.
    pos = dot == std::string::npos ? text.size() : dot + 1;
    // An empty part reads as 0, so "8..1" is 8, 0, 1.
    return std::strtol(part.c_str(), nullptr, 10);
}
} // namespace

int CompareVersionStrings(const std::string& a, const std::string& b)
{
    size_t pa = 0, pb = 0;
    // Runs until both texts are used up: "8" against "8.0" compares 8 with 8, then 0 with 0, and
    // is equal; "8.1" against "8.10" ends at 1 < 10 with -1.
    while (pa < a.size() || pb < b.size())
    {
        const long x = NextPart(a, pa);
        const long y = NextPart(b, pb);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int DeviceProfile::CompareSystemVersion(const std::string& version) const
{
    return CompareVersionStrings(systemVersion, version);
}

const DeviceProfile& GetDeviceProfile()
{
    return s_Profile;
}

void SetDeviceProfile(const DeviceProfile& profile)
{
    s_Profile = profile;
}

bool IsScreenSizeSupported(Size points, double scale)
{
    // Written so that NaN fails every test.
    if (!(points.width >= 1 && points.height >= 1 && scale >= 1 && scale <= 4) || !std::isfinite(points.width) ||
        !std::isfinite(points.height))
        return false;
    const double width = points.width * scale, height = points.height * scale;
    // Both bounds are needed: 8192 x 4096 pixels passes each side but its 33554432 pixels exceed
    // the total of 16777216.
    return width <= kMaxScreenPixelSide && height <= kMaxScreenPixelSide && width * height <= kMaxScreenPixels;
}

bool IsDeviceProfileOption(const std::string& option)
{
    // Keep in step with the branches of ParseDeviceProfileOption: a name listed here without a
    // branch there would be accepted and change nothing.
    return option == "--device-model" || option == "--os-version" || option == "--screen" || option == "--idiom" ||
           option == "--language" || option == "--metal";
}

bool ParseDeviceProfileOption(const std::string& option, const std::string& value, DeviceProfile& profile, std::string& error)
{
    if (!IsDeviceProfileOption(option))
    {
        error = "unknown device option " + option;
        return false;
    }
    if (value.empty())
    {
        error = option + " needs a value";
        return false;
    }
    if (option == "--device-model")
        profile.model = value;
    else if (option == "--os-version")
    {
        // value is not empty here, so value[0] is a real character. A trailing dot passes and adds
        // a part of 0.
        if (value.find_first_not_of("0123456789.") != std::string::npos || value[0] == '.')
        {
            error = "--os-version wants numbers separated by dots, not " + value;
            return false;
        }
        profile.systemVersion = value;
    }
    else if (option == "--screen")
    {
        double w = 0, h = 0, s = 0;
        char tail = 0;
        // The %c catches trailing text, so exactly 3 conversions means a full match: "375x667@2"
        // gives 3, "375x667@2x" gives 4 and "375x667" gives 2.
        if (std::sscanf(value.c_str(), "%lfx%lf@%lf%c", &w, &h, &s, &tail) != 3)
        {
            error = "--screen wants WIDTHxHEIGHT@SCALE in points (such as 375x667@2), not " + value;
            return false;
        }
        if (!IsScreenSizeSupported(Size{w, h}, s))
        {
            char limits[160];
            std::snprintf(limits, sizeof(limits),
                          "at least 1 point a side, scale 1 to 4, at most %.0f pixels a side and %.0f pixels in all",
                          kMaxScreenPixelSide, kMaxScreenPixels);
            error = "--screen " + value + " is out of range: " + limits;
            return false;
        }
        profile.screenSize = Size{w, h};
        profile.screenScale = s;
    }
    else if (option == "--idiom")
    {
        if (value != "phone" && value != "pad")
        {
            error = "--idiom wants phone or pad, not " + value;
            return false;
        }
        profile.idiom = value == "pad" ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
    }
    else if (option == "--language")
        profile.languages = {value};
    else if (option == "--metal")
    {
        if (value != "on" && value != "off")
        {
            error = "--metal wants on or off, not " + value;
            return false;
        }
        profile.hasMetal = value == "on";
    }
    return true;
}
} // namespace ShellKit
