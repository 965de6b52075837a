#pragma once
// What animated values are addressed by, and the registry of custom
// animation bindings. A clip names each animated value with a
// GenericBinding (hashes of the object path below the animated root and of
// the property, the component's class); the animation system resolves it
// against a hierarchy into a BoundCurve and then writes through it every
// frame.
//
// Most properties are plain serialized fields found at a byte offset. A
// custom binding (IAnimationBinding) serves properties that have none: a
// skinned renderer's blend-shape weights, a script component's enabled
// switch, renderer and material properties. Each is registered under its
// custom type number (0 < type < 25) by the subsystem that owns its class, at
// start-up; the animation system looks bindings up by that number. The
// registry lives here, below the renderers and the scripting bridge that
// register with it and the animation components that use it.
//
// Thread: main thread; registration at start-up (class initialise hooks).

#include "Runtime/Objects/ObjectsFwd.h"
#include "Runtime/Objects/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Value-type codes of a resolved binding (equal to the message parameter
// codes of a bool and a float); reference bindings give the referenced
// class ID, failure −1.
inline constexpr int32_t kBindingValueBool = 100001;
inline constexpr int32_t kBindingValueFloat = 100002;

// Custom types number 1 .. 24; the registry has a slot for each.
inline constexpr int32_t kCustomBindingTypeCount = 25;

// One animated value as a clip names it. Stream form ("GenericBinding"):
// "path" and "attribute" (uint32 hashes), "script", "classID" (UInt16),
// "customType" and "isPPtrCurve" (UInt8): 20 bytes, no padding.
struct GenericBinding
{
    uint32_t path = 0; // CRC-32 of the "/"-joined names below the animated root; 0 the root
    uint32_t attribute = 0; // transforms: 1 position, 2 rotation, 3 scale; else the field path's CRC-32
    PPtr<Object> script; // the script asset of a script field
    uint16_t classID = 0; // 1 the game object itself
    uint8_t customType = 0; // 0 a plain property, else the custom binding's type
    uint8_t isPPtrCurve = 0; // 1 the curve carries object references

    static constexpr const char* kTypeName = "GenericBinding";
    static constexpr size_t kMinStreamSize = 20;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
    }
};

class IAnimationBinding;

// A binding resolved against one hierarchy; all zero means unbound.
struct BoundCurve
{
    // The value's address; a custom binding keeps its own datum here (a
    // blend-shape channel index, for one).
    void* targetPtr = nullptr;
    // 0 unbound, 5 float field, 6 boolean byte, 7 a game object's active
    // state, 9 a script's object reference field; any other value is the
    // custom type of customBinding.
    uint32_t targetType = 0;
    IAnimationBinding* customBinding = nullptr;
    // The object that owns the value (told about changes, watched for
    // destruction).
    Object* targetObject = nullptr;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float ReadFloat(const BoundCurve& bound) const = 0;
    virtual void WriteFloat(const BoundCurve& bound, float value) const = 0;
    virtual void WriteReference(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t ReadReference(const BoundCurve& bound) const = 0;
    // Turns a property name into the binding's attribute; false when the
    // binding does not serve it.
    virtual bool MakeBinding(const std::string& attribute, bool isReference, GenericBinding& binding) const = 0;
    // Fills bound's target pointer (or the binding's own datum) for target;
    // a value-type code, or −1 when the target has no such property.
    virtual int32_t BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    // Attribute text <-> serialized property path; empty by default.
    virtual std::string PropertyPathToAttribute(Object&, const char*) const { return std::string(); }
    virtual std::string BoundCurveToPropertyPath(const BoundCurve&) const { return std::string(); }
};

// Registers binding under customType for classID (the caller keeps it alive
// until it unregisters); a later registration of the same type replaces the
// slot. A type outside 1 .. 24 or a null binding is ignored.
void RegisterCustomAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding);
// Clears the slot that holds binding, and its registration.
void UnregisterCustomAnimationBinding(int32_t classID, const IAnimationBinding* binding);
// The binding in slot customType; null when none (or out of range).
IAnimationBinding* GetCustomAnimationBindingOfType(int32_t customType);
// The first registered binding of classID, with its type; null when none.
IAnimationBinding* GetCustomAnimationBinding(int32_t classID, int32_t* customType = nullptr);
