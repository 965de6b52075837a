// Re-parenting, sibling order, and the queries that walk the hierarchy.
#include "Runtime/Objects/Transform.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform_Local.h"

#include "Runtime/Core/Log/Log.h"

#include <cstring>

namespace
{
// Bumped on child list edits. ForEachChildSnapshot compares it for inequality, so the value itself
// means nothing and wrapping past the maximum is harmless to the comparison.
uint32_t s_ChildListVersion = 0;

// Path lookups nest once per segment (and per ".."); deeper paths give null.
constexpr int kMaxFindDepth = 2000;
// Number of FindByPath calls now on the stack. A nested path that starts with '/' passes through
// FindActiveTransformWithPath and back into FindByPath, and still counts towards the same limit.
int s_FindDepth = 0;

// Ties the count to the scope, so each early return in FindByPath gives its level back. A missed
// decrement would shrink the limit for later lookups.
struct FindDepthScope
{
    FindDepthScope() { ++s_FindDepth; }
    ~FindDepthScope() { --s_FindDepth; }
    FindDepthScope(const FindDepthScope&) = delete;
    FindDepthScope& operator=(const FindDepthScope&) = delete;
};

const char kActivatingParentError[] = "Cannot change GameObject hierarchy while activating or deactivating the parent.";

// Gives 0 when there is no transform or it has no game object; SendChildrenChanged takes 0 as
// nobody to notify.
int32_t GameObjectID(Transform* transform)
{
    Kelto::GameObject* gameObject = transform ? transform->GetGameObjectPtr() : nullptr;
    return gameObject ? gameObject->GetInstanceID() : 0;
}

// Handlers may have destroyed the game object since its ID was taken.
void SendChildrenChanged(int32_t gameObjectID)
{
    if (gameObjectID == 0)
        return;
    Object* object = Object::FindByInstanceID(gameObjectID);
    // The lookup yields a plain Object, so the class is checked before the static_cast below.
    if (!object || object->GetClassID() != ClassID::GameObject)
        return;
    MessageData none;
    static_cast<Kelto::GameObject*>(object)->SendMessageAny(kOnTransformChildrenChanged, none);
}

// Climbs from transform to the root, so the cost is the depth. A null transform gives false, which
// is what lets SetParent(nullptr) pass the cycle test.
bool IsAncestorOrSelf(const Transform* candidate, const Transform* transform)
{
    for (const Transform* level = transform; level; level = level->GetParent())
    {
        if (level == candidate)
            return true;
    }
    return false;
}
} // namespace

// Must follow any edit of m_Children. While the version stands still, ForEachChildSnapshot trusts
// its stored pointers without looking them up, so an unreported edit could make it visit a child
// that has left the list.
void NoteTransformChildListChanged() { ++s_ChildListVersion; }
uint32_t GetTransformChildListVersion() { return s_ChildListVersion; }

// Null means either an index out of range or an entry that did not resolve, so callers looping up
// to GetChildCount() still have to test the result.
Transform* Transform::GetChild(int32_t index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_Children[static_cast<size_t>(index)].Resolve();
}

// Linear search that gives the first matching index, or -1 for a null or unlisted child.
int32_t Transform::FindChild(const Transform* child) const
{
    if (!child)
        return -1;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i].RefersTo(child))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Does nothing when the child is not listed. Erasing shifts later entries down, so the remaining
// siblings keep their order. Only the parent's side of the link is changed here; m_Father is left
// to the caller.
void Transform::RemoveChildEntry(const Transform* child)
{
    const int32_t index = FindChild(child);
    if (index < 0)
        return;
    m_Children.erase(m_Children.begin() + index);
    NoteTransformChildListChanged();
}

// Links both sides without messages, cycle checks or cache invalidation. The child must not be
// listed under another parent, because that entry would stay behind.
void Transform::AttachClonedChild(Transform& child)
{
    m_Children.emplace_back(&child);
    child.m_Father.Set(this);
    NoteTransformChildListChanged();
}

Transform* Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return root;
}

int32_t Transform::CountParents() const
{
    int32_t count = 0;
    for (const Transform* parent = GetParent(); parent; parent = parent->GetParent())
        ++count;
    return count;
}

// True when transform is candidate or lies somewhere below it. The arguments swap places in the
// helper call, which takes the possible ancestor first.
bool IsChildOrSameTransform(const Transform& transform, const Transform& candidate)
{
    return IsAncestorOrSelf(&candidate, &transform);
}

