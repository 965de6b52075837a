/*
 * Keeps two process-wide tables: callback rows indexed by class ID, and the ClassInfo nodes that
 * the rows' register functions enter. RegisterAllClasses walks the first to fill the second, then
 * flattens the base chains into a bit matrix, so an ancestry query is one bit test. The tables
 * have separate lifetimes: RunClassCleanupHooks frees the callbacks, DestroyClassRegistry the
 * classes. Lookups by ID or name see a class as soon as it is entered, while IsDerivedFrom and the
 * registered set show the last build.
 */
#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cassert>
#include <cstring>
#include <map>

namespace
{
constexpr int32_t kMaxClassID = 4095; // the object flags keep 12 bits

// Compares the text. By default the map would order its keys by address, and a lookup with a
// caller's own string would miss.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct ClassRegistryState
{
    std::map<int32_t, ClassInfo> classes; // nodes never move: names and bases point into them
    // Keys point at the characters of ClassInfo::name in the classes map, so a stored name must
    // not change while its entry is here.
    std::map<const char*, int32_t, CStringLess> names;
    std::vector<uint64_t> registeredSet;
    // Row-major, classCount bits per row: derived * classCount + base. With 237 classes, derived 4
    // and base 2 give bit 950, which is word 14, bit 54.
    std::vector<uint64_t> derivationMatrix;
    int32_t classCount = 0;
};

struct ClassCallbacks
{
    ClassRegisterFunction registerFunction = nullptr;
    ClassHookFunction init = nullptr;
    ClassHookFunction postInit = nullptr;
    ClassHookFunction cleanup = nullptr;

    // A row recorded with four null pointers still counts as empty, so a later call for that ID
    // fills it without the duplicate error.
    bool IsEmpty() const { return !registerFunction && !init && !postInit && !cleanup; }
};

ClassRegistryState* s_Registry = nullptr;
std::vector<ClassCallbacks>* s_Callbacks = nullptr;
const std::string s_EmptyName;
// Lives outside the registry state so that it keeps counting when the registry is destroyed and
// created again.
uint32_t s_DerivationGeneration = 0;

// Has no bounds check: callers compare their IDs with classCount first.
bool TestBit(const std::vector<uint64_t>& bits, size_t index)
{
    return (bits[index >> 6] >> (index & 63)) & 1u;
}

void SetBit(std::vector<uint64_t>& bits, size_t index) { bits[index >> 6] |= uint64_t(1) << (index & 63); }

// Only grows the table. Growth can move the rows, so a row reference must not be kept across
// another call.
std::vector<ClassCallbacks>& GetCallbacksTable(int32_t rowsNeeded)
{
    if (!s_Callbacks)
        s_Callbacks = KELTO_NEW(std::vector<ClassCallbacks>, kMemBaseObject)();
    if (static_cast<int32_t>(s_Callbacks->size()) < rowsNeeded)
        s_Callbacks->resize(static_cast<size_t>(rowsNeeded));
    return *s_Callbacks;
}

bool IsValidClassID(int32_t classID) { return classID >= 0 && classID <= kMaxClassID; }

void BuildDerivationData()
{
    ++s_DerivationGeneration;
    ClassRegistryState& registry = *s_Registry;
    int32_t count = kClassCount;
    // The map is sorted, so its last key is the highest ID: 300 gives a side of 301, while 100
    // leaves kClassCount.
    if (!registry.classes.empty())
        count = std::max(count, registry.classes.rbegin()->first + 1);
    registry.classCount = count;

    // Adding 63 rounds up to whole words: 237 bits need 4 words, and 237 * 237 = 56169 bits need
    // 878.
    const size_t setWords = (static_cast<size_t>(count) + 63) / 64;
    const size_t matrixWords = (static_cast<size_t>(count) * static_cast<size_t>(count) + 63) / 64;
    registry.registeredSet.assign(setWords, 0);
    registry.derivationMatrix.assign(matrixWords, 0);

    for (const auto& [classID, info] : registry.classes)
    {
        SetBit(registry.registeredSet, static_cast<size_t>(classID));
        const size_t row = static_cast<size_t>(classID) * static_cast<size_t>(count);
        // Starts at the class itself, which is why every registered class counts as derived from
        // itself.
        for (const ClassInfo* ancestor = &info; ancestor; ancestor = ancestor->base)
            SetBit(registry.derivationMatrix, row + static_cast<size_t>(ancestor->classID));
    }
}

template<class Member>
void RunHooks(Member member)
{
    if (!s_Callbacks)
        return;
    // Index loop: a hook may record callbacks and grow the table.
    for (size_t i = 0; i < s_Callbacks->size(); ++i)
    {
        // Copied out before the call, because a hook that grows the table would move the row.
        ClassHookFunction hook = (*s_Callbacks)[i].*member;
        if (hook)
            hook();
    }
}
} // namespace

