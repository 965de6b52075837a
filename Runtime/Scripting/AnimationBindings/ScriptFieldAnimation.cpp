// Script fields as animation targets: the binding cache's script hooks. A
// clip names a script field by its script asset and field path; the hooks
// find the behaviour running that script (or one derived from it), lay out
// its instance's serialized fields and read and write its reference fields
// through engine wrappers.

#include "Runtime/Scripting/AnimationBindings/ScriptFieldAnimation.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"

#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cstring>

namespace
{
// Picks the behaviour that a clip's script reference means on this game object. Returns null when
// the asset is not a script, when its class is not loaded, or when no component runs it. With
// several matches, the first in component order wins.
Object* FindScriptBehaviour(Kelto::GameObject& gameObject, Object& script)
{
    if (!IsDerivedFrom(script.GetClassID(), ClassID::ScriptAsset))
        return nullptr;
    ScriptingClass* scriptClass = static_cast<ScriptAsset&>(script).GetClass();
    if (scriptClass == nullptr)
        return nullptr;
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Accepts derived component classes too, and guards the cast below.
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::ScriptBehaviour))
            continue;
        auto* behaviour = static_cast<ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingClass* own = behaviour->GetScriptClass();
        // A behaviour may have no class of its own, so null is ruled out first. The argument order
        // matters: a clip made for a base script also drives a derived one, but not the reverse.
        if (own != nullptr && ScriptingClassIsSubclassOf(own, scriptClass))
            return behaviour;
    }
    return nullptr;
}

// Hands out the class, the instance address and its size in bytes. On false the three outputs are
// left untouched, so callers must test the result first.
bool GetScriptInstance(Object& behaviour, const void*& scriptClass, void*& instance, size_t& size)
{
    auto& script = static_cast<ScriptBehaviour&>(behaviour);
    ScriptingObjectPtr object = script.GetInstance();
    ScriptingClass* klass = script.GetScriptClass();
    if (object == nullptr || klass == nullptr)
        return false;
    scriptClass = klass;
    instance = object;
    size = size_t(GetScriptingClassInstanceSize(klass));
    return true;
}

// Describes the instance as a type tree and turns that tree into animatable entries. Without an
// instance or class, entries stays as it was.
void CollectScriptFields(Object& behaviour, std::vector<AnimatablePropertyEntry>& entries)
{
    auto& script = static_cast<ScriptBehaviour&>(behaviour);
    ScriptingObjectPtr instance = script.GetInstance();
    ScriptingClass* klass = script.GetScriptClass();
    if (instance == nullptr || klass == nullptr)
        return;
    // Offsets from the instance: only fields held inside it (values and
    // structs) get entries; nested class objects live elsewhere.
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, instance, GetScriptingClassInstanceSize(klass));
    // The Begin and End pair wraps the fields in one root node, so they must enclose the transfer
    // and close before the tree is read.
    transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptInstance(transfer, instance, klass, script.GetCache());
    transfer.EndTransfer();
    CollectAnimatableTree(tree, entries);
}

// The bound target is the address of the reference field inside the script instance, not the
// referenced object; null means unbound.
ScriptingObjectPtr* ReferenceSlot(const BoundCurve& bound)
{
    return static_cast<ScriptingObjectPtr*>(bound.targetPtr);
}

// Writes the wrapper for an instance ID into the field, with 0 storing null. Returns true just
// when the field changed, so an unbound slot and an equal value both report false.
bool SetScriptReference(const BoundCurve& bound, int32_t instanceID)
{
    ScriptingObjectPtr* slot = ReferenceSlot(bound);
    if (slot == nullptr)
        return false;
    ScriptingObjectPtr wrapper = instanceID != 0 ? GetOrCreateScriptingWrapper(Object::FindByInstanceID(instanceID)) : nullptr;
    ScriptingObjectPtr held = nullptr;
    // Copies the pointer's bytes because the slot is an address inside raw instance memory; the
    // write and GetScriptReference do the same.
    std::memcpy(&held, slot, sizeof(held));
    // Compares wrappers, not IDs, so it relies on one object having one wrapper.
    if (held == wrapper)
        return false;
    std::memcpy(slot, &wrapper, sizeof(wrapper));
    return true;
}

// Reads the field back as an instance ID, the form SetScriptReference takes; an unbound slot reads
// as 0.
int32_t GetScriptReference(const BoundCurve& bound)
{
    ScriptingObjectPtr* slot = ReferenceSlot(bound);
    if (slot == nullptr)
        return 0;
    ScriptingObjectPtr held = nullptr;
    std::memcpy(&held, slot, sizeof(held));
    return GetInstanceIDFromScriptingObject(held);
}
} // namespace

void InstallScriptFieldAnimationHooks()
{
    // The five hooks are filled in first and then handed over together, so the binding cache does
    // not see a partial set.
    ScriptBindingHooks hooks;
    hooks.findBehaviour = &FindScriptBehaviour;
    hooks.getInstance = &GetScriptInstance;
    hooks.collectFields = &CollectScriptFields;
    hooks.setReference = &SetScriptReference;
    hooks.getReference = &GetScriptReference;
    SetScriptBindingHooks(hooks);
}
