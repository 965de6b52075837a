/*
 * Defines the engine's message identifiers and describes them in one constant table.
 * RegisterAllMessageIdentifiers walks that table and hands each row to RegisterMessageIdentifier,
 * which fills the matching global and adds it to the shared list. Until then the globals have no
 * name and an index of -1. This has to happen before InitializeMessageHandlers, which numbers what
 * the list contains at that moment.
 */
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Objects/ClassIDs.h"

// The list stores the addresses of these globals, which works because they have static storage and
// outlive it. The argument of the three trigger messages is a Collider, so their type code is that
// class ID.
MessageIdentifier kOnTriggerEnter;
MessageIdentifier kOnTriggerExit;
MessageIdentifier kOnTriggerStay;
// The argument is the address of a 3D collision record (code 100004), to be read from
// MessageData::data.
MessageIdentifier kOnCollisionEnter;
MessageIdentifier kOnCollisionExit;
MessageIdentifier kOnCollisionStay;
// The 2D record has its own code, 100007. A handler registered with the 3D code for one of these
// messages gets an error at build time and no support bit.
MessageIdentifier kOnCollisionEnter2D;
MessageIdentifier kOnCollisionExit2D;
MessageIdentifier kOnCollisionStay2D;
// These carry a Collider2D, which is a different class ID from the Collider of the 3D triggers.
MessageIdentifier kOnTriggerEnter2D;
MessageIdentifier kOnTriggerExit2D;
MessageIdentifier kOnTriggerStay2D;
// The float travels as its bit pattern, so read it with GetFloat: for 1.0f, GetInt would return
// 1065353216.
MessageIdentifier kOnJointBreak;
// Without kSendToScripts, a generic handler does not count as support, so a class needs a specific
// handler, its own or inherited, to receive this.
MessageIdentifier kOnTransformChanged;
// This and the next two go to scripts without an argument. A class with a specific handler for one
// of them gets the call there, and its generic handler is skipped.
MessageIdentifier kOnBeforeTransformParentChanged;
MessageIdentifier kOnTransformParentChanged;
MessageIdentifier kOnTransformChildrenChanged;
MessageIdentifier kOnParticleCollision;
MessageIdentifier kOnDidModifyMeshValidity;
// Of the four mesh messages this is the one with an argument, a Mesh. Handlers of the other three
// have to be registered with type code 0.
MessageIdentifier kOnDidModifyMeshDelete;
MessageIdentifier kOnDidModifyMeshBounds;
MessageIdentifier kOnDidModifyMesh;
MessageIdentifier kOnLayersChanged;
// Marked kDontNumber, so its index stays -1: SendMessageToObject drops it and a handler registered
// for it is not stored.
MessageIdentifier kOnDestroyedComponent;
// The type check compares codes for equality and knows nothing of inheritance, so a handler has to
// name Component itself or 0, not a derived class.
MessageIdentifier kOnDidAddComponent;
// Unlike the render messages below, the two visibility messages are not held back from disabled
// script behaviours.
MessageIdentifier kOnBecameVisible;
MessageIdentifier kOnBecameInvisible;
// This and the next three combine kSendToScripts and kDontSendToDisabled, 1 | 4 = 5. The support
// bit is kept per class and reflects just the first option, so a set bit does not mean that a
// disabled behaviour receives the message.
MessageIdentifier kOnWillRenderObject;
MessageIdentifier kOnPreCull;
MessageIdentifier kOnPostRender;
MessageIdentifier kOnPreRender;
// The argument is a scripting object, which MessageData carries in scriptObject and not in data.
MessageIdentifier kOnControllerColliderHit;
MessageIdentifier kOnAnimatorMove;
// A separate message from kOnAnimatorMove with its own index: it passes a root-motion record by
// address and stays inside the engine, while the other goes to scripts without an argument.
MessageIdentifier kOnAnimatorMoveBuiltin;
MessageIdentifier kOnAnimatorIK;
MessageIdentifier kForceRecreateCollider;
// Carries a Rigidbody2D, whereas kForceRecreateCollider has no argument.
MessageIdentifier kRecreateRigidBodyDependencies2D;
// The argument is sent as an integer, and "NetworkPlayer" names the type that the script method
// declares. Engine handlers are checked against the integer code alone.
MessageIdentifier kOnServerInitialized;
MessageIdentifier kOnPlayerConnected;
MessageIdentifier kOnConnectedToServer;
MessageIdentifier kOnPlayerDisconnected;
// Uses the same script type, "NetworkDisconnection", as kOnDisconnectedFromMasterServer.
MessageIdentifier kOnDisconnectedFromServer;
MessageIdentifier kOnFailedToConnect;
MessageIdentifier kOnFailedToConnectToMasterServer;
MessageIdentifier kOnDisconnectedFromMasterServer;
MessageIdentifier kOnMasterServerEvent;
// An integer without a script type name, so the script method takes a plain integer.
MessageIdentifier kOnLevelWasLoaded;
// The pause and focus messages carry a boolean stored as 1 or 0, and GetBool treats any nonzero
// value as true.
MessageIdentifier kOnApplicationPause;
MessageIdentifier kOnApplicationFocus;
MessageIdentifier kOnApplicationQuit;
MessageIdentifier kOnTerrainChanged;
MessageIdentifier kSetLightmapIndex;
MessageIdentifier kShiftLightmapIndex;
MessageIdentifier kOnDidModifyAnimatorController;
MessageIdentifier kOnDidModifyMotion;
// The argument is the address of a Vector3f, not the vector itself. As kSendToScripts is not set,
// generic handlers are not offered this message.
MessageIdentifier kOnDidVelocityChange;
MessageIdentifier kOnDidModifyAvatar;
// The last four go to scripts without an argument, so a sender can pass a default MessageData.
MessageIdentifier kOnRectTransformRemoved;
MessageIdentifier kOnRectTransformDimensionsChange;
MessageIdentifier kOnCanvasGroupChanged;
MessageIdentifier kOnCanvasHierarchyChanged;

