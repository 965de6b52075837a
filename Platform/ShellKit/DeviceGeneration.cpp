/*
 * Turns a model string into a generation code, and a generation code into a screen density, by
 * searching two tables. The first rule that fits the model wins; a model that fits none gets its
 * family's unknown code, or 0 outside the three families. Those codes are the keys of the density
 * table, so a new code needs an entry in both, or its density is -1.
 */
#include "Platform/ShellKit/DeviceGeneration.h"

#include <cstdlib>
#include <string_view>

namespace ShellKit
{
namespace
{
bool ModelBeginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number after the model's comma (0 when there is none).
int ModelMinor(std::string_view model)
{
    const size_t comma = model.find(',');
    if (comma == std::string_view::npos)
        return 0;
    const std::string rest(model.substr(comma + 1));
    return std::atoi(rest.c_str());
}

// An exact rule compares the whole model and ignores the range; the others need the prefix and a
// minor number within the range.
struct GenerationRule
{
    const char* prefix;
    bool exact;
    int minMinor; // n >= minMinor
    int maxMinor; // n < maxMinor
    int code;
};

constexpr int kAnyMinor = 1 << 30;

// Rows sharing a prefix split its minor numbers: "iPad4,3" gives 19, "iPad4,4" to "iPad4,6" give
// 20, and "iPad4,7" gives 23. "iPad5,1" is below its row's minimum of 3 and ends as the unknown
// iPad code.
const GenerationRule kGenerationRules[] = {
    {"iPhone2,1", true, 0, kAnyMinor, 3},  {"iPhone3,", false, -kAnyMinor, kAnyMinor, 8},
    {"iPhone4,", false, -kAnyMinor, kAnyMinor, 11}, {"iPhone5,", false, -kAnyMinor, 3, 13},
    {"iPhone5,", false, 3, kAnyMinor, 17}, {"iPhone6,", false, -kAnyMinor, kAnyMinor, 18},
    {"iPhone7,2", false, -kAnyMinor, kAnyMinor, 21}, {"iPhone7,1", false, -kAnyMinor, kAnyMinor, 22},
    {"iPod1,1", true, 0, kAnyMinor, 4},    {"iPod2,1", true, 0, kAnyMinor, 5},
    {"iPod3,1", true, 0, kAnyMinor, 6},    {"iPod4,1", true, 0, kAnyMinor, 9},
    {"iPod5,", false, -kAnyMinor, kAnyMinor, 14}, {"iPad1,1", true, 0, kAnyMinor, 7},
    {"iPad2,", false, -kAnyMinor, 5, 10},  {"iPad2,", false, 5, kAnyMinor, 15},
    {"iPad3,", false, -kAnyMinor, 4, 12},  {"iPad3,", false, 4, kAnyMinor, 16},
    {"iPad4,", false, -kAnyMinor, 4, 19},  {"iPad4,", false, 4, 7, 20},
    {"iPad4,", false, 7, kAnyMinor, 23},   {"iPad5,", false, 3, kAnyMinor, 24},
};

// Unset slots of codes are zero. The 326 row fills all 12, so another code there needs a larger
// array.
struct DensityRow
{
    float dpi;
    int codes[12];
};

// Zero ends a row's list.
const DensityRow kDensities[] = {
    {163, {1, 2, 3, 4, 5, 6, 15}},
    {132, {7, 10}},
    {326, {8, 9, 11, 13, 14, 17, 18, 20, 21, 23, kUnknownIPhoneGeneration, kUnknownIPodGeneration}},
    {264, {12, 16, 19, 24, kUnknownIPadGeneration}},
    {401, {22}},
};
} // namespace

int DeviceGenerationFromModel(const std::string& model)
{
    const std::string_view text(model);
    for (const GenerationRule& rule : kGenerationRules)
    {
        const bool matches = rule.exact ? text == rule.prefix : ModelBeginsWith(text, rule.prefix);
        if (!matches)
            continue;
        const int minor = ModelMinor(text);
        if (rule.exact || (minor >= rule.minMinor && minor < rule.maxMinor))
            return rule.code;
    }
    if (ModelBeginsWith(text, "iPhone"))
        return kUnknownIPhoneGeneration;
    if (ModelBeginsWith(text, "iPad"))
        return kUnknownIPadGeneration;
    if (ModelBeginsWith(text, "iPod"))
        return kUnknownIPodGeneration;
    return 0;
}

float ScreenDPIFromGeneration(int generation)
{
    // Must come before the search, which also looks at the zero padding: 0 would match the first
    // row and return 163.
    if (generation == 0)
        return -1.0f;
    for (const DensityRow& row : kDensities)
        for (int code : row.codes)
            if (code == generation)
                return row.dpi;
    return -1.0f;
}
} // namespace ShellKit
