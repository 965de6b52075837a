/*
 * Turns rows of class names into sets keyed by class ID and answers the three rule queries from
 * them. A query goes through BuiltTables, which compares the stored generation with the class
 * registry's and rebuilds when they differ. Requirement and conflict rows spread to derived
 * classes while the tables are built, so a lookup is a single map search. The tables are one
 * shared static object, and the returned references point into it.
 */
#include "Runtime/Objects/ComponentRequirements.h"

#include "Runtime/Objects/ClassRegistry.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
// generation records the registry state the tables were built from and has meaning only once built
// is true.
struct RequirementTables
{
    std::map<int32_t, std::vector<int32_t>> required;
    std::map<int32_t, std::vector<int32_t>> conflicting;
    std::set<int32_t> allowedMultiple;
    uint32_t generation = 0;
    bool built = false;
};

RequirementTables& Tables()
{
    static RequirementTables s_Tables;
    return s_Tables;
}

// One shared empty vector lets Lookup return a reference for a class without rules instead of
// adding an entry to the map.
const std::vector<int32_t>& EmptyClassSet()
{
    static const std::vector<int32_t> s_Empty;
    return s_Empty;
}

void InsertSorted(std::vector<int32_t>& set, int32_t classID)
{
    // lower_bound gives the first element not below classID, which is both the insertion point and
    // the place a duplicate would be. With {4, 20}, inserting 8 lands before 20 and gives {4, 8,
    // 20}; inserting 20 finds it there and changes nothing.
    auto at = std::lower_bound(set.begin(), set.end(), classID);
    if (at == set.end() || *at != classID)
        set.insert(at, classID);
}

// The row applies to every registered class derived from className (itself
// included, abstract ones too).
void EnterRow(std::map<int32_t, std::vector<int32_t>>& table, const char* className, const char* otherName,
              bool needsBoth)
{
    const int32_t classID = NameToClassID(className);
    const int32_t otherID = NameToClassID(otherName);
    // A negative ID means the name is not registered. A conflict row is dropped if either name is
    // unknown. A requirement row with an unknown required class still goes on, but adds just an
    // empty set, which a query can't tell from having no rule.
    if (classID < 0 || (needsBoth && otherID < 0))
        return;
    std::vector<int32_t> derived;
    FindAllDerivedClasses(classID, derived, false);
    // The row has to cover the named class as well, so it is added if the registry's list leaves
    // it out.
    if (std::find(derived.begin(), derived.end(), classID) == derived.end())
        derived.push_back(classID);
    for (int32_t each : derived)
    {
        std::vector<int32_t>& set = table[each];
        if (otherID >= 0)
            InsertSorted(set, otherID);
    }
}

void Require(RequirementTables& tables, const char* className, const char* requiredName)
{
    EnterRow(tables.required, className, requiredName, false);
}

void Conflict(RequirementTables& tables, const char* className, const char* otherName)
{
    EnterRow(tables.conflicting, className, otherName, true);
}

void AllowMultiple(RequirementTables& tables, const char* className)
{
    const int32_t classID = NameToClassID(className);
    if (classID >= 0)
        tables.allowedMultiple.insert(classID);
}