void RegisterClassCallbacks(int32_t classID, ClassRegisterFunction registerFunction, ClassHookFunction init,
                            ClassHookFunction postInit, ClassHookFunction cleanup)
{
    if (!IsValidClassID(classID))
    {
        ErrorString(FormatString("ClassID: %d is out of range; class callbacks not recorded", classID));
        return;
    }
    std::vector<ClassCallbacks>& table = GetCallbacksTable(classID + 1);
    ClassCallbacks& row = table[static_cast<size_t>(classID)];
    // The error does not stop the call: the whole row is replaced, so a hook passed as null now
    // drops the earlier one.
    if (!row.IsEmpty())
        ErrorString(FormatString("ClassID: %d is already registered. ClassID's have to be unique", classID));
    row = ClassCallbacks{registerFunction, init, postInit, cleanup};
}

bool RegisterListedClassCallbacks(int32_t classID, ClassRegisterFunction registerFunction, ClassHookFunction init,
                                  ClassHookFunction postInit, ClassHookFunction cleanup)
{
    // The order matters: the row is read only after the table is known to exist and to reach this
    // ID.
    if (IsValidClassID(classID) && s_Callbacks && classID < static_cast<int32_t>(s_Callbacks->size()) &&
        !(*s_Callbacks)[static_cast<size_t>(classID)].IsEmpty())
        return false;
    RegisterClassCallbacks(classID, registerFunction, init, postInit, cleanup);
    return true;
}

void RegisterClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                   ObjectFactory factory, bool isAbstract)
{
    assert(s_Registry && "RegisterClass before ObjectStaticInitialize");
    // Covers builds where NDEBUG removes the assert.
    if (!s_Registry)
        return;
    if (!IsValidClassID(classID))
    {
        ErrorString(FormatString("ClassID: %d is out of range; class not registered", classID));
        return;
    }
    // The first registration wins here, unlike in the callbacks table, where a second
    // RegisterClassCallbacks replaces the first.
    auto [it, inserted] = s_Registry->classes.try_emplace(classID);
    if (!inserted)
        return;
    ClassInfo& info = it->second;
    // The base is looked up once and never filled in later, so a base must be entered before its
    // derived classes.
    const auto base = s_Registry->classes.find(baseClassID);
    info.base = base != s_Registry->classes.end() ? &base->second : nullptr;
    info.factory = factory;
    info.classID = classID;
    info.name = name ? name : "";
    info.instanceSize = instanceSize;
    info.isAbstract = isAbstract;
    // The key is taken from the stored copy, not from the parameter, so it lives as long as the
    // node. When two classes share a name, emplace keeps the first one's ID.
    s_Registry->names.emplace(info.name.c_str(), classID);
}

namespace
{
TestingClassListFunction s_TestingClassList = nullptr;
} // namespace

void SetTestingClassList(TestingClassListFunction registerClasses) { s_TestingClassList = registerClasses; }

void RegisterTestingClassList()
{
    if (s_TestingClassList)
        s_TestingClassList();
}

