#pragma once
// Building asset bundles with the data builder: an AssetBundle object that
// indexes assets already placed in the build's files, with each asset's
// preload slice made of what the asset holds through strong references
// (directly or indirectly), placed into a file of the build like any object.
//
// Main thread (collecting dependencies runs transfer routines).

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <vector>

class AssetBundle;
class DataBuilder;

struct AssetBundleBuildEntry
{
    std::string path; // stored lower-cased (ASCII), as lookups ask
    Object* asset = nullptr;
};

struct AssetBundleBuildSettings
{
    std::string bundleName;          // the bundle's m_Name
    std::vector<AssetBundleBuildEntry> assets; // container entries, in this order
    Object* mainAsset = nullptr;     // may be null
};

// Makes the bundle, adopts it and places it into fileName under localID (0:
// the next free one). Every asset (and the main asset) must be placed in a
// file of the build already. Null with error set on a problem; nothing is
// placed then.
AssetBundle* AddAssetBundle(DataBuilder& builder, const std::string& fileName, const AssetBundleBuildSettings& settings,
                            std::string& error, int32_t localID = 0);
