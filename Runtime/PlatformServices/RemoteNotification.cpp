/*
 * Reads a push payload into a record supplied by the caller. ReadRemoteNotification resets the
 * record and walks the top-level keys once: "aps" goes to ReadAps, and other values go to userInfo
 * if IsNestedAtMost accepts them. A bad entry costs only itself; only a payload that is no
 * dictionary fails the whole read.
 */
#include "Runtime/PlatformServices/RemoteNotification.h"

#include "Runtime/Core/Log/Log.h"

namespace
{
void ReadAps(const ShellKit::PropertyValue& aps, RemoteNotification& record)
{
    if (const ShellKit::PropertyValue* alert = aps.Find("alert"))
    {
        // Both forms of alert can fill alertBody, but only the dictionary form can change
        // hasAction.
        if (alert->IsDictionary())
        {
            const ShellKit::PropertyValue* body = alert->Find("body");
            if (body && body->IsString())
                record.alertBody = body->AsString();
            const ShellKit::PropertyValue* showView = alert->Find("show-view");
            if (showView && showView->IsNumber())
                record.hasAction = showView->AsBool();
        }
        else if (alert->IsString())
            record.alertBody = alert->AsString();
    }
    const ShellKit::PropertyValue* badge = aps.Find("badge");
    // Keeps the low 32 bits, so 4294967301 becomes 5.
    if (badge && badge->IsNumber())
        record.badge = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(badge->AsInteger())));
    const ShellKit::PropertyValue* sound = aps.Find("sound");
    if (sound && sound->IsString())
        record.soundName = sound->AsString();
}
} // namespace

bool IsNestedAtMost(const ShellKit::PropertyValue& value, int maxDepth)
{
    // Tested before the limit, so a scalar passes even at maxDepth 0. The array [[1]] therefore
    // passes with limit 2 and fails with limit 1.
    if (!value.IsArray() && !value.IsDictionary())
        return true;
    // Stopping here also bounds the recursion, however deep the value goes.
    if (maxDepth <= 0)
        return false;
    for (size_t i = 0; i < value.Count(); ++i)
    {
        if (!IsNestedAtMost(value.At(i), maxDepth - 1))
            return false;
    }
    return true;
}

bool ReadRemoteNotification(const ShellKit::PropertyValue& payload, RemoteNotification& record)
{
    // Clears a reused record, so no field survives from an earlier notification.
    record = RemoteNotification();
    if (!payload.IsDictionary())
    {
        ErrorString("Remote notification ignored: its payload is not a dictionary");
        return false;
    }
    for (size_t i = 0; i < payload.Count(); ++i)
    {
        const std::string& key = payload.KeyAt(i);
        const ShellKit::PropertyValue& value = payload.At(i);
        if (key == "aps")
        {
            // An "aps" of another type is skipped without a log and does not reach userInfo.
            if (value.IsDictionary())
                ReadAps(value, record);
            continue;
        }
        // The payload is level 1, so a value may nest 31 levels of its own.
        if (!IsNestedAtMost(value, kMaxNotificationDepth - 1))
        {
            ErrorString(("Remote notification: the value of \"" + key + "\" nests deeper than " +
                         std::to_string(kMaxNotificationDepth) + " levels and is left out")
                            .c_str());
            continue;
        }
        // Made only when a value is kept, so userInfo also stays None if every value was left out.
        if (record.userInfo.IsNone())
            record.userInfo = ShellKit::PropertyValue::MakeDictionary();
        record.userInfo.Set(key, value);
    }
    return true;
}