namespace
{
// One row of the table, with its fields in the order of RegisterMessageIdentifier's parameters.
struct IdentifierDefinition
{
    MessageIdentifier* identifier;
    // Has to be a string that lives as long as the identifier, as the pointer is kept and the text
    // is not copied. Literals meet this.
    const char* name;
    // Options and type code are both int32_t and are filled by position, so swapping them in a row
    // still compiles.
    int32_t options;
    int32_t parameterType;
    const char* scriptParameterClass;
};

// Row order does not affect the indices, which follow the names, but it decides which definition
// of a duplicate name wins. Adding a name shifts the index of each numbered name that sorts after
// it, so indices should not be stored beyond a run. A new identifier needs both a global above and
// a row here; without the row it stays unnamed and at -1.
const IdentifierDefinition kDefinitions[] = {
    {&kOnTriggerEnter, "OnTriggerEnter", MessageIdentifier::kSendToScripts, ClassID::Collider, nullptr},
    {&kOnTriggerExit, "OnTriggerExit", MessageIdentifier::kSendToScripts, ClassID::Collider, nullptr},
    {&kOnTriggerStay, "OnTriggerStay", MessageIdentifier::kSendToScripts, ClassID::Collider, nullptr},
    {&kOnCollisionEnter, "OnCollisionEnter", MessageIdentifier::kSendToScripts, kMessageParameterCollision, nullptr},
    {&kOnCollisionExit, "OnCollisionExit", MessageIdentifier::kSendToScripts, kMessageParameterCollision, nullptr},
    {&kOnCollisionStay, "OnCollisionStay", MessageIdentifier::kSendToScripts, kMessageParameterCollision, nullptr},
    {&kOnCollisionEnter2D, "OnCollisionEnter2D", MessageIdentifier::kSendToScripts, kMessageParameterCollision2D, nullptr},
    {&kOnCollisionExit2D, "OnCollisionExit2D", MessageIdentifier::kSendToScripts, kMessageParameterCollision2D, nullptr},
    {&kOnCollisionStay2D, "OnCollisionStay2D", MessageIdentifier::kSendToScripts, kMessageParameterCollision2D, nullptr},
    {&kOnTriggerEnter2D, "OnTriggerEnter2D", MessageIdentifier::kSendToScripts, ClassID::Collider2D, nullptr},
    {&kOnTriggerExit2D, "OnTriggerExit2D", MessageIdentifier::kSendToScripts, ClassID::Collider2D, nullptr},
    {&kOnTriggerStay2D, "OnTriggerStay2D", MessageIdentifier::kSendToScripts, ClassID::Collider2D, nullptr},
    {&kOnJointBreak, "OnJointBreak", MessageIdentifier::kSendToScripts, kMessageParameterFloat, nullptr},
    {&kOnTransformChanged, "OnTransformChanged", MessageIdentifier::kNoOptions, kMessageParameterInt, nullptr},
    {&kOnBeforeTransformParentChanged, "OnBeforeTransformParentChanged", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnTransformParentChanged, "OnTransformParentChanged", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnTransformChildrenChanged, "OnTransformChildrenChanged", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnParticleCollision, "OnParticleCollision", MessageIdentifier::kSendToScripts, ClassID::GameObject, nullptr},
    {&kOnDidModifyMeshValidity, "OnDidModifyMeshValidity", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnDidModifyMeshDelete, "OnDidModifyMeshDelete", MessageIdentifier::kNoOptions, ClassID::Mesh, nullptr},
    {&kOnDidModifyMeshBounds, "OnDidModifyMeshBounds", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnDidModifyMesh, "OnDidModifyMesh", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnLayersChanged, "OnLayersChanged", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnDestroyedComponent, "OnDestroyedComponent", MessageIdentifier::kDontNumber, kMessageParameterNone, nullptr},
    {&kOnDidAddComponent, "OnDidAddComponent", MessageIdentifier::kNoOptions, ClassID::Component, nullptr},
    {&kOnBecameVisible, "OnBecameVisible", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnBecameInvisible, "OnBecameInvisible", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnWillRenderObject, "OnWillRenderObject", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParameterNone, nullptr},
    {&kOnPreCull, "OnPreCull", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParameterNone, nullptr},
    {&kOnPostRender, "OnPostRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParameterNone, nullptr},
    {&kOnPreRender, "OnPreRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParameterNone, nullptr},
    {&kOnControllerColliderHit, "OnControllerColliderHit", MessageIdentifier::kSendToScripts, kMessageParameterScriptObject, nullptr},
    {&kOnAnimatorMove, "OnAnimatorMove", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParameterNone, nullptr},
    {&kOnAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions, kMessageParameterRootMotion, nullptr},
    {&kOnAnimatorIK, "OnAnimatorIK", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParameterInt, nullptr},
    {&kForceRecreateCollider, "ForceRecreateCollider", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kRecreateRigidBodyDependencies2D, "RecreateRigidBodyDependencies2D", MessageIdentifier::kNoOptions, ClassID::Rigidbody2D, nullptr},
    {&kOnServerInitialized, "OnServerInitialized", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkPlayer"},
    {&kOnPlayerConnected, "OnPlayerConnected", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkPlayer"},
    {&kOnConnectedToServer, "OnConnectedToServer", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnPlayerDisconnected, "OnPlayerDisconnected", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkPlayer"},
    {&kOnDisconnectedFromServer, "OnDisconnectedFromServer", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkDisconnection"},
    {&kOnFailedToConnect, "OnFailedToConnect", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkConnectionError"},
    {&kOnFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkConnectionError"},
    {&kOnDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", MessageIdentifier::kSendToScripts, kMessageParameterInt, "NetworkDisconnection"},
    {&kOnMasterServerEvent, "OnMasterServerEvent", MessageIdentifier::kSendToScripts, kMessageParameterInt, "MasterServerEvent"},
    {&kOnLevelWasLoaded, "OnLevelWasLoaded", MessageIdentifier::kSendToScripts, kMessageParameterInt, nullptr},
    {&kOnApplicationPause, "OnApplicationPause", MessageIdentifier::kSendToScripts, kMessageParameterBool, nullptr},
    {&kOnApplicationFocus, "OnApplicationFocus", MessageIdentifier::kSendToScripts, kMessageParameterBool, nullptr},
    {&kOnApplicationQuit, "OnApplicationQuit", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnTerrainChanged, "OnTerrainChanged", MessageIdentifier::kSendToScripts, kMessageParameterInt, "TerrainChangedFlags"},
    {&kSetLightmapIndex, "SetLightmapIndex", MessageIdentifier::kSendToScripts, kMessageParameterInt, nullptr},
    {&kShiftLightmapIndex, "ShiftLightmapIndex", MessageIdentifier::kSendToScripts, kMessageParameterInt, nullptr},
    {&kOnDidModifyAnimatorController, "OnDidModifyAnimatorController", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnDidModifyMotion, "OnDidModifyMotion", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnDidVelocityChange, "OnDidVelocityChange", MessageIdentifier::kDontSendToDisabled, kMessageParameterVector3Pointer, nullptr},
    {&kOnDidModifyAvatar, "OnDidModifyAvatar", MessageIdentifier::kNoOptions, kMessageParameterNone, nullptr},
    {&kOnRectTransformRemoved, "OnRectTransformRemoved", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnCanvasGroupChanged, "OnCanvasGroupChanged", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
    {&kOnCanvasHierarchyChanged, "OnCanvasHierarchyChanged", MessageIdentifier::kSendToScripts, kMessageParameterNone, nullptr},
};

// Compares addresses, not names, so a different identifier with the same name does not count. An
// empty or released list has count 0 and gives false.
bool IsListed(const MessageIdentifier* identifier)
{
    size_t count = 0;
    MessageIdentifier* const* list = GetMessageIdentifierList(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (list[i] == identifier)
            return true;
    }
    return false;
}
} // namespace

// Can be called repeatedly: while the list exists, further calls change nothing. After
// ReleaseMessageIdentifierList it fills a new list and resets the indices to -1, so the messages
// have to be numbered again before use.
void RegisterAllMessageIdentifiers()
{
    // The first row stands for the whole table, since the loop below registers all rows together.
    // Registering kOnTriggerEnter elsewhere beforehand would make this skip the remaining rows.
    if (IsListed(kDefinitions[0].identifier))
        return;
    for (const IdentifierDefinition& definition : kDefinitions)
    {
        RegisterMessageIdentifier(*definition.identifier, definition.name, definition.options,
                                  definition.parameterType, definition.scriptParameterClass);
    }
}
