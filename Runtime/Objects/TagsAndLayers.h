#pragma once
// The process-wide tag and layer registries. Game objects store a tag number
// (uint16) and a layer number (0..31) and translate through these. Built-in
// tags use the numbers 0 to 7 (4 unnamed), project tags 20000 + their position
// in the tag manager's list; layers 0 to 7 are built-in, 8 to 31 project
// layers. Names compare byte by byte (case-sensitive).
//
// The registries exist between CreateTagAndLayerRegistries and
// DestroyTagAndLayerRegistries (initialise and clean-up callbacks of the
// object model) and are empty until a tag manager is read, which rebuilds
// them completely (TagManager::RegisterDefaultTagsAndLayers, then its file's
// entries).
//
// Thread: main thread only; no lock.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kLayerCount = 32;
inline constexpr int32_t kFirstUserLayer = 8;
inline constexpr int32_t kFirstProjectTag = 20000;
inline constexpr int32_t kLastProjectTag = 30000;

// The tag number of name; -1 when the name is not registered.
int32_t StringToTag(const std::string& name);
// The name of a tag number; "" when the number is not registered.
std::string TagToString(int32_t tag);
// The layer of name; -1 when the name is not registered. An empty name gives
// the lowest layer registered without a name.
int32_t StringToLayer(const std::string& name);
// The name of a layer, possibly "". Outside 0..31 the error "Layer index out
// of bounds" and "".
std::string LayerToString(int32_t layer);

// Registers a tag; the first registration of a name, and of a number, wins.
// A repeated non-empty name logs "Default GameObject Tag: <name> already
// registered", a repeated number "Default GameObject Tag for name: <name>
// already registered".
void RegisterTag(int32_t tag, const std::string& name);
// Registers a layer name (layer 0..31; others are refused with an error).
// The first registration of a name wins in the name lookup; a repeated
// non-empty name logs "Default GameObject BitMask: <name> already
// registered"; a layer that has a name already keeps it and logs "Default
// GameObject BitMask for name: <name> already registered".
void RegisterLayer(int32_t layer, const std::string& name);

// Empties the three maps and every layer name.
void ClearTagsAndLayers();
// The names of the tags numbered from..to (inclusive), by ascending number.
std::vector<std::string> GetTagNamesInRange(int32_t from, int32_t to);

// Initialise and clean-up callbacks.
void CreateTagAndLayerRegistries();
void DestroyTagAndLayerRegistries();
