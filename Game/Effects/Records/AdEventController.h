#pragma once
// Game.AdEventController: the client of the online record service. Each
// request operation builds one GET address (the service's base address is
// the setting records/serviceAddress) and starts the download coroutine;
// callers wait on WaitForDownload, test IsDone and HasFailed, then read the
// reply through GetText, DecodeRecords and the field getters. The component
// removes its own object at start unless the language index is 4.
//
// One download is tracked at a time: starting one clears the results, and
// an earlier download still running is abandoned (its late completion
// writes nothing, so a timed-out reply is never taken for the next one).
// A reply missing a field reads as the empty text.
//
// Thread: main thread only (the coroutines run in the engine's scheduler).

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class AdEventController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AdEventController, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<System::String>, responseText);
    KELTO_FIELD(public, Ref<System::Collections::ArrayList>, records);
    KELTO_FIELD(public, bool, done);
    KELTO_FIELD(public, bool, failed);
    // Counts downloads started; a download writes its results only while it
    // is the latest.
    KELTO_FIELD(private, int32_t, downloadSerial, NonSerialized);

    // The language index of the edition with the record system.
    KELTO_CONSTANT(public, int32_t, RecordEdition, 4);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<System::String>, fieldKey1);
        KELTO_FIELD(public, Ref<System::String>, fieldKey2);
        KELTO_FIELD(public, Ref<System::String>, fieldKey3);
        KELTO_FIELD(public, Ref<System::String>, fieldKey4);
        KELTO_FIELD(public, Ref<System::String>, fieldKey5);
        KELTO_FIELD(public, Ref<System::String>, fieldKey6);
        KELTO_FIELD(public, Ref<System::String>, fieldKey7);
        KELTO_FIELD(public, Ref<System::String>, fieldKey8);
        KELTO_FIELD(public, Ref<System::String>, fieldKey9);
        KELTO_FIELD(public, Ref<System::String>, fieldKey10);
        KELTO_FIELD(public, Ref<System::String>, fieldKey11);
        KELTO_FIELD(public, Ref<System::String>, fieldKey12);
        KELTO_FIELD(public, Ref<System::String>, fieldKey13);
        KELTO_FIELD(public, Ref<System::String>, fieldKey14);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Request1, ());
    KELTO_METHOD(public_virtual, void, Request2, (Ref<System::String> a));
    KELTO_METHOD(public_virtual, void, Request3, (Ref<System::String> a, Ref<System::String> b, Ref<System::String> c));
    KELTO_METHOD(public_virtual, void, Request4, (Ref<System::String> a));
    KELTO_METHOD(public_virtual, void, Request5, (Ref<System::String> a, Ref<System::String> b));
    KELTO_METHOD(public_virtual, void, Request6, (Ref<System::String> a));
    KELTO_METHOD(public_virtual, void, Request7, (Ref<System::String> a, Ref<System::String> b));
    KELTO_METHOD(public_virtual, void, Request8, ());
    KELTO_METHOD(public_virtual, void, Request9, (Ref<System::String> a, Ref<System::String> b));
    KELTO_METHOD(public_virtual, void, Request10, (Ref<System::String> a, Ref<System::String> b));
    KELTO_METHOD(public_virtual, void, Request11, (Ref<System::String> a));
    KELTO_METHOD(public_virtual, void, Request12, (Ref<System::String> a));
    KELTO_METHOD(public_virtual, void, Request13, ());
    KELTO_METHOD(public_virtual, void, Request14, (Ref<System::String> a));
    KELTO_METHOD(public_virtual, void, Request15,
                 (int32_t a, int32_t b, int32_t c, Ref<System::String> d, Ref<System::String> e, int32_t f));
    KELTO_METHOD(public_virtual, void, Request16, (int32_t a, int32_t b, int32_t c, Ref<System::String> d));
    KELTO_METHOD(public_virtual, bool, IsDone, ());
    KELTO_METHOD(public_virtual, bool, HasFailed, ());
    KELTO_METHOD(public_virtual, Ref<System::String>, GetText, ());
    // The reply decoded as a JSON list, kept in records; null for anything else.
    KELTO_METHOD(public_virtual, Ref<System::Collections::ArrayList>, DecodeRecords, ());
    // The record's value under the field's key as text; a missing key or a
    // null value reads as the empty text. A null record raises
    // NullReferenceException.
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField1, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField2, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField3, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField4, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField5, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField6, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField7, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField8, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField9, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField10, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField11, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField12, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField13, (Ref<System::Collections::Hashtable> record));
    KELTO_METHOD(public_virtual, Ref<System::String>, GetField14, (Ref<System::Collections::Hashtable> record));
    // Clears the results, fetches url and stores its text or the failure.
    KELTO_METHOD(public_virtual, Enumerator, Download, (Ref<System::String> url));
    // Ends once done is set or the scaled frame time summed from the first
    // frame reaches timeout (a time-out not above the first frame's time
    // ends without yielding).
    KELTO_METHOD(public_virtual, Enumerator, WaitForDownload, (float timeout));
    KELTO_METHOD(public, Ref<System::Collections::ArrayList>, DecodeList, (Ref<System::String> text));
    KELTO_METHOD(public_static, Ref<System::Collections::Hashtable>, DecodeTable, (Ref<System::String> text));

    // The default text Request2 passes as both of Request3's last values.
    static constexpr const char* kDefaultValue = "0";
    // The address of the service when no setting names one.
    static constexpr const char* kDefaultServiceAddress = "https://records.kelto-games.net/v1/";

    // text as one URL query value: RFC 3986's unreserved characters kept,
    // every other byte of its UTF-8 form as %XX.
    static Ref<System::String> EncodeValue(Ref<System::String> text);

private:
    static Ref<System::String> Field(Ref<System::String> key, Ref<System::Collections::Hashtable> record);
    void Send(Ref<System::String> url);
};
} // namespace Game