// Works in a fixed order: refuse, warn the subtree, capture world values, relink, restore or keep
// local values, then notify. Passing the current parent is not a shortcut: the transform moves to
// the end of the sibling list and the messages are still sent. False means the links were not
// changed by this call.
bool Transform::SetParent(Transform* parent, SetParentMode mode)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Kelto::GameObject* parentGameObject = parent ? parent->GetGameObjectPtr() : nullptr;
    if ((gameObject && gameObject->IsDestroying()) || (parentGameObject && parentGameObject->IsDestroying()))
        return false;
    Transform* oldParent = GetParent();
    Kelto::GameObject* oldParentGameObject = oldParent ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentGameObject && oldParentGameObject->IsActivating()) ||
        (parentGameObject && parentGameObject->IsActivating()))
    {
        ErrorStringObject(kActivatingParentError, GetInstanceID());
        return false;
    }
    // Refuses the transform itself or one of its descendants as parent. With A above B above C,
    // A.SetParent(C) climbs C, B, A and stops at A. Unlike the activation case, nothing is logged.
    if (IsAncestorOrSelf(this, parent))
        return false;

    // IDs are taken before the handlers run, since afterwards the pointers may dangle and could
    // not be asked for them.
    const int32_t instanceID = GetInstanceID();
    const int32_t parentID = parent ? parent->GetInstanceID() : 0;
    SendBeforeTransformParentChanged();
    // The handlers may have destroyed or moved things; never build a cycle.
    if (!IsStillAlive(this, instanceID) || (parent && !IsStillAlive(parent, parentID)) ||
        IsAncestorOrSelf(this, parent))
        return false;

    // Captured after the handlers, which may have moved the transform, and before relinking,
    // because these getters climb the current parent chain.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationScale = GetWorldRotationAndScale();
    SaveWorldRect();

    // Read again because a handler may have re-parented this transform; the earlier pointer could
    // name a parent that no longer lists it.
    oldParent = GetParent();
    const int32_t oldParentGameObjectID = GameObjectID(oldParent);
    const int32_t parentGameObjectID = GameObjectID(parent);
    if (oldParent)
        oldParent->RemoveChildEntry(this);
    if (parent)
        parent->m_Children.emplace_back(this);
    m_Father.Set(parent);
    NoteTransformChildListChanged();

    uint32_t mask = kParentChanged;
    if (mode == kWorldPositionStays)
    {
        // Position and rotation come first: SetWorldRotationAndScale derives the local scale using
        // the new local rotation and the new parent chain.
        SetPositionAndRotationWithoutNotification(worldPosition, worldRotation);
        SetWorldRotationAndScale(worldRotationScale);
        RestoreWorldRect();
    }
    else
        mask |= kPositionRotationScale;
    // In the other mode the local values stay as they are, so the world values may change with the
    // new parent and the mask reports all three.
    SendTransformChanged(mask);

    SendChildrenChanged(oldParentGameObjectID);
    SendChildrenChanged(parentGameObjectID);
    // Handlers may have filled matrix caches while the change was still being delivered, so the
    // whole subtree is cleared once more. The result is true even if a handler has destroyed this
    // transform.
    if (IsStillAlive(this, instanceID))
        InvalidateCachedMatrices();
    return true;
}

void Transform::RemoveFromParent()
{
    Transform* parent = GetParent();
    if (!parent)
        return;
    const int32_t parentID = parent->GetInstanceID();
    const bool hasGameObject = GetGameObjectPtr() != nullptr;
    const int32_t instanceID = GetInstanceID();
    // Without a game object the entry is dropped silently: neither the warning before nor the
    // messages after are sent.
    if (hasGameObject)
    {
        SendBeforeTransformParentChanged();
        // A handler may have destroyed either of them.
        if (!IsStillAlive(parent, parentID) || !IsStillAlive(this, instanceID))
            return;
    }
    const int32_t parentGameObjectID = GameObjectID(parent);
    // Removing the last child needs no search, which keeps emptying a list from the back cheap.
    // This path edits the list directly, so it has to bump the version itself.
    if (!parent->m_Children.empty() && parent->m_Children.back().RefersTo(this))
    {
        parent->m_Children.pop_back();
        NoteTransformChildListChanged();
    }
    else
        parent->RemoveChildEntry(this);

    if (hasGameObject)
    {
        SendTransformChanged(kParentChanged);
        SendChildrenChanged(parentGameObjectID);
    }
}

// Does nothing, and sends nothing, for a root, an only child or a transform that is already first.
// Otherwise the others keep their order: moving c in [a, b, c] gives [c, a, b].
void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (!parent || parent->m_Children.size() < 2)
        return;
    const int32_t index = parent->FindChild(this);
    if (index <= 0)
        return;
    // Erased before inserting, because an insertion at the front would shift this entry to index +
    // 1.
    parent->m_Children.erase(parent->m_Children.begin() + index);
    parent->m_Children.emplace(parent->m_Children.begin(), this);
    NoteTransformChildListChanged();
    SendTransformChanged(kSiblingOrderChanged);
}

