/*
 * Moves tags, layer names and sorting layers between their stored form and memory. A read first
 * resets the registries to the built-in names, then adds the project's tags and user layers on
 * top; a write collects the same names back out of the registries. Sorting layer look-ups work
 * relative to m_DefaultSortingLayerIndex, so whatever replaces m_SortingLayers has to bring that
 * index up to date before the next look-up.
 */
#include "Runtime/Objects/TagManager.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagsAndLayers.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <utility>

namespace
{
// Meta flags of the type tree; the player does not interpret them.
constexpr uint32_t kMetaTagList = 0x800;
constexpr uint32_t kMetaBuiltinLayer = 0x10;

struct BuiltinTag
{
    int32_t number;
    const char* name;
};
// Registered in this order: "Player" after "GameController".
constexpr BuiltinTag kBuiltinTags[] = {
    {0, "Untagged"},   {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"},
    {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};
// Layers without an entry here, such as 3, have an empty name after a reset.
constexpr BuiltinTag kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};

SortingLayerEntry DefaultSortingLayer() { return SortingLayerEntry{"Default", 0, 0}; }

std::string LayerFieldName(int32_t layer)
{
    // Layer 5 gives "Builtin Layer 5" and layer 8 gives "User Layer 8"; these are field names in
    // the stored data, so changing the format changes the layout.
    return FormatString(layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
}
} // namespace

KELTO_IMPLEMENT_OBJECT(TagManager)

TagManager::TagManager(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

TagManager::~TagManager() = default;

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerFromContext(ManagerContext::kTagManager));
}

void TagManager::RegisterDefaultTagsAndLayers()
{
    ClearTagsAndLayers();
    if (TagManager* manager = GetTagManagerPtr())
    {
        // This is the manager in the context, which need not be the object whose Transfer called
        // this static method.
        manager->m_SortingLayers.assign(1, DefaultSortingLayer());
        manager->m_DefaultSortingLayerIndex = 0;
    }
    for (const BuiltinTag& tag : kBuiltinTags)
        RegisterTag(tag.number, tag.name);
    for (const BuiltinTag& layer : kBuiltinLayers)
        RegisterLayer(layer.number, layer.name);
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.userID == 0)
            return;
    }
    m_SortingLayers.insert(m_SortingLayers.begin(), DefaultSortingLayer());
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

void TagManager::SetSortingLayers(std::vector<SortingLayerEntry> layers)
{
    m_SortingLayers = std::move(layers);
    // The order matters: the first call leaves the index alone when a default layer is already
    // present, so the second must still search for its position.
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayerIndex();
}

int32_t TagManager::GetSortingLayerIndexFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        // Layers placed before the default get negative results: with the default at position 2, a
        // match at position 0 gives -2.
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

uint32_t TagManager::GetSortingLayerUserIDFromIndex(int32_t relativeIndex) const
{
    // Added in 64 bits so that an extreme relative index cannot overflow before the range check.
    const int64_t index = static_cast<int64_t>(relativeIndex) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= static_cast<int64_t>(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[static_cast<size_t>(index)].userID;
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // No references to visit.
    if constexpr (TransferFunction::IsRemapping())
        return;
    constexpr bool kReading = TransferFunction::IsReading();
    // The reset has to come before the reads below, because registration keeps the first entry and
    // names left from an earlier load would block the new ones.
    if constexpr (kReading)
        RegisterDefaultTagsAndLayers();

    std::vector<std::string> tags;
    if constexpr (!kReading)
    {
        // Only names are stored, in ascending order of tag number; on reading, the position in the
        // list supplies the number.
        tags = GetTagNamesInRange(kFirstProjectTag, kLastProjectTag);
        // The closing empty name is registered like the others when read back, so without this
        // test the list would grow by one entry with every load and save.
        if (tags.empty() || !tags.back().empty())
            tags.emplace_back();
    }
    transfer.Transfer(tags, "tags", kMetaTagList);
    if constexpr (kReading)
    {
        // Positions past the project range cannot be numbered: a list that
        // long only comes from corrupt data.
        const size_t count = std::min(tags.size(), static_cast<size_t>(kLastProjectTag - kFirstProjectTag + 1));
        for (size_t i = 0; i < count; ++i)
            RegisterTag(kFirstProjectTag + static_cast<int32_t>(i), tags[i]);
    }

    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        // Built-in names are read as well, though not registered, to keep the stream in step with
        // the fields that follow.
        std::string name;
        if constexpr (!kReading)
            name = LayerToString(layer);
        const std::string fieldName = LayerFieldName(layer);
        transfer.Transfer(name, fieldName.c_str(), layer < kFirstUserLayer ? kMetaBuiltinLayer : kMetaNone);
        if constexpr (kReading)
        {
            if (layer >= kFirstUserLayer)
                RegisterLayer(layer, name);
        }
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if constexpr (kReading)
    {
        EnsureDefaultSortingLayer();
        UpdateDefaultSortingLayerIndex();
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TagManager)
