#pragma once
// GameObject: the container of the scene - a named, tagged, layered object
// that owns an ordered list of components. Every game object holds exactly one
// transform (Transform or RectTransform), at index 0 of its list once it has
// been repaired (CheckConsistency) or built by the creation helpers
// (GameObjectUtility.h).
//
// The list holds (class ID, lazy reference) pairs: references read from a file
// stay instance IDs until first used, and every query resolves them in place.
// Components are destroyed by the destruction service, never by the game
// object's destructor.
//
// Activation: m_IsActive is the object's own switch; it is active in the
// hierarchy when the switch is on, it is not persistent (owned by an asset
// file) and its parent's game object is active in the hierarchy. Active game
// objects are linked into one of two global lists (tagged, untagged).
//
// Thread: main thread only.

#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObjectList.h"
#include "Runtime/Objects/LazyPPtr.h"

#include "Runtime/Core/Memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LoadAwakeQueue;
class Transform;
struct MessageIdentifier;
struct MessageData;

namespace Kelto
{
class Component;

// Supported-message mask bit: some component of the game object handles
// "OnTransformChanged" (the transform reads it to decide whether it sends).
constexpr uint32_t kSupportsTransformChanged = 8;

// Hide flags given to a component that another game object claims.
constexpr int32_t kHideFlagsOfUnclaimedComponent = 13;

class GameObject : public EditorExtension
{
    KELTO_DECLARE_OBJECT(GameObject, EditorExtension)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // One entry of the component list: the component's class ID as added and
    // a lazy reference to it. Serialized as a "pair" ("first", "second").
    struct ComponentPair
    {
        int32_t classID = 0;
        LazyPPtr<Component> component;

        static const char* GetTypeString() { return "pair"; }
        static constexpr size_t kMinStreamSize = 12;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    using ComponentList = std::vector<ComponentPair, StlAllocator<ComponentPair, kMemBaseObject>>;

    // Empty list, tag 0, inactive, cache not computed, name "" (the layer is
    // set by ResetToDefaults).
    GameObject(MemLabel label, ObjectCreationMode mode);
    // Unlinks from the active list, releases the name, frees the list.
    ~GameObject() override;

    // Class hooks: create and release the two active-object lists; the
    // clean-up also releases the message tables (CleanupMessageHandlers).
    static void InitializeClass();
    static void CleanupClass();
    // Null outside InitializeClass..CleanupClass.
    static ActiveGameObjectLists* GetActiveGameObjectLists();

    // Updates the supported messages and the active-list membership; the
    // mode is not used.
    void AwakeAfterLoad(AwakeMode mode) override;
    // The load-time repair of the component list: entries that cannot be
    // loaded, components of other game objects and broken back references are
    // fixed with an error each, then EnsureUniqueTransform(false, false).
    void CheckConsistency() override;
    // Layer 0, tag 0.
    void ResetToDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    // Copies the text (null: "") with the game object's own label.
    void SetName(const char* name) override;
    // Stores the flags, then gives them to every component in list order.
    void SetHideFlags(int32_t flags) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Components. Queries resolve the entries they pass and give null
    // (or -1) when nothing matches.
    int32_t GetComponentCount() const { return static_cast<int32_t>(m_Component.size()); }
    // The entry's class ID; -1 outside the list.
    int32_t GetComponentClassIDAtIndex(int32_t index) const;
    // Null outside the list or when the entry cannot be resolved.
    Component* GetComponentPtrAtIndex(int32_t index);
    // -1 when the component is not in the list.
    int32_t GetComponentIndex(const Component* component);
    Component* QueryComponentExactClass(int32_t classID);
    Component* QueryComponentDerivedFrom(int32_t classID);
    template<class T>
    T* QueryComponent()
    {
        return static_cast<T*>(QueryComponentDerivedFrom(T::kClassID));
    }
    // The first entry of class Transform or RectTransform.
    Transform* GetTransform();
    int32_t CountDerivedComponents(int32_t classID);
    // The first component (list order) whose class derives from a class that
    // the component rules say conflicts with classID (ComponentRequirements.h,
    // or the function set below).
    Component* FindConflictingComponent(int32_t classID);

    // Appends the component, gives it the game object's hide flags and
    // itself as game object, wakes it (mode 8 when active in the hierarchy,
    // else 0), sends "OnDidAddComponent" and updates the supported messages.
    void AddComponentInternal(Component& component);
    // Removes the entry (later entries move down), detaches the component
    // and updates the supported messages. Outside the list: nothing.
    void RemoveComponentAtIndex(int32_t index);
    // Appends the entry and sets the back reference, nothing else (internal
    // hidden objects only).
    void AttachComponentSilently(Component& component);
    // Makes the transform unique and first: further transforms are merged
    // into the surviving one and destroyed (a Transform/RectTransform mix
    // keeps the RectTransform, or with keepLaterTransform the later one);
    // none at all gets one added with an error. A persistent game object is
    // left alone unless repairPersistent.
    void EnsureUniqueTransform(bool keepLaterTransform, bool repairPersistent);

