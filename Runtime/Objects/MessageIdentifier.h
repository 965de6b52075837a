#pragma once
// Named messages between engine components, and from the engine to scripts.
// Each message is described once by a MessageIdentifier (name, argument type,
// options); the engine's own identifiers are in MessageIdentifiers.h. Every
// registered identifier enters one process-wide list, in registration order
// (which decides which of two conflicting definitions wins). At engine
// start-up InitializeMessageHandlers numbers the names (MessageHandlerTable.h).
//
// Thread: registration and numbering happen on the main thread during
// start-up; afterwards identifiers are read-only.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <cstring>

struct MessageIdentifier
{
    enum Options : int32_t
    {
        kNoOptions = 0,
        // Delivered to script behaviours (the script method of the same name).
        kSendToScripts = 1,
        // Takes no part in the message table; its index stays -1.
        kDontNumber = 2,
        // Not delivered to disabled script behaviours.
        kDontSendToDisabled = 4,
    };

    // The message name, also the name of the script method that receives it.
    const char* name = nullptr;
    // The scripting type of the script method's parameter where it is not the
    // plain type of the code ("NetworkPlayer"...); null otherwise.
    const char* scriptParameterClass = nullptr;
    // -1 until numbered; then the index into the message table.
    int32_t messageIndex = -1;
    // Type code of the argument (MessageParameterType, or a class ID).
    int32_t parameterType = 0;
    int32_t options = kNoOptions;
};

// Argument type codes of messages. A registered class ID (1 GameObject,
// 2 Component, 43 Mesh, 50 Rigidbody2D, 53 Collider2D, 56 Collider) stands
// for an engine object of that class.
enum MessageParameterType : int32_t
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000, // also enumerations and network player numbers
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterScriptObject = 100003,
    kMessageParameterCollision = 100004,       // a 3D collision record, by address
    kMessageParameterVector3Pointer = 100005,  // a Vector3f, by address
    kMessageParameterRootMotion = 100006,      // an animator root-motion record, by address
    kMessageParameterCollision2D = 100007,     // a 2D collision record, by address
};

// The argument of one sent message. A message without argument has type 0.
struct MessageData
{
    int32_t type = kMessageParameterNone;
    // The integer, boolean or float value, or the address of the object,
    // record or vector.
    intptr_t data = 0;
    // Used with kMessageParameterScriptObject.
    System::Object* scriptObject = nullptr;

    static MessageData Int(int32_t value) { return {kMessageParameterInt, static_cast<intptr_t>(value), nullptr}; }
    static MessageData Bool(bool value) { return {kMessageParameterBool, value ? 1 : 0, nullptr}; }
    static MessageData Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return {kMessageParameterFloat, static_cast<intptr_t>(bits), nullptr};
    }
    // An engine object argument; classID is the parameter type (its class).
    static MessageData ForObject(Object* object, int32_t classID)
    {
        return {classID, reinterpret_cast<intptr_t>(object), nullptr};
    }

    int32_t GetInt() const { return static_cast<int32_t>(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        const uint32_t bits = static_cast<uint32_t>(data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
};

// Fills the identifier's fields, sets its index to -1 and appends it to the
// process-wide list (created on first use). The identifier must outlive the
// list (statics do); the strings are not copied.
void RegisterMessageIdentifier(MessageIdentifier& identifier, const char* name, int32_t options,
                               int32_t parameterType, const char* scriptParameterClass = nullptr);
// Frees the list at shutdown; the identifiers themselves stay, keeping their
// indices. A later registration starts a new list.
void ReleaseMessageIdentifierList();

// The list, in registration order (null when empty or released).
MessageIdentifier* const* GetMessageIdentifierList(size_t& count);
