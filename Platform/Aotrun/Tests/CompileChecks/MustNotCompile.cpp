// Code the managed-code convention refuses. Each case is compiled on its own
// by ctest (CheckCompileFails.cmake) and must fail with its message; with no
// case selected the file compiles, so each failure is the case's own.
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace MustNotCompile
{
using namespace Aotrun;

// Compiled in every case and in the build with no case selected, so it has to obey the convention
// itself; several cases derive from it or point to it.
class Base : public System::Object
{
    KELTO_MANAGED_CLASS(Base, System::Object)
    KELTO_FIELD(public, int32_t, health);
};

#if defined(KELTO_CASE_MissingClassMacroNew) || defined(KELTO_CASE_MissingClassMacroAs)
// Forgot KELTO_MANAGED_CLASS: it would take Base's record and size.
class Sub : public Base
{
public:
    // Makes Sub larger than Base, so an object allocated with Base's size would have no room for
    // this member.
    int32_t extra;
};
#endif

#if defined(KELTO_CASE_MissingClassMacroNew)
inline Ref<Sub> Make() { return New<Sub>(); }
#endif

#if defined(KELTO_CASE_MissingClassMacroAs)
// Tested against Base's record, a plain Base would pass as a Sub, and reading extra would then run
// past the object.
inline bool Check(Ref<Base> value) { return As<Sub>(value) != nullptr; }
#endif

#if defined(KELTO_CASE_RawManagedField)
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_FIELD(public, System::String*, name);
};
#endif

#if defined(KELTO_CASE_OwningFieldType)
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_FIELD(public, std::string, name);
};
#endif

#if defined(KELTO_CASE_StdContainerMember)
// A plain member that owns heap memory: its referents would be invisible.
class Holder : public System::Object
{
    // The vector is written without KELTO_FIELD, so this case covers members that the field macro
    // does not see.
    KELTO_MANAGED_CLASS(Holder, System::Object)
    std::vector<System::Object*> items;
};
#endif

#if defined(KELTO_CASE_RawPointerParameter)
class Holder : public System::Object
{
    // The cast to void keeps an unused-parameter warning from mixing with the expected message.
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_METHOD(public, void, Hit, (System::String* who)) { (void)who; }
};
#endif

#if defined(KELTO_CASE_RawPointerResult)
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_METHOD(public, System::String*, Name, ()) { return nullptr; }
};
#endif

#if defined(KELTO_CASE_BaseMemberAsField)
class Holder : public Base
{
    KELTO_MANAGED_CLASS(Holder, Base)
};
#endif

#if defined(KELTO_CASE_YieldNativePointer)
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_METHOD(public, Enumerator, Walk, ());
    KELTO_FIELD(public, int32_t, steps);
};
// Yields an int32_t* into the middle of the object, which is not a reference to a managed object.
inline Enumerator Holder::Walk() { co_yield &steps; }
#endif

#if defined(KELTO_CASE_YieldNumber)
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_METHOD(public, Enumerator, Walk, ());
};
// 5 is a bare int; the lambda case below yields a number through BoxValue instead.
inline Enumerator Holder::Walk() { co_yield 5; }
#endif

#if defined(KELTO_CASE_GeneratorReferenceParameter)
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_METHOD(public, Enumerator, Count, (int32_t& total));
};
// A coroutine frame stores the reference, not the int behind it. If the body resumed after the
// caller's variable had ended, the increment would write to dead storage.
inline Enumerator Holder::Count(int32_t& total)
{
    ++total;
    co_yield nullptr;
}
#endif

#if defined(KELTO_CASE_GeneratorLambda)
inline Enumerator Start(int32_t seconds)
{
    // Captures live in the closure object, not in the coroutine frame. The closure ends when Start
    // returns, so a body resumed later would read seconds from a destroyed object.
    auto body = [seconds]() -> Enumerator { co_yield BoxValue(seconds); };
    return body();
}
#endif

#if defined(KELTO_CASE_StdVectorOfRef)
inline size_t Collect(Ref<System::Object> item)
{
    std::vector<Ref<System::Object>> items{item};
    return items.size();
}
#endif

#if defined(KELTO_CASE_StdMapOfRef)
inline size_t Index(Ref<System::Object> item)
{
    // Here the Ref is the mapped type, the second template argument, so looking at the first
    // argument alone would miss it.
    std::map<int32_t, Ref<System::Object>> items;
    items[1] = item;
    return items.size();
}
#endif

#if defined(KELTO_CASE_FileScopeVectorOfRawPointer)
// After a collection the kept pointers name new objects.
std::vector<Base*> g_Kept;
#endif

#if defined(KELTO_CASE_MemberMapOfRawPointer)
struct Roster
{
    std::map<int32_t, Base*> byID;
};
inline size_t Count(const Roster& roster) { return roster.byID.size(); }
#endif

#if defined(KELTO_CASE_SetOfRawInterfacePointer)
inline size_t Distinct(System::IDisposable* item)
{
    std::set<System::IDisposable*> items{item};
    return items.size();
}
#endif

#if defined(KELTO_CASE_RawArrayElement)
inline int32_t Count() { return Array<System::String*>::New(3)->Length(); }
#endif

// Native pointers of native classes stay allowed, complete or not.
struct NativeThing;
struct NativeDone
{
    int32_t value;
};
inline size_t NativeCount(NativeThing* thing, NativeDone* done)
{
    // NativeThing is only declared, so this line compiles only if the container check accepts an
    // incomplete pointee.
    std::vector<NativeThing*> things{thing};
    std::vector<NativeDone*> dones{done};
    std::vector<const RtClass*> classes{Base::GetClass()};
    return things.size() + dones.size() + classes.size();
}
} // namespace MustNotCompile

#if defined(KELTO_CASE_RawManagedField) || defined(KELTO_CASE_OwningFieldType) ||                          \
    defined(KELTO_CASE_StdContainerMember) || defined(KELTO_CASE_RawPointerParameter) ||                  \
    defined(KELTO_CASE_RawPointerResult) || defined(KELTO_CASE_YieldNativePointer) ||                     \
    defined(KELTO_CASE_YieldNumber) || defined(KELTO_CASE_GeneratorReferenceParameter)
// Each case defines its own Holder and one is selected at a time, so a single registration serves
// them all. BaseMemberAsField needs a body and registers its Holder separately below.
KELTO_REGISTER_CLASS(MustNotCompile::Holder, "MustNotCompile", "", "Holder") {}
#endif

#if defined(KELTO_CASE_BaseMemberAsField)
// A base class's member registered again by a subclass.
KELTO_REGISTER_CLASS(MustNotCompile::Holder, "MustNotCompile", "", "Holder")
{
    // The member pointer has type int32_t Base::*, which shows that health belongs to Base
    // although the class being registered is Holder.
    c.Field("health", &MustNotCompile::Base::health);
}
#endif

KELTO_REGISTER_CLASS(MustNotCompile::Base, "MustNotCompile", "", "Base") {}