// Depth-first search that takes one segment per call and backs out of dead ends. An empty path
// gives this transform, so "arm/" finds the same child as "arm". Unlike a path starting with '/',
// a relative one does not test whether the result is active.
Transform* Transform::FindByPath(const char* path)
{
    FindDepthScope depth;
    // The count already includes this call, so 2000 nested calls pass and the next one gives null.
    if (s_FindDepth > kMaxFindDepth || !path)
        return nullptr;
    if (path[0] == '\0')
        return this;
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return GetParent();
        if (path[2] == '/')
        {
            // Skips the three characters of "../", so "../x" continues as "x" from the parent. At
            // a root there is no parent and the result is null.
            Transform* parent = GetParent();
            return parent ? parent->FindByPath(path + 3) : nullptr;
        }
        // Anything else after ".." is an ordinary name.
    }
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t segmentLength = slash ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (int32_t i = 0; i < GetChildCount(); ++i)
    {
        Transform* child = GetChild(i);
        if (!child)
            continue;
        const char* name = child->GetName();
        // Lengths are compared first so that a prefix does not match: "arm" is 3 long and the
        // first segment of "armor/x" is 5.
        if (std::strlen(name) != segmentLength || std::memcmp(name, path, segmentLength) != 0)
            continue;
        if (!slash)
            return child;
        // A later child of the same name may still lead to the rest.
        if (Transform* found = child->FindByPath(slash + 1))
            return found;
    }
    return nullptr;
}

// Tries each active game object as the start of the path, tagged ones first, and resolves the rest
// with FindByPath. Without a leading '/' the start may sit at any depth; with one it must be a
// root. A path of just "/" gives null.
Transform* FindActiveTransformWithPath(const char* path)
{
    if (!path)
        return nullptr;
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    ActiveGameObjectLists* lists = Kelto::GameObject::GetActiveGameObjectLists();
    if (!lists)
        return nullptr;

    for (GameObjectList* list : {&lists->tagged, &lists->untagged})
    {
        for (GameObjectListNode* node = list->First(); node != list->End(); node = node->next)
        {
            Kelto::GameObject& gameObject = *node->owner;
            const char* name = gameObject.GetName();
            const size_t length = std::strlen(name);
            // The whole name must match and end at a segment border, so "Arm" does not match
            // "Armor". Equality over length characters also proves that path[length] is within the
            // string. A name that itself contains '/' can match several segments.
            if (std::strncmp(path, name, length) != 0 || (path[length] != '/' && path[length] != '\0'))
                continue;
            Transform* transform = gameObject.GetTransform();
            if (!transform || (absolute && transform->GetParent()))
                continue;
            const char* rest = path[length] == '/' ? path + length + 1 : path + length;
            Transform* candidate = rest[0] == '\0' ? transform : transform->FindByPath(rest);
            // The start comes from the active lists, but a descendant found below it may be
            // inactive; in that case the scan goes on with the next object.
            Kelto::GameObject* candidateObject = candidate ? candidate->GetGameObjectPtr() : nullptr;
            if (candidateObject && candidateObject->IsActiveInHierarchy())
                return candidate;
        }
    }
    return nullptr;
}

// Moves the source's place in the hierarchy and its children to the target without sending
// messages. With copyValues the local values follow, and their change bits are left pending for a
// later SendPendingChanges.
void MergeTransformInto(Transform& source, Transform& target, bool copyValues)
{
    const Vector3f position = source.m_LocalPosition;
    const Quaternionf rotation = source.m_LocalRotation;
    const Vector3f scale = source.m_LocalScale;
    target.m_SendChangeMessage = source.m_SendChangeMessage;

    if (Transform* parent = source.GetParent())
    {
        source.m_Father.Set(nullptr);
        const int32_t slot = parent->FindChild(&source);
        // A target that already has a parent, or is the source's parent, stays where it is and
        // only the source's entry goes. Otherwise it takes over the source's slot, so [a, source,
        // c] becomes [a, target, c].
        if (target.GetParent() || parent == &target)
        {
            if (slot >= 0)
                parent->m_Children.erase(parent->m_Children.begin() + slot);
        }
        else
        {
            if (slot >= 0)
                parent->m_Children[static_cast<size_t>(slot)].Set(&target);
            else
                parent->m_Children.emplace_back(&target);
            target.m_Father.Set(parent);
        }
    }

    for (size_t i = 0; i < source.m_Children.size(); ++i)
    {
        Transform* child = source.m_Children[i].Resolve();
        // The target itself is never made its own child.
        if (!child || child == &target || target.FindChild(child) >= 0)
            continue;
        child->m_Father.Set(&target);
        target.m_Children.emplace_back(child);
    }
    // Swapping with an empty temporary releases the entries and their storage, so the source no
    // longer lists children that now belong to the target.
    Transform::ChildList().swap(source.m_Children);
    NoteTransformChildListChanged();

    if (copyValues)
    {
        target.m_LocalPosition = position;
        target.m_PendingChangeMask |= Transform::kPositionChanged;
        target.SetAnchoredPositionFromMerge(position);
        target.m_LocalRotation = rotation;
        target.m_LocalScale = scale;
        target.m_PendingChangeMask |= Transform::kRotationChanged | Transform::kScaleChanged;
        // m_LocalScale was written directly, so the kind that selects the matrix shortcuts has to
        // be worked out again.
        target.RecalculateScaleKind();
    }
}