const char* const kPhysics3D[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
const char* const kPhysics2D[] = {"Rigidbody2D", "Collider2D", "Joint2D"};

void BuildTables(RequirementTables& tables)
{
    // A rebuild starts from empty tables so that sets from the earlier registry state do not
    // linger. Clearing also ends the life of the vectors handed out by earlier queries.
    tables.required.clear();
    tables.conflicting.clear();
    tables.allowedMultiple.clear();

    for (const char* name : {"Renderer", "MeshFilter", "ParticleAnimator", "EllipsoidParticleEmitter",
                             "WorldParticleCollider", "ParticleSystem", "ParticleSystemRenderer", "Camera", "Light",
                             "SpriteRenderer"})
        Require(tables, name, "Transform");
    // Conflicts are looked up by the class being added, so each pair is entered from both sides.
    // With the first row alone, adding a SpriteRenderer beside a MeshFilter would find no conflict
    // in the table.
    Conflict(tables, "MeshFilter", "SpriteRenderer");
    Conflict(tables, "MeshRenderer", "SpriteRenderer");
    Conflict(tables, "SpriteRenderer", "MeshFilter");
    Conflict(tables, "SpriteRenderer", "MeshRenderer");
    Require(tables, "Rigidbody", "Transform");
    // Four 3D names against three 2D names make 12 rows here, and the mirrored loop further down
    // enters the other 12.
    for (const char* name3D : kPhysics3D)
        for (const char* name2D : kPhysics2D)
            Conflict(tables, name3D, name2D);
    for (const char* name : {"Rigidbody2D", "Collider2D", "Joint2D"})
        Require(tables, name, "Transform");
    for (const char* name : {"SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D", "WheelJoint2D"})
        AllowMultiple(tables, name);
    // Rows for the same class add up: Joint2D now requires both Transform and Rigidbody2D, held in
    // class ID order and not in row order.
    Require(tables, "Joint2D", "Rigidbody2D");
    for (const char* name2D : kPhysics2D)
        for (const char* name3D : kPhysics3D)
            Conflict(tables, name2D, name3D);
    for (const char* name : {"GUIElement", "AudioSource", "AudioListener", "AudioReverbZone"})
        Require(tables, name, "Transform");
    for (const char* name : {"AudioLowPassFilter", "AudioEchoFilter", "AudioDistortionFilter", "AudioReverbFilter",
                             "AudioHighPassFilter", "AudioChorusFilter"})
        Require(tables, name, "AudioBehaviour");
    Require(tables, "TextMesh", "Transform");
    Require(tables, "TextMesh", "MeshRenderer");
    Require(tables, "Collider", "Transform");
    Require(tables, "Joint", "Rigidbody");
    Require(tables, "ConstantForce", "Rigidbody");
    Require(tables, "FlareLayer", "Camera");
    Require(tables, "GUILayer", "Camera");
    Require(tables, "Halo", "Transform");
    Require(tables, "Canvas", "RectTransform");
    Require(tables, "Cloth", "Transform");
    Require(tables, "ClothRenderer", "InteractiveCloth");
    Require(tables, "SkinnedCloth", "SkinnedMeshRenderer");
    // Joints and colliders are named one by one because AllowMultiple does not spread to derived
    // classes. A new concrete class needs its own entry to be allowed more than once.
    for (const char* name : {"HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "SpringJoint",
                             "AudioSource", "OffMeshLink", "Skybox", "ScriptBehaviour", "NetworkView", "BoxCollider",
                             "SphereCollider", "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D",
                             "EdgeCollider2D", "PolygonCollider2D"})
        AllowMultiple(tables, name);
}

RequirementTables& BuiltTables()
{
    RequirementTables& tables = Tables();
    const uint32_t generation = GetDerivationGeneration();
    // The built flag forces the first build even if the registry's generation is still 0, which
    // would equal the initial value.
    if (!tables.built || tables.generation != generation)
    {
        // Marked first: a query from inside the build sees the tables in progress.
        tables.built = true;
        tables.generation = generation;
        BuildTables(tables);
    }
    return tables;
}

const std::vector<int32_t>& Lookup(const std::map<int32_t, std::vector<int32_t>>& table, int32_t classID)
{
    const auto it = table.find(classID);
    return it != table.end() ? it->second : EmptyClassSet();
}
} // namespace

// The reference holds until a query rebuilds the tables. A caller that makes further rule queries
// while iterating must work on a copy.
const std::vector<int32_t>& GetRequiredComponentClasses(int32_t classID)
{
    return Lookup(BuiltTables().required, classID);
}

const std::vector<int32_t>& GetConflictingComponentClasses(int32_t classID)
{
    return Lookup(BuiltTables().conflicting, classID);
}

bool IsComponentClassAllowedMultipleTimes(int32_t classID)
{
    return BuiltTables().allowedMultiple.count(classID) != 0;
}
