#pragma once
// TagManager: the global manager (context slot 2) that holds the project's
// tags, layer names and sorting layers. Tags and layer names live in the
// process-wide registries (TagsAndLayers.h): reading a tag manager rebuilds
// them, writing one stores what they hold. Sorting layers live in the object;
// renderers and canvases translate between a sorting layer's unique ID and
// its position relative to the default layer (user ID 0).
//
// Thread: main thread only.

#include "Runtime/Objects/GlobalGameManager.h"

#include <cstdint>
#include <string>
#include <vector>

struct SortingLayerEntry
{
    static constexpr const char* kTypeName = "SortingLayerEntry";
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 12;

    std::string name;
    uint32_t userID = 0;   // 0 marks the default layer
    uint32_t uniqueID = 0; // the identity renderers store

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
    bool operator==(const SortingLayerEntry&) const = default;
};

class TagManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(TagManager, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // No sorting layers, default index 0.
    TagManager(MemLabel label, ObjectCreationMode mode);
    ~TagManager() override;

    bool IgnoreInDependencyScan() const override { return true; }

    // Reading: resets the registries (RegisterDefaultTagsAndLayers), then
    // registers the file's tags as 20000 + position and its user layers 8..31
    // (built-in layer names in the file are ignored), then reads the sorting
    // layers and makes sure a default one exists. Writing: the registered
    // tags 20000..30000 followed by one empty name unless the last is empty
    // already, the 32 layer names and the sorting layers.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Empties the registries and registers the built-in tags and layers; the
    // tag manager in the context (if any) gets the single sorting layer
    // "Default" (user ID 0, unique ID 0).
    static void RegisterDefaultTagsAndLayers();
    // Inserts "Default" (user ID 0, unique ID 0) at index 0 when no sorting
    // layer has user ID 0.
    void EnsureDefaultSortingLayer();

    // 0 for unique ID 0; else the index of the first layer with that unique ID
    // relative to the default layer's index; 0 when none has it.
    int32_t GetSortingLayerIndexFromUniqueID(uint32_t uniqueID) const;
    // The user ID of the layer at (relativeIndex + default index); 0 outside.
    uint32_t GetSortingLayerUserIDFromIndex(int32_t relativeIndex) const;

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    void SetSortingLayers(std::vector<SortingLayerEntry> layers);
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

private:
    // The position of the first layer with user ID 0 (0 when none).
    void UpdateDefaultSortingLayerIndex();

    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

// The tag manager in context slot 2; null before the global managers load.
TagManager* GetTagManagerPtr();