    // --- Messages (MessageHandlerTable.h). Delivers to every component whose
    // class handles the message, in list order. A component removed during
    // the delivery is not called afterwards and does not make the next one be
    // skipped; components added during it are reached too.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    // True at the first component that handles the message (a specific
    // handler, or a script method of that name).
    bool WillHandleMessage(const MessageIdentifier& message);
    // ORs the supported-message masks of the components; tells every
    // component when the result changed. Keeps 0 while destroying.
    void UpdateSupportedMessages();
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }

    // --- Layer, tag and state.
    uint32_t GetLayer() const { return m_Layer; }
    // 0..31; anything else is refused with an error and changes nothing.
    // Sends "OnLayersChanged".
    void SetLayer(int32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag number (0 = untagged) and moves an active object to the
    // matching active list.
    void SetTag(uint16_t tag);
    // Has no effect.
    void SetIsStatic(bool) {}
    bool IsActive() const { return m_IsActive; }
    bool IsDestroying() const { return m_IsDestroying; }
    bool IsActivating() const { return m_IsActivating; }
    // Marks the object as being destroyed, then WillDestroyComponent on every
    // component in list order.
    void WillDestroyGameObject();

    // --- Activation.
    // The cached active-in-hierarchy state, computed when unknown.
    bool IsActiveInHierarchy();
    // When not active in the hierarchy: switch on and run the activation pass.
    void Activate();
    // Switch off; when it was active in the hierarchy, run the pass with the
    // deactivate mode (passed on to Component::Deactivate).
    void Deactivate(int32_t deactivateMode);
    void SetActive(bool active);
    // Stores the switch on this object and every descendant, then runs one
    // activation pass from this object.
    void SetActiveRecursively(bool active);
    // After the parent or sibling order changed: re-runs the pass unless the
    // state was never computed.
    void RefreshActivationAfterParentChange();
    // Links the node into the list matching the tag when active in the
    // hierarchy; unlinks it otherwise.
    void UpdateActiveListNode();
    bool IsInActiveList() const { return m_ActiveGONode.IsLinked(); }

    // Replaces the component rules' conflict table (null: back to the table);
    // fills the class IDs that conflict with classID.
    using ConflictingClassesFunction = void (*)(int32_t classID, std::vector<int32_t>& conflicting);
    static void SetConflictingClassesFunction(ConflictingClassesFunction function);

private:
    // The position of a running walk over the component list (message
    // delivery, activation). Walks nest; each removal of an entry at or before
    // a walk's position moves it back, so that no entry is skipped. A game
    // object destroyed by a handler marks its walks, which then stop.
    struct ListCursor
    {
        explicit ListCursor(GameObject& owner) : owner(owner), next(owner.m_Cursors) { owner.m_Cursors = this; }
        ~ListCursor()
        {
            if (!ownerDestroyed)
                owner.m_Cursors = next;
        }
        ListCursor(const ListCursor&) = delete;
        ListCursor& operator=(const ListCursor&) = delete;

        GameObject& owner;
        ListCursor* next;
        ptrdiff_t index = 0;
        bool ownerDestroyed = false;
    };

    // Every removal of an entry goes through here.
    void EraseComponentEntry(size_t index);
    // Resolves entry index in place. Safe when loading the component changes
    // the list: the address is stored only if the entry is still there.
    Component* ResolveComponentAt(size_t index);
    // The activation pass: walks the subtree (children first, in child
    // order), deactivating components of objects that became inactive at
    // once and queueing those of objects that became active; the queue is
    // woken (mode 8) once the walk is done, bucket by bucket, scripts by
    // execution order.
    void ActivateAwakeRecursively(int32_t deactivateMode);
    void ActivateAwakeRecursivelyInternal(int32_t deactivateMode, LoadAwakeQueue& awakeQueue);
    // The switch on this object and every descendant; no pass.
    void SetIsActiveRecursively(bool active);

    ComponentList m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    uint8_t m_IsActiveCached = kActiveStateUnknown;
    bool m_IsDestroying = false;
    bool m_IsActivating = false;
    uint32_t m_SupportedMessages = 0;
    ConstantString m_Name;
    GameObjectListNode m_ActiveGONode;
    ListCursor* m_Cursors = nullptr;

    static constexpr uint8_t kActiveStateUnknown = 0xFF;
};

// True for the two transform classes (Transform 4, RectTransform 224).
inline bool IsTransformClassID(int32_t classID)
{
    return classID == ClassID::Transform || classID == ClassID::RectTransform;
}
} // namespace Kelto
