/*
 * Builds request addresses for a web service, downloads one reply at a time in a coroutine and
 * decodes the JSON text into lists and record fields. A request method joins the base address, a
 * path and its values, and Send starts Download without waiting for the reply. The outcome reaches
 * callers through shared fields, so a caller must read them before the next request clears them.
 * Single values are then looked up in a decoded table by the keys that cctor fills in.
 */
#include "Game/Effects/Records/AdEventController.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Core/GameSettings.h"
#include "Game/DataIO/JsonCodec.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Web/WWW.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

#include <string>

namespace Game
{
using System::String;
using System::Collections::ArrayList;
using System::Collections::Hashtable;

namespace
{
// The setting is read again for each request. Paths are appended directly, so a configured address
// has to end with a slash.
Ref<String> ServiceAddress()
{
    return GameSettings::GetText("records"_s, "serviceAddress"_s, String::New(AdEventController::kDefaultServiceAddress));
}

// Decimal digits and a minus sign are unreserved in a URL, so numbers skip EncodeValue.
Ref<String> Number(int32_t value) { return System::Int32::ToString(value); }
Ref<String> Value(Ref<String> text) { return AdEventController::EncodeValue(text); }
} // namespace

// The number of a key is what ties it to the getter of the same number; it follows no order of the
// names. Number 5 is "stat2", for example, while "stat1" is number 9.
void AdEventController::cctor()
{
    StaticFields& s = Statics();
    s.fieldKey1 = "rank"_s;
    s.fieldKey2 = "id"_s;
    s.fieldKey3 = "badge"_s;
    s.fieldKey4 = "name"_s;
    s.fieldKey5 = "stat2"_s;
    s.fieldKey6 = "stat3"_s;
    s.fieldKey7 = "updated"_s;
    s.fieldKey8 = "icon"_s;
    s.fieldKey9 = "stat1"_s;
    s.fieldKey10 = "stat4"_s;
    s.fieldKey11 = "stat5"_s;
    s.fieldKey12 = "label"_s;
    s.fieldKey13 = "kind"_s;
    s.fieldKey14 = "amount"_s;
}

// Makes GetText return the empty text, not null, before the first download.
void AdEventController::ctor() { responseText = ""_s; }

void AdEventController::Start()
{
    if (GameState::Statics().languageIndex != RecordEdition)
        Destroy(get_gameObject());
}

// Works on UTF-8 bytes, not characters, so one accented letter gives several escapes: "é" is the
// bytes C3 A9 and becomes "%C3%A9". A null text encodes like an empty one.
Ref<String> AdEventController::EncodeValue(Ref<String> text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string bytes = text ? text->ToUtf8() : std::string();
    std::string encoded;
    // The byte must be unsigned: as a negative char, a value above 127 would fail the shift below
    // and index outside kHex.
    for (unsigned char c : bytes)
    {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
            encoded += char(c);
        else
        {
            encoded += '%';
            // High half first, then low half: '&' is 0x26, so the digits are kHex[2] and kHex[6],
            // giving "%26".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return String::New(encoded);
}

// Callers may poll IsDone right after this, as RecordLogic::Update does in the same frame, so
// Download has to clear done before its first yield.
void AdEventController::Send(Ref<String> url) { StartCoroutine_Auto(Download(url)); }

void AdEventController::Request1() { Send(ServiceAddress() + "register"_s); }
void AdEventController::Request2(Ref<String> a)
{
    Request3(a, String::New(kDefaultValue), String::New(kDefaultValue));
}
void AdEventController::Request3(Ref<String> a, Ref<String> b, Ref<String> c)
{
    // Each value is escaped on its own, before joining; an '&' inside an id would otherwise start
    // a new parameter.
    Send(ServiceAddress() + "profile?id="_s + Value(a) + "&badge="_s + Value(b) + "&icon="_s + Value(c));
}
void AdEventController::Request4(Ref<String> a) { Send(ServiceAddress() + "record?id="_s + Value(a)); }
void AdEventController::Request5(Ref<String> a, Ref<String> b)
{
    Send(ServiceAddress() + "bonus?id="_s + Value(a) + "&code="_s + Value(b));
}
void AdEventController::Request6(Ref<String> a) { Send(ServiceAddress() + "rewards/list?id="_s + Value(a)); }
void AdEventController::Request7(Ref<String> a, Ref<String> b)
{
    Send(ServiceAddress() + "report?id="_s + Value(a) + "&count="_s + Value(b));
}
void AdEventController::Request8() { Send(ServiceAddress() + "ranking"_s); }
void AdEventController::Request9(Ref<String> a, Ref<String> b)
{
    Send(ServiceAddress() + "rewards/claim?id="_s + Value(a) + "&value="_s + Value(b));
}
void AdEventController::Request10(Ref<String> a, Ref<String> b)
{
    Send(ServiceAddress() + "mark?id="_s + Value(a) + "&value="_s + Value(b));
}
void AdEventController::Request11(Ref<String> a) { Send(ServiceAddress() + "reset?id="_s + Value(a)); }
void AdEventController::Request12(Ref<String> a) { Send(ServiceAddress() + "delete?id="_s + Value(a)); }
void AdEventController::Request13() { Send(ServiceAddress() + "notice"_s); }
void AdEventController::Request14(Ref<String> a) { Send(ServiceAddress() + "rewards/check?id="_s + Value(a)); }
// The integers a, b, c and f go in as plain digits and only the texts d and e are escaped. With a
// = 3, b = 2 and c = 1 the query begins "stage=3&chapter=2&mode=1".
void AdEventController::Request15(int32_t a, int32_t b, int32_t c, Ref<String> d, Ref<String> e, int32_t f)
{
    Send(ServiceAddress() + "event/score?stage="_s + Number(a) + "&chapter="_s + Number(b) + "&mode="_s + Number(c) +
         "&id="_s + Value(d) + "&label="_s + Value(e) + "&points="_s + Number(f));
}
void AdEventController::Request16(int32_t a, int32_t b, int32_t c, Ref<String> d)
{
    // The result parameter is the fixed text "clear"; callers cannot report another outcome here.
    Send(ServiceAddress() + "event/finish?stage="_s + Number(a) + "&chapter="_s + Number(b) + "&mode="_s +
         Number(c) + "&result="_s + "clear"_s + "&id="_s + Value(d));
}

// Becomes true after a failed download too, so HasFailed is what tells failure from success.
bool AdEventController::IsDone() { return done; }
bool AdEventController::HasFailed() { return failed; }
Ref<String> AdEventController::GetText() { return responseText; }

Ref<ArrayList> AdEventController::DecodeRecords()
{
    // Decodes responseText afresh on each call; records holds the list of the latest call until
    // the next download sets it to null.
    records = DecodeList(responseText);
    return records;
}

Ref<ArrayList> AdEventController::DecodeList(Ref<String> text)
{
    Ref<ArrayList> list = JsonCodec::DecodeList(text);
    LogInDevelopment("AdEventController: records "_s + (list ? JsonCodec::ToJson(list) : "none"_s));
    return list;
}

Ref<Hashtable> AdEventController::DecodeTable(Ref<String> text) { return JsonCodec::DecodeTable(text); }

Ref<String> AdEventController::Field(Ref<String> key, Ref<Hashtable> record)
{
    // The value may be of another type than text, so ToString gives the getters one common form.
    Ref<System::Object> value = record->get_Item(key);
    Ref<String> text = value ? value->ToString() : ""_s;
    LogInDevelopment("AdEventController: field "_s + key + " = "_s + text);
    return text;
}

Ref<String> AdEventController::GetField1(Ref<Hashtable> record) { return Field(Statics().fieldKey1, record); }
Ref<String> AdEventController::GetField2(Ref<Hashtable> record) { return Field(Statics().fieldKey2, record); }
Ref<String> AdEventController::GetField3(Ref<Hashtable> record) { return Field(Statics().fieldKey3, record); }
Ref<String> AdEventController::GetField4(Ref<Hashtable> record) { return Field(Statics().fieldKey4, record); }
Ref<String> AdEventController::GetField5(Ref<Hashtable> record) { return Field(Statics().fieldKey5, record); }
Ref<String> AdEventController::GetField6(Ref<Hashtable> record) { return Field(Statics().fieldKey6, record); }
Ref<String> AdEventController::GetField7(Ref<Hashtable> record) { return Field(Statics().fieldKey7, record); }
Ref<String> AdEventController::GetField8(Ref<Hashtable> record) { return Field(Statics().fieldKey8, record); }
Ref<String> AdEventController::GetField9(Ref<Hashtable> record) { return Field(Statics().fieldKey9, record); }
Ref<String> AdEventController::GetField10(Ref<Hashtable> record) { return Field(Statics().fieldKey10, record); }
Ref<String> AdEventController::GetField11(Ref<Hashtable> record) { return Field(Statics().fieldKey11, record); }
Ref<String> AdEventController::GetField12(Ref<Hashtable> record) { return Field(Statics().fieldKey12, record); }
Ref<String> AdEventController::GetField13(Ref<Hashtable> record) { return Field(Statics().fieldKey13, record); }
Ref<String> AdEventController::GetField14(Ref<Hashtable> record) { return Field(Statics().fieldKey14, record); }

Enumerator AdEventController::Download(Ref<String> url)
{
    LogInDevelopment("AdEventController: download "_s + url);
    downloadSerial = downloadSerial + 1;
    // This copy lives in the coroutine and survives the yield. If download 1 is still waiting when
    // download 2 starts, the member becomes 2, and download 1 resumes with 1, finds the mismatch
    // and skips the writes.
    const int32_t serial = downloadSerial;
    responseText = ""_s;
    done = false;
    records = nullptr;
    failed = false;
    Ref<KeltoEngine::WWW> request = New<KeltoEngine::WWW>(url);
    co_yield request;
    if (serial == downloadSerial)
    {
        Ref<String> error = request->get_error();
        // A null error means success; responseText stays empty on failure because it was cleared
        // above.
        if (error)
        {
            LogInDevelopment("AdEventController: failed "_s + error);
            failed = true;
        }
        else
        {
            responseText = request->get_text();
            LogInDevelopment("AdEventController: reply "_s + responseText);
        }
        done = true;
    }
    // Outside the serial check so that a superseded download also releases its request.
    request->Dispose();
}

// Running out of time only ends the wait: the download goes on and may still store its reply.
// Callers therefore have to test IsDone afterwards. With a timeout of 5 and frames of 0.5 s, the
// tenth pass reaches 5.0 and ends the wait.
Enumerator AdEventController::WaitForDownload(float timeout)
{
    float elapsed = 0;
    while (!done)
    {
        elapsed += KeltoEngine::Time::get_deltaTime();
        // The negated comparison also ends the wait when timeout is NaN.
        if (!(elapsed < timeout))
            co_return;
        LogInDevelopment("AdEventController: waiting "_s + elapsed);
        co_yield BoxValue(0);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AdEventController, "Assembly-CSharp", "Game", "AdEventController") {}
