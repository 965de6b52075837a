#pragma once
// The class registry: one ClassInfo per registered class, the name lookup, the
// class-by-class derivation matrix, and the class callbacks table that the
// class lists fill at start-up (register function and init, post-init and
// clean-up hooks per class ID).
//
// Start-up order: ObjectStaticInitialize creates the registry; the class lists
// record callbacks (RegisterClassCallbacks); RegisterAllClasses runs the
// register functions and builds the derivation data; RunClassInitHooks, later
// RunClassPostInitHooks; at shutdown RunClassCleanupHooks.
//
// Thread: registration and the hooks run on the main thread during start-up
// and shutdown. The queries (FindClassInfo, IsDerivedFrom, the name lookups)
// may be called from any thread between start-up and shutdown.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <vector>

struct ClassInfo
{
    const ClassInfo* base = nullptr; // null for the root, and when the base was not registered first
    ObjectFactory factory = nullptr; // null for classes never created by ID
    int32_t classID = 0;
    std::string name;
    int32_t instanceSize = 0; // bytes
    bool isAbstract = false;
};

// Records a class's register function and hooks (any may be null). A second
// call for one ID logs "ClassID: %d is already registered. ClassID's have to
// be unique" and replaces the first set.
void RegisterClassCallbacks(int32_t classID, ClassRegisterFunction registerFunction, ClassHookFunction init,
                            ClassHookFunction postInit, ClassHookFunction cleanup);
// The class lists' form: a class whose row is filled already is skipped
// silently (a class named by two lists). Returns whether the row was filled.
bool RegisterListedClassCallbacks(int32_t classID, ClassRegisterFunction registerFunction, ClassHookFunction init,
                                  ClassHookFunction postInit, ClassHookFunction cleanup);

// A test program's own class list (classes the product does not carry),
// run by RegisterTestingClassList at the end of the start-up lists of the
// player and the data builder. Null (the product): nothing runs. Set before
// the engine starts; main thread.
using TestingClassListFunction = void (*)();
void SetTestingClassList(TestingClassListFunction registerClasses);
void RegisterTestingClassList();

// Enters a class. An ID registered already is ignored. baseClassID -1 (or an
// ID not registered yet) leaves the base null. name is copied. IDs outside
// 0..4095 are refused with an error.
void RegisterClass(int32_t classID, int32_t baseClassID, const char* name, int32_t instanceSize,
                   ObjectFactory factory, bool isAbstract);

// Runs every row's register function in ascending class-ID order, then builds
// the registered-class set and the derivation matrix.
void RegisterAllClasses();
// Each calls that hook of every row in ascending class-ID order.
void RunClassInitHooks();
void RunClassPostInitHooks();
// Calls every clean-up hook in ascending class-ID order, then frees the class
// callbacks table (a later RegisterClassCallbacks starts a new one).
void RunClassCleanupHooks();

// Null when the ID is not registered.
const ClassInfo* FindClassInfo(int32_t classID);
// The base's ID; 0 when the class has no base or is not registered.
int32_t GetSuperClassID(int32_t classID);
// True when base is derived itself or one of its ancestors. False for IDs
// outside the matrix and before RegisterAllClasses has built it.
bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID);
// Appends every registered class deriving from base (itself included), in
// ascending ID order; with onlyConcrete, abstract classes are skipped.
void FindAllDerivedClasses(int32_t baseClassID, std::vector<int32_t>& out, bool onlyConcrete);
// Whether RegisterAllClasses found the ID registered.
bool IsClassInRegisteredSet(int32_t classID);
// Side of the derivation matrix: kClassCount (237), or more when a class with
// a higher ID registered; 0 before RegisterAllClasses.
int32_t GetDerivationClassCount();
// Changes every time the derivation data is rebuilt (RegisterAllClasses), so
// tables derived from the registry know when to rebuild.
uint32_t GetDerivationGeneration();

// Name lookups (case-sensitive). ClassIDToName gives "" for unknown IDs; the
// reference lives until the registry is destroyed. NameToClassID gives -1.
const std::string& ClassIDToName(int32_t classID);
int32_t NameToClassID(const char* name);

// Created by ObjectStaticInitialize and freed by ObjectStaticCleanup.
void CreateClassRegistry();
void DestroyClassRegistry();
