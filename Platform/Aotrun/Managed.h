#pragma once
// Everything hand-written managed code includes.
//
// HOW TO WRITE MANAGED CODE
//
// Managed code (the scripting API in ScriptingApi/, the game in Game/) is C#
// written by hand in C++. The convention below makes C#'s semantics hold by
// construction: a null never crashes, a destroyed engine object equals null,
// every member is declared once and registered from that declaration, and
// what would break the collector does not compile. The worked example, a
// complete game behaviour compiled and run by the tests, is
// Runtime/Scripting/Tests/WorkedExample.h and .cpp; abridged:
//
//   // Sentry.h
//   #include "Platform/Aotrun/Managed.h"
//   namespace Game
//   {
//   using namespace Aotrun; // Ref, Array, List..., New, As, Raise, "..."_s
//
//   KELTO_ENUM(SentryMode, int32_t, Idle = 0, Patrol = 1, Alert = 2)
//
//   struct Waypoint
//   {
//       KELTO_VALUE_STRUCT(Waypoint)
//       KELTO_FIELD(public, float, x);
//       KELTO_FIELD(public, float, z);
//   };
//
//   class Sentry : public KeltoEngine::ScriptBehaviour
//   {
//       KELTO_MANAGED_CLASS(Sentry, KeltoEngine::ScriptBehaviour)
//
//       KELTO_FIELD(public, float, turnSpeed);                  // serialized
//       KELTO_FIELD(public, int32_t, ammo);
//       KELTO_FIELD(public, Ref<String>, callSign);
//       KELTO_FIELD(public, SentryMode, mode);
//       KELTO_FIELD(public, Waypoint, post);
//       KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
//       KELTO_FIELD(public, Ref<Array<float>>, burstDelays);    // float[]
//       KELTO_FIELD(public, Ref<List<Waypoint>>, patrol);       // List<Waypoint>
//       KELTO_FIELD(private, int32_t, shots, SerializeField, FormerlySerializedAs("m_Shots"));
//       KELTO_FIELD(public, int32_t, framesSeen, NonSerialized);
//       KELTO_FIELD(private, Ref<Health>, health);              // not serialized
//       KELTO_FIELD(public, Event<System::Action<int32_t>>, AmmoChanged);
//       KELTO_CONSTANT(public, int32_t, MagazineSize, 30);
//
//       KELTO_METHOD(public, bool, Fire, ());
//       KELTO_METHOD(private, Enumerator, Reload, (float seconds));
//       KELTO_METHOD(private, void, OnOwnerDied, (Ref<Health> owner));
//       void ctor(); // field initialisers: found by name
//
//   private:
//       void Awake();  // messages: found by name, no registration line
//       void Start();
//       void Update();
//   };
//   }
//   KELTO_VALUE_TYPE(Game::SentryMode)
//
//   // Sentry.cpp
//   #include "Sentry.h"
//   #include "Platform/Aotrun/ClassBuilder.h"
//   void Sentry::ctor() { turnSpeed = 90; callSign = "Sentry"_s; patrol = New<List<Waypoint>>(); }
//   void Sentry::Awake()
//   {
//       health = GetComponent<Health>();                   // a component look-up
//       if (health)                                        // false once it is destroyed
//           health->Died += System::Action<Ref<Health>>::From<&Sentry::OnOwnerDied>(this);
//   }
//   void Sentry::Start() { StartCoroutine(Reload(0.5f)); }
//   Enumerator Sentry::Reload(float seconds)
//   {
//       co_yield New<KeltoEngine::WaitForSeconds>(seconds); // waits
//       ammo = MagazineSize;
//   }
//   KELTO_REGISTER_VALUE_TYPE(Game::SentryMode, "Assembly-CSharp", "Game", "SentryMode") {}
//   KELTO_REGISTER_CLASS(Game::Waypoint, "Assembly-CSharp", "Game", "Waypoint") { c.Serializable(); }
//   KELTO_REGISTER_CLASS(Game::Sentry, "Assembly-CSharp", "Game", "Sentry") {}
//
// CLASSES AND MEMBERS (Members.h)
// - A managed class derives (singly) from System::Object or another managed
//   class and starts with KELTO_MANAGED_CLASS(Self, Base): without it a
//   subclass would take its base's record and size, so New, As, Is, Cast and
//   registration refuse such a class at compile time. Value types are plain
//   structs opening with KELTO_VALUE_STRUCT(Self); enumerations are
//   KELTO_ENUM plus KELTO_VALUE_TYPE at global scope.
// - Each member is written once, in the class, one per line: KELTO_FIELD,
//   KELTO_METHOD, KELTO_CTOR (a constructor with parameters), KELTO_CONSTANT,
//   and static fields in a block:
//       struct StaticFields { KELTO_STATIC_FIELDS  KELTO_FIELD(public, Ref<Sentry>, leader); };
//       KELTO_STATICS(StaticFields)   // Sentry::Statics().leader runs cctor() first
//   The registration follows: declaration order, access (public, internal,
//   protected, private: also the C++ access of what follows), attributes
//   (SerializeField, HideInInspector, NonSerialized, FormerlySerializedAs,
//   Attribute<A>), static and virtual bits, overloads by signature. Method
//   modifiers: public, public_static, public_virtual, public_override,
//   public_sealed, public_abstract (and the protected/internal/private forms).
//   No default arguments: write an overload. A type with commas goes in
//   parentheses: KELTO_FIELD(public, (Ref<Dictionary<int32_t, float>>), costs).
// - Found without a line: the engine's messages (Awake, Start, Update,
//   OnEnable, OnCollisionEnter... the list in ClassBuilder.h), the
//   parameterless `void ctor()` (C#'s field initialisers; New runs them base
//   first), `static void cctor()`, and plain C++ overrides of registered
//   virtual methods (ToString, Finalize...). Methods called by name from
//   scene data or SendMessage ("OnHit") are declared with KELTO_METHOD.
// - A class whose parameterless constructor does more than set fields (it
//   acquires a native record its finalizer frees) writes that body in ctor()
//   and KELTO_PARAMETERLESS_CONSTRUCTOR(); in a public section; its
//   constructors with parameters (KELTO_CTOR) then run without it, as C#'s
//   GUIStyle(GUIStyle other) does not run GUIStyle().
// - Finalize() frees what the object owns, then calls the base Finalize
//   even when the release raises: TryFinally(release, base) (Operations.h).
//   A wrapper that points into a native record owned by another managed
//   object (a view into a style) holds that owner in a Ref field: the
//   collector keeps the owner, so its finalizer cannot free the record while
//   the view is reachable; the view itself frees nothing.
// - The registration body (KELTO_REGISTER_CLASS in one .cpp) holds what C#
//   writes on the class: c.Serializable(), c.Implements<I>(),
//   c.Attribute(...). An image lists its classes' GetClass() in the function
//   given to aotrun_add_image; classes also register on first use.
// - Checked: managed classes and value types are trivially destructible (no
//   std containers or owning members; native state lives in a native object
//   reached through an IntPtr field). A member left undeclared (a plain
//   member among declared ones) is reported at registration ("a member
//   before field 'x' is not declared") and marks the class; the tests check
//   that no registered class is marked. A member the layout cannot show (one
//   in alignment padding, or last) is refused before the build compiles any
//   managed code: scripts/check-managed-code reads every class body in the
//   managed-code folders (ScriptingApi/, Game/) and fails the build on a data
//   member written without KELTO_FIELD.
//
// REFERENCES (Ref.h)
// - Every managed reference held in managed code is Ref<T>: fields,
//   parameters, results and locals (`Ref<Enemy> e = New<Enemy>();`, or auto:
//   New, As, Cast and the class library return Ref). `->`, `*` and `[]` on
//   null raise NullReferenceException; the engine logs it with the script
//   stack and the frame goes on. A raw T* of a managed class does not compile
//   as a field, parameter, result, array or list element.
// - Engine objects (below KELTO_ENGINE_OBJECT_ROOT, i.e. KeltoEngine.Object)
//   compare as the engine says: destroyed or unlinked equals null, two live
//   references compare by instance ID; write `if (target)` as C# does.
//   Ref<System::Object> compares by identity, as object == does in C#.
// - Collections: `for (Ref<Enemy> e : *enemies)` is C#'s foreach over a
//   List<T>: each element by value, and a change of the list in the body
//   (Add, Remove, Clear, Sort, an indexer set) raises
//   InvalidOperationException at the next step. To change the list, loop
//   over a copy (ToArray) or by index.
// - Strings: Ref<String>, `==` compares text; literals are "text"_s (one
//   cached managed string per text). Arrays: Ref<Array<T>> (T[]); lists:
//   Ref<List<T>>; T is the element's C# type (Array<Enemy>, List<Vector3>).
// - Arithmetic is C#'s (Arithmetic.h): + - * wrap (managed targets build with
//   kelto_managed_code, -fwrapv); write Div(a, b) and Rem(a, b) for integer
//   / and % (DivideByZeroException), Shl/Shr for shifts (masked count),
//   ToInt32(f) and friends for float-to-integer casts (NaN is 0, out of
//   range saturates).
//
// OBJECTS, EXCEPTIONS, EVENTS (Operations.h, Event.h)
// - New<T>(args...), As<T>(o), Is<T>(o), Cast<T>(o) (InvalidCastException),
//   BoxValue(v), Unbox<T>(o), TypeObjectOf<T>().
// - Raise<System::ArgumentException>("text"); catch one type with
//   TryCatch<System::FormatException>(body, handler); native code calling
//   managed code goes through one boundary, Guard(body), which turns
//   whatever the call throws into the managed exception object.
// - Event<D> fields: `AmmoChanged += handler; AmmoChanged -= handler;
//   AmmoChanged(ammo);` (invokes when set); a method in one call, as C#'s
//   `health.Died += OnOwnerDied;`: `health->Died.Add<&Sentry::OnOwnerDied>(this)`
//   (and Remove<...>(this)). Delegates: D::From<&C::M>(target),
//   D::From<&F>(), D::FromLambda(lambda) (System/Delegate.h, Action.h...).
// - Strings join as in C#: `"Score: "_s + score + " of "_s + total`,
//   `label += 1.5f` (StringConcat.h; null is empty, values by ToString). A
//   bare C++ literal plus a number is pointer arithmetic: write "..."_s.
// - Instantiate(prefab) returns the prefab's own type (`Ref<Enemy> e =
//   Instantiate(enemyPrefab);`), as C#'s Instantiate<T>.
// - Where an exception was raised is in its stack trace: each script method
//   on the native stack with its file and line (a coroutine's body named
//   after its generator method), from the program's debug information.
//
// COROUTINES (Coroutine.h)
// - A generator returns Enumerator and co_yields a managed object, an
//   Enumerator or nullptr. Its parameters are values (numbers, value types,
//   Ref<T>): reference or pointer parameters and coroutine lambdas do not
//   compile. No reference locals either (`Ref<Enemy>& first = list[0];`,
//   `for (auto& e : *list)`): as in C# iterators, a reference kept across a
//   co_yield would point into storage that moved or now holds another
//   element; the build refuses them (scripts/check-managed-code), so copy
//   the value (`Ref<Enemy> first = list[0];`, `for (Ref<Enemy> e : *list)`).
//   Locals alive across a co_yield own no native resources: an
//   abandoned generator's frame is collected without destructors (there is
//   no finalizer). Finalizers of other classes run on the main thread, once
//   per frame (RunPendingScriptingFinalizers, called by the player loop).
//
// NATIVE CODE HOLDING MANAGED OBJECTS (Handle.h, GcAllocator.h)
// - Native memory holds a managed object only through Handle<T> (a
//   move-only GC handle; WeakHandle<T>) or a container whose storage the
//   collector scans (GcVector<T>, GcAllocator); a std container of Ref<T>
//   or of raw managed pointers (std::vector<GameObject*>) does not compile:
//   after a collection such pointers would name new objects, and a destroyed
//   engine object would not test as null. A namespace-scope or static
//   variable holding a raw managed pointer is refused by the build's managed
//   code check; keep it as Ref<T> in a statics block. A thread that touches managed objects is attached
//   (ScriptingThreadAttachScope; the loading thread while it transfers
//   script fields); one that is not is reported and attached until it ends.
//
// INTERNAL CALLS (InternalCall.h)
// - The engine registers a native function with its C++ signature
//   (RegisterInternalCall / Aotrun::AddInternalCall); a call site resolves
//   it once with KELTO_ICALL(FunctionType, "Namespace.Class::Method(Types)")
//   and a call site whose C++ signature differs is refused with both named
//   (MissingMethodException). Managed references cross as raw engine types
//   (System::Object*...): pass ref.Get().
//
// REFLECTION (Type.h, System/Reflection/MethodBase.h)
// - Type::GetMethod(name, flags, nullptr, types, nullptr) with the default
//   binder (private methods included with NonPublic), MethodInfo objects
//   with identity, MethodInfo::Invoke, Delegate::CreateDelegate(type,
//   target, method), Type::GetConstructor(types) and ConstructorInfo::Invoke,
//   Type::GetType(name), and MakeGenericType for a type argument named at
//   run time: register one shared C++ instantiation over a base class
//   (RegisterGenericInstance<Cached<KeltoEngine::Object>>(definition, {arg},
//   base)); every argument deriving from base then gets a class record of its
//   own over that instantiation.
//
// THE CLASS LIBRARY
// - System/ (String operations and formatting, Dictionary, Queue, Stack,
//   Hashtable, ArrayList, delegates, Math, DateTime, Convert, IO...) and the
//   script language's late binding in KeltoScript/ follow the same rules for
//   fields; like a compiled class library it is stripped: it registers the
//   methods reflection and late binding need (KELTO_LIBRARY_METHOD in its
//   registration bodies) and its C++ API takes raw pointers, which Ref
//   converts to. Include what you use; this header brings only the core.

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
#include "Platform/Aotrun/StringConcat.h"
#include "Platform/Aotrun/Type.h"