void RegisterAllClasses()
{
    assert(s_Registry && "RegisterAllClasses before ObjectStaticInitialize");
    if (!s_Registry)
        return;
    if (s_Callbacks)
    {
        for (size_t i = 0; i < s_Callbacks->size(); ++i)
        {
            ClassRegisterFunction function = (*s_Callbacks)[i].registerFunction;
            if (function)
                function();
        }
    }
    // Runs even without a callbacks table, so classes entered directly through RegisterClass get
    // their matrix rows too.
    BuildDerivationData();
}

void RunClassInitHooks() { RunHooks(&ClassCallbacks::init); }
void RunClassPostInitHooks() { RunHooks(&ClassCallbacks::postInit); }

void RunClassCleanupHooks()
{
    RunHooks(&ClassCallbacks::cleanup);
    KELTO_DELETE(s_Callbacks, kMemBaseObject);
    // Null makes further hook runs do nothing and lets GetCallbacksTable allocate again. The
    // registry stays, so queries still work after clean-up.
    s_Callbacks = nullptr;
}

const ClassInfo* FindClassInfo(int32_t classID)
{
    if (!s_Registry)
        return nullptr;
    const auto it = s_Registry->classes.find(classID);
    return it != s_Registry->classes.end() ? &it->second : nullptr;
}

int32_t GetSuperClassID(int32_t classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    assert((info || classID == 0) && "GetSuperClassID of an unregistered class");
    // 0 is also a valid class ID, so the result alone does not tell a base with ID 0 from no base.
    return info && info->base ? info->base->classID : 0;
}

bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID)
{
    if (!s_Registry)
        return false;
    const int32_t count = s_Registry->classCount;
    // Without the column check a large base ID would read another class's row: with 237 classes,
    // derived 1 and base 240 is bit 477, which is row 2, column 3. Before the first build
    // classCount is 0, so every ID fails here.
    if (derivedClassID < 0 || baseClassID < 0 || derivedClassID >= count || baseClassID >= count)
        return false;
    return TestBit(s_Registry->derivationMatrix,
                   static_cast<size_t>(derivedClassID) * static_cast<size_t>(count) + static_cast<size_t>(baseClassID));
}

void FindAllDerivedClasses(int32_t baseClassID, std::vector<int32_t>& out, bool onlyConcrete)
{
    if (!s_Registry)
        return;
    for (const auto& [classID, info] : s_Registry->classes)
    {
        // The base goes through this test as well, so an abstract base is left out of its own
        // list.
        if (onlyConcrete && info.isAbstract)
            continue;
        if (IsDerivedFrom(classID, baseClassID))
            out.push_back(classID);
    }
}

bool IsClassInRegisteredSet(int32_t classID)
{
    if (!s_Registry || classID < 0 || classID >= s_Registry->classCount)
        return false;
    return TestBit(s_Registry->registeredSet, static_cast<size_t>(classID));
}

int32_t GetDerivationClassCount() { return s_Registry ? s_Registry->classCount : 0; }

uint32_t GetDerivationGeneration() { return s_DerivationGeneration; }

const std::string& ClassIDToName(int32_t classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    return info ? info->name : s_EmptyName;
}

int32_t NameToClassID(const char* name)
{
    // A null name must stop here, since the map's comparison would hand it to strcmp.
    if (!s_Registry || !name)
        return ClassID::NoClass;
    const auto it = s_Registry->names.find(name);
    return it != s_Registry->names.end() ? it->second : ClassID::NoClass;
}

void CreateClassRegistry()
{
    // A second call keeps the existing registry and its classes.
    if (!s_Registry)
        s_Registry = KELTO_NEW(ClassRegistryState, kMemBaseObject)();
}

// Ends the life of every ClassInfo pointer and name reference handed out by the queries.
void DestroyClassRegistry()
{
    KELTO_DELETE(s_Registry, kMemBaseObject);
    s_Registry = nullptr;
}
