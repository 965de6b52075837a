#pragma once
// The intrusive list of active game objects: each game object owns one node
// and is in at most one list. Iteration from the head visits game objects in
// the order they were linked; relinking moves an object to the end.
//
// Thread: main thread only.

#include "Runtime/Core/Utilities/IntrusiveList.h"

namespace Kelto
{
class GameObject;
}

using GameObjectListNode = ListNode<Kelto::GameObject>;
using GameObjectList = IntrusiveList<Kelto::GameObject>;

// The two lists of active game objects: tagged (tag not 0) and untagged.
struct ActiveGameObjectLists
{
    GameObjectList tagged;
    GameObjectList untagged;
};
