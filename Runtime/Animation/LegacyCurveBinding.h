#pragma once
// Legacy curve binding: the legacy Animation component's clips name their
// targets by text (a path below the animated root, a class ID and an
// attribute). This turns those names into direct targets once per rebind;
// per frame the sampler only follows the bound records.
//
//   CurveID           one animated property; equal identifiers share an index
//   LegacyCurveTable  identifier -> index, numbered in first-seen order
//   BindLegacyCurves  resolves a table against a hierarchy
//   SetLegacyBoundFloat writes a value that is not a transform's position,
//                     rotation or scale
//
// Main thread only. Nothing is logged while binding: what does not bind
// stays an unbound record (kind 0) that the sampler skips.

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

class Object;
class Transform;
class TypeTree;

struct CurveID
{
    const char* path = "";      // not owned; "" for the root
    int32_t classID = 0;
    const char* attribute = ""; // not owned
    int32_t script = 0;         // instance ID of the script asset of a script property
    uint32_t hash = 0;          // 0 until computed

    CurveID() = default;
    CurveID(const char* path, int32_t classID, const char* attribute, int32_t script, uint32_t hash = 0)
        : path(path), classID(classID), attribute(attribute), script(script), hash(hash)
    {
    }
    // ELF(path) ^ 4 ^ ELF(attribute), bytes taken as signed; at least 2
    // (0 and 1 mark the table's empty and deleted keys).
    void CalculateHash();

    friend bool operator==(const CurveID& a, const CurveID& b)
    {
        return a.hash == b.hash && a.classID == b.classID && a.script == b.script &&
               std::strcmp(a.path, b.path) == 0 && std::strcmp(a.attribute, b.attribute) == 0;
    }
};

uint32_t ElfHash(const char* text);

// Kinds of a bound record (low four bits of its kind word).
enum LegacyBoundKind : uint32_t
{
    kBindUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindFloat = 5,
    kBindBool = 6,
    kBindBlendShape = 7,      // bits 4 and up: channel index
    kBindGameObjectActive = 8,
    kBindMaterialPPtr = 9,
    kBindSpritePPtr = 10,
    kBindMaterialFloat = 11,  // bits 4-27 property name ID
    kBindMaterialVector = 12, // bits 4-27 property name ID, 28-31 component
    kBindMaterialScaleOffset = 13,
};

struct LegacyBoundCurve
{
    int32_t targetInstanceID = 0;
    void* value = nullptr; // field address, or the material index for kinds 11-13
    uint32_t kind = 0;
    uint32_t stateMask = 0;
    Object* target = nullptr;

    uint32_t Kind() const { return kind & 0xF; }
};

class LegacyCurveTable
{
public:
    // Room for 1024 identifiers.
    LegacyCurveTable();
    // The identifier's index; a new identifier gets the count before it.
    int32_t Insert(const CurveID& id);
    int32_t GetCount() const { return int32_t(m_Order.size()); }
    const CurveID& GetID(int32_t index) const { return m_Order[size_t(index)]; }

private:
    struct Hasher
    {
        size_t operator()(const CurveID& id) const { return id.hash; }
    };
    google::dense_hash_map<CurveID, int32_t, Hasher> m_Map;
    std::vector<CurveID> m_Order;
};

// Process-wide class ID -> type tree of the first object of that class that
// was bound. Cleared by the Animation class's clean-up hook.
class LegacyTypeTreeCache
{
public:
    ~LegacyTypeTreeCache() { Clear(); }
    const TypeTree& Get(Object& object);
    void Clear();

private:
    std::map<int32_t, TypeTree*> m_Trees;
};
LegacyTypeTreeCache& GetLegacyTypeTreeCache();

// Fills bound (one record per identifier of table), the affected
// transforms (depth first from root; a marked transform hides its
// descendants) and their mask (1 position, 2 rotation, 8 scale).
void BindLegacyCurves(LegacyTypeTreeCache& cache, const LegacyCurveTable& table, Transform& root,
                      std::vector<LegacyBoundCurve>& bound, std::vector<Transform*>& affected, int32_t& mask);

// True when attribute of target (of classID) binds; value and kind filled.
bool CalculateLegacyTarget(LegacyTypeTreeCache& cache, int32_t classID, Object& target, const char* attribute,
                           void*& value, uint32_t& kind);

// Writes a float-valued curve's value; true when something was written.
bool SetLegacyBoundFloat(const LegacyBoundCurve& bound, float value);
