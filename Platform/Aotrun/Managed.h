#pragma once
// Everything hand-written managed code includes.
//
// HOW TO WRITE A MANAGED CLASS
//
// A managed class is a C++ class deriving (singly) from System::Object or
// another managed class. Its objects live on the collected heap; the runtime
// makes them, so the class has no C++ constructors, destructors or member
// initialisers: a new object is zeroed memory plus its dispatch pointer.
//
//   // Player.h
//   #include "Platform/Aotrun/Managed.h"
//   namespace Game
//   {
//   using namespace Aotrun; // Ref, Array, New, Raise...
//
//   class Player : public KeltoEngine::ScriptBehaviour
//   {
//       KELTO_MANAGED_CLASS(Player, KeltoEngine::ScriptBehaviour)
//
//       // Fields: managed references as Ref<T> (engine objects: a destroyed
//       // one equals null), System::String*, Array<T>*, List<T>*; value
//       // types and primitives by value. No initialisers: set them in ctor().
//       float speed;
//       Ref<KeltoEngine::Transform> target;
//       System::String* playerName;
//       Array<int32_t>* scores;
//
//       void ctor();                     // parameterless constructor
//       virtual void Update();           // messages are found by name
//       Enumerator Blink(float seconds); // a coroutine (co_yield objects)
//       static void cctor();             // static constructor, runs once
//
//       struct StaticFields { Ref<Player> instance; int32_t count; };
//       KELTO_STATICS(StaticFields)      // Statics().count runs cctor first
//   };
//   }
//
//   // Player.cpp
//   #include "Player.h"
//   #include "Platform/Aotrun/ClassBuilder.h"
//   KELTO_REGISTER_CLASS(Game::Player, "Assembly-CSharp", "Game", "Player")
//   {
//       c.Serializable();
//       KELTO_FIELD(speed);                       // public, serialized
//       KELTO_FIELD(target);
//       c.Field("scores", &Player::scores).Private();
//       KELTO_CONSTRUCTOR();                      // registers ctor()
//       KELTO_METHOD(Update);
//       KELTO_METHOD(Blink);
//       KELTO_STATIC_CONSTRUCTOR();               // registers cctor()
//       KELTO_STATIC_FIELD(instance);
//   }
//
// - Parameters and results of registered methods are derived from the C++
//   signature: T* / Ref<T> of a managed class, String*, Array<T>*, value
//   types, primitives (bool, char16_t, int8_t..uint64_t, float, double),
//   void* (IntPtr); a U* or U& of anything else is an out/ref parameter.
//   Overloads: KELTO_METHOD_OVERLOAD(Name, void (ThisClass::*)(float)).
//   Virtual methods are detected; overrides found by their C++ slot.
// - Create objects with New<T>(args...): default constructors run base
//   first, then T::ctor(args...) when arguments are given.
// - Raise exceptions with Raise<System::ArgumentException>("text") or the
//   Raise* helpers; the runtime boundary that called you catches them.
// - Casts: As<T>(object) (null when not a T), Cast<T>(object) (raises
//   InvalidCastException), Is<T>(object); boxing: BoxValue(v), Unbox<T>(o).
// - Value types are plain structs declared with KELTO_VALUE_TYPE(Type) at
//   global scope and registered with KELTO_REGISTER_VALUE_TYPE; enumerations
//   the same way, listing their values with c.EnumValue("Name", value).
// - Interfaces: an empty struct deriving from Aotrun::InterfaceTag with
//   KELTO_MANAGED_INTERFACE, its methods calling Aotrun::CallInterface;
//   a class implementing it says c.Implements<IFoo>() and defines methods
//   of the same names.
// - Coroutines: return Enumerator and co_yield managed objects (see
//   Coroutine.h); the frame is collected memory.
// - Internal calls: KELTO_ICALL (InternalCall.h).
// - Managed references may live only in managed objects, statics
//   (KELTO_STATICS), locals and coroutine frames. Native memory keeps one
//   through a GC handle (aotrun_gchandle_new) and nothing else.
// - The class library lives in System/ (String operations and formatting in
//   String.h and System/Formatting.h; Dictionary, Queue, Stack in
//   System/Collections/Generic/; Hashtable, ArrayList; delegates in
//   System/Delegate.h, Action.h, Func.h; Math, DateTime, Convert, IO/...)
//   and the script language's late binding in KeltoScript/. Include what
//   you use; this header brings only the core.
// - An image (assembly) lists its classes in one registration function given
//   to aotrun_add_image("Assembly-CSharp", &RegisterGameClasses), which calls
//   each class's GetClass(); classes also register on first use.

#include "Platform/Aotrun/Arithmetic.h"
#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/CoreClasses.h"
#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/Event.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/Handle.h"
#include "Platform/Aotrun/Interfaces.h"
#include "Platform/Aotrun/InternalCall.h"
#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/Ref.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/Type.h"
