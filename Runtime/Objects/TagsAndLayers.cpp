/*
 * Keeps the tag and layer names in one heap block shared by the whole process, with separate
 * storage for each look-up direction. Registration fills both directions, and in each the first
 * entry stays. While the block does not exist, registrations are dropped and look-ups answer -1 or
 * an empty result, so CreateTagAndLayerRegistries has to run before the first registration that
 * should count.
 */
#include "Runtime/Objects/TagsAndLayers.h"

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Log/Log.h"

#include <map>

namespace
{
struct Registries
{
    std::map<std::string, int32_t> tagNames;
    std::map<int32_t, std::string> tagNumbers;
    std::map<std::string, int32_t> layerNames;
    // Indexed by layer number; an empty string means the layer has no name.
    std::string layers[kLayerCount];
};

Registries* s_Registries = nullptr;

// Duplicate registrations are reported about the tag manager, when there is one.
void LogDuplicate(const std::string& text)
{
    const GameManager* tagManager = GetManagerFromContext(ManagerContext::kTagManager);
    LogMessage(text.c_str(), 0, "", __LINE__, kModeLog, tagManager ? tagManager->GetInstanceID() : 0);
}
} // namespace

void CreateTagAndLayerRegistries()
{
    if (!s_Registries)
        s_Registries = new Registries();
}

void DestroyTagAndLayerRegistries()
{
    delete s_Registries;
    // Reset so that later calls see the block as absent and a new one can be created.
    s_Registries = nullptr;
}

void ClearTagsAndLayers()
{
    if (!s_Registries)
        return;
    s_Registries->tagNames.clear();
    s_Registries->tagNumbers.clear();
    s_Registries->layerNames.clear();
    for (std::string& layer : s_Registries->layers)
        layer.clear();
}

int32_t StringToTag(const std::string& name)
{
    if (!s_Registries)
        return -1;
    const auto it = s_Registries->tagNames.find(name);
    return it != s_Registries->tagNames.end() ? it->second : -1;
}

std::string TagToString(int32_t tag)
{
    if (!s_Registries)
        return std::string();
    const auto it = s_Registries->tagNumbers.find(tag);
    return it != s_Registries->tagNumbers.end() ? it->second : std::string();
}

int32_t StringToLayer(const std::string& name)
{
    if (!s_Registries)
        return -1;
    const auto it = s_Registries->layerNames.find(name);
    return it != s_Registries->layerNames.end() ? it->second : -1;
}

std::string LayerToString(int32_t layer)
{
    // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails it.
    if (static_cast<uint32_t>(layer) >= static_cast<uint32_t>(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return std::string();
    }
    return s_Registries ? s_Registries->layers[layer] : std::string();
}

void RegisterTag(int32_t tag, const std::string& name)
{
    if (!s_Registries)
        return;
    // The two maps are filled independently. If "A" is registered as 20000 and then as 20001,
    // StringToTag("A") stays 20000 while TagToString(20001) also gives "A". Repeated empty names
    // are not reported.
    if (!s_Registries->tagNames.emplace(name, tag).second && !name.empty())
        LogDuplicate("Default GameObject Tag: " + name + " already registered");
    if (!s_Registries->tagNumbers.emplace(tag, name).second)
        LogDuplicate("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(int32_t layer, const std::string& name)
{
    if (!s_Registries)
        return;
    if (static_cast<uint32_t>(layer) >= static_cast<uint32_t>(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    if (!s_Registries->layerNames.emplace(name, layer).second && !name.empty())
        LogDuplicate("Default GameObject BitMask: " + name + " already registered");
    // A slot holding an empty name still counts as free, unlike a tag number, which even an empty
    // name occupies.
    if (!s_Registries->layers[layer].empty())
        LogDuplicate("Default GameObject BitMask for name: " + name + " already registered");
    else
        s_Registries->layers[layer] = name;
}

std::vector<std::string> GetTagNamesInRange(int32_t from, int32_t to)
{
    std::vector<std::string> names;
    if (!s_Registries)
        return names;
    // Both ends are inclusive, and the map's order yields the names by ascending number; numbers
    // without a tag leave no gap in the result.
    for (auto it = s_Registries->tagNumbers.lower_bound(from); it != s_Registries->tagNumbers.end() && it->first <= to;
         ++it)
        names.push_back(it->second);
    return names;
}
