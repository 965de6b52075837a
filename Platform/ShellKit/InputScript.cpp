/*
 * Reads an input script from a file or a string and turns it into a list of InputEvents in time
 * order. LoadInputScriptFile checks and reads the file, then ParseInputScript splits the text into
 * lines, has each parsed as JSON and passes the object to ParseEvent, which picks the fields to
 * read by the object's type. The small field helpers return null or false and set the error text,
 * which ParseInputScript prefixes with the line number. Rules that span several lines, time order
 * and unique capture names, are checked in ParseInputScript.
 */
#include "Platform/ShellKit/InputEvent.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/HardwareKeyboard.h"
#include "Platform/ShellKit/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ShellKit
{
namespace
{
// Finds a finite number, or sets error and returns null; a missing field gets the same message as
// one of the wrong kind. The boolean test is separate so that true is refused whatever IsNumber
// says of it. Callers use the returned pointer while object is alive.
const PropertyValue* NumberField(const PropertyValue& object, const char* name, std::string& error)
{
    const PropertyValue* value = object.Find(name);
    if (!value || !value->IsNumber() || value->IsBoolean() || !std::isfinite(value->AsReal()))
    {
        error = std::string("\"") + name + "\" must be a number";
        return nullptr;
    }
    return value;
}

// A whole number from low to high: 2.9 is not read as 2.
bool IntegerField(const PropertyValue& object, const char* name, long low, long high, int& out, std::string& error)
{
    const PropertyValue* value = NumberField(object, name, error);
    if (!value)
        return false;
    const double number = value->AsReal();
    // The range is tested before the cast to int below, because converting a double that int can't
    // hold is undefined. Both ends are allowed: with a range of 0 to 1000, 1000 passes and 1001
    // fails.
    if (number != std::floor(number) || number < double(low) || number > double(high))
    {
        error = std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    out = int(number);
    return true;
}

// An empty string passes here; a caller that needs more, such as IsCaptureName, checks the content
// itself.
const PropertyValue* StringField(const PropertyValue& object, const char* name, std::string& error)
{
    const PropertyValue* value = object.Find(name);
    if (!value || !value->IsString())
    {
        error = std::string("\"") + name + "\" must be a string";
        return nullptr;
    }
    return value;
}

// The name becomes a file in the capture folder: it must stay there.
bool IsCaptureName(const std::string& name, std::string& error)
{
    // The length is counted in bytes, not characters, because file systems limit names by bytes:
    // 100 two-byte UTF-8 characters just fit.
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxCaptureNameBytes)
    {
        error = "capture \"name\" must be 1 to " + std::to_string(kMaxCaptureNameBytes) + " bytes, not \".\" or \"..\"";
        return false;
    }
    // The cast to unsigned char matters where char is signed: the bytes of a UTF-8 character
    // beyond ASCII would be negative there, compare below 0x20 and be refused as control
    // characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        {
            error = "capture \"name\" must not hold path separators or control characters";
            return false;
        }
    // The numbered frames' names: one file would overwrite the other.
    if (name.size() > 6 && name.compare(0, 6, "frame_") == 0 &&
        name.find_first_not_of("0123456789", 6) == std::string::npos)
    {
        // "frame_12" ends up here. "frame_" alone has no digits and "frame_12b" holds a letter, so
        // both are accepted as capture names.
        error = "capture name \"" + name + "\" is a numbered frame's name";
        return false;
    }
    return true;
}

// Fills the fields that belong to the event's type and leaves the others at their defaults; keys
// it does not look up are ignored. On failure event may be partly filled, so the caller must drop
// it.
bool ParseEvent(const PropertyValue& object, InputEvent& event, std::string& error)
{
    if (!object.IsDictionary())
    {
        error = "not a JSON object";
        return false;
    }
    const PropertyValue* time = NumberField(object, "t", error);
    // Both fields are looked up before either is tested, so when both are bad the message names
    // "type", the later one. The groups of fields below work the same way.
    const PropertyValue* type = StringField(object, "type", error);
    if (!time || !type)
        return false;
    event.time = time->AsReal();
    if (event.time < 0)
    {
        error = "\"t\" must not be negative";
        return false;
    }
    const std::string& kind = type->AsString();
    if (kind == "touch")
    {
        // The index of a name becomes the TouchPhase value, so this order must follow the enum.
        // "stationary" holds its place at index 2 but is skipped in the search, since a script may
        // not use it; "ended" therefore still gives 3.
        static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
        const PropertyValue* phase = StringField(object, "phase", error);
        const PropertyValue* x = NumberField(object, "x", error);
        const PropertyValue* y = NumberField(object, "y", error);
        // The finger is checked last and skipped when another field is bad, so its message can't
        // replace the earlier one.
        if (!phase || !x || !y || !IntegerField(object, "finger", 0, 1000, event.finger, error))
            return false;
        int found = -1;
        for (int i = 0; i < 5; ++i)
            if (phase->AsString() == kPhases[i] && i != 2)
                found = i;
        if (found < 0)
        {
            error = "unknown touch phase " + phase->AsString();
            return false;
        }
        event.type = InputEventType::Touch;
        event.phase = TouchPhase(found);
        event.location = Point{x->AsReal(), y->AsReal()};
        return true;
    }
    if (kind == "text" || kind == "key")
    {
        // Typed text may be any string, even an empty one. A key must be one of the four names
        // tested below, compared exactly, so "Return" is refused.
        const PropertyValue* text = StringField(object, kind == "text" ? "text" : "key", error);
        if (!text)
            return false;
        if (kind == "key" && text->AsString() != "return" && text->AsString() != "backspace" && text->AsString() != "done" &&
            text->AsString() != "cancel")
        {
            error = "unknown key " + text->AsString();
            return false;
        }
        event.type = kind == "text" ? InputEventType::Text : InputEventType::Key;
        event.text = text->AsString();
        return true;
    }
    if (kind == "keyDown" || kind == "keyUp")
    {
        const PropertyValue* key = StringField(object, "key", error);
        if (!key)
            return false;
        // HardwareKeyboard decides which names exist, so a misspelt key fails when the script is
        // parsed and not when the event is due.
        if (!HardwareKeyboard::IsKeyName(key->AsString()))
        {
            error = "unknown keyboard key " + key->AsString();
            return false;
        }
        event.type = InputEventType::HardwareKey;
        event.text = key->AsString();
        event.pressed = kind == "keyDown";
        return true;
    }
    if (kind == "lifecycle")
    {
        // The index is cast to LifecycleEvent, so the names must stay in the enum's order:
        // "memoryWarning" is at index 4, as MemoryWarning is. A new event needs its place in both
        // and a higher loop bound.
        static const char* const kEvents[] = {"resignActive", "becomeActive", "enterBackground", "enterForeground", "memoryWarning", "terminate"};
        const PropertyValue* name = StringField(object, "event", error);
        if (!name)
            return false;
        for (int i = 0; i < 6; ++i)
            if (name->AsString() == kEvents[i])
            {
                event.type = InputEventType::Lifecycle;
                event.lifecycle = LifecycleEvent(i);
                return true;
            }
        error = "unknown lifecycle event " + name->AsString();
        return false;
    }
    if (kind == "rotate")
    {
        if (!IntegerField(object, "orientation", 1, 4, event.orientation, error))
            return false;
        event.type = InputEventType::Rotate;
        return true;
    }
    if (kind == "screenConnect" || kind == "screenDisconnect")
    {
        if (!IntegerField(object, "screen", 1, 64, event.screen, error))
            return false;
        event.type = kind == "screenConnect" ? InputEventType::ScreenConnect : InputEventType::ScreenDisconnect;
        // A disconnect needs nothing but the screen's number; size and scale keep their defaults.
        if (kind == "screenDisconnect")
            return true;
        const PropertyValue* width = NumberField(object, "width", error);
        const PropertyValue* height = NumberField(object, "height", error);
        if (!width || !height)
            return false;
        // A missing scale means 1, while a scale that is present but not a number is an error. The
        // second Find tells the two cases apart, as scale is null in both.
        const PropertyValue* scale = object.Find("scale") ? NumberField(object, "scale", error) : nullptr;
        if (object.Find("scale") && !scale)
            return false;
        event.size = Size{width->AsReal(), height->AsReal()};
        event.scale = scale ? scale->AsReal() : 1;
        // NumberField lets zero and negative numbers through, so the limits on width, height and
        // scale rest on this check.
        if (!IsScreenSizeSupported(event.size, event.scale))
        {
            error = "screen size or scale out of range";
            return false;
        }
        return true;
    }
    if (kind == "accelerometer")
    {
        const PropertyValue* x = NumberField(object, "x", error);
        const PropertyValue* y = NumberField(object, "y", error);
        const PropertyValue* z = NumberField(object, "z", error);
        if (!x || !y || !z)
            return false;
        event.type = InputEventType::Acceleration;
        event.x = x->AsReal();
        event.y = y->AsReal();
        event.z = z->AsReal();
        return true;
    }
    if (kind == "push" || kind == "localNotification")
    {
        const PropertyValue* payload = object.Find("payload");
        if (!payload || !payload->IsDictionary())
        {
            error = "\"payload\" must be an object";
            return false;
        }
        event.type = kind == "push" ? InputEventType::RemoteNotification : InputEventType::LocalNotification;
        event.payload = *payload;
        return true;
    }
    if (kind == "openURL")
    {
        const PropertyValue* url = StringField(object, "url", error);
        if (!url)
            return false;
        const PropertyValue* source = object.Find("sourceApplication");
        event.type = InputEventType::OpenURL;
        event.text = url->AsString();
        // The source application is optional: one that is not a string is ignored, not refused,
        // and the field stays empty.
        if (source && source->IsString())
            event.sourceApplication = source->AsString();
        return true;
    }
    if (kind == "capture")
    {
        const PropertyValue* name = StringField(object, "name", error);
        if (!name || !IsCaptureName(name->AsString(), error))
            return false;
        event.type = InputEventType::Capture;
        event.text = name->AsString();
        return true;
    }
    if (kind == "quit")
    {
        event.type = InputEventType::Quit;
        return true;
    }
    error = "unknown event type " + kind;
    return false;
}
} // namespace

// Events are gathered in a local list and moved to the caller's at the very end, so a bad last
// line leaves events unchanged. Success replaces the old contents; a script of blank lines and
// comments gives an empty list.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error)
{
    std::vector<InputEvent> parsed;
    size_t start = 0;
    int lineNumber = 0;
    double lastTime = 0;
    std::map<std::string, int> captureLines; // a second capture of a name would replace the first file
    // With <= the text after the last newline is visited too, even when it is empty. For "a\n" the
    // passes start at 0 and 2; the second finds an empty line, sets start to 3 and ends the loop.
    // Empty text takes one pass.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++lineNumber;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // The carriage return counts as blank, so an empty line of a file with CRLF line ends is
        // skipped. After an object it is plain JSON white space.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        PropertyValue object;
        // Made anew for each line, so no field of one event carries over to the next.
        InputEvent event;
        std::string why;
        if (!ParseJsonValue(line, object, why) || !ParseEvent(object, event, why))
        {
            error = "input script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        // Equal times are allowed, and such events keep the order of their lines. Skipped lines do
        // not affect lastTime.
        if (event.time < lastTime)
        {
            error = "input script line " + std::to_string(lineNumber) + ": \"t\" goes back in time";
            return false;
        }
        if (event.type == InputEventType::Capture)
        {
            // emplace leaves an existing entry as it is, so found->second is the line of the first
            // use, for the message.
            const auto [found, added] = captureLines.emplace(event.text, lineNumber);
            if (!added)
            {
                error = "input script line " + std::to_string(lineNumber) + ": capture name \"" + event.text +
                        "\" is used on line " + std::to_string(found->second) + " already";
                return false;
            }
        }
        lastTime = event.time;
        parsed.push_back(std::move(event));
    }
    events = std::move(parsed);
    return true;
}
bool LoadInputScriptFile(const std::string& path, std::vector<InputEvent>& events, std::string& error)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe; the pipe is
    // then refused by its type below. It makes no difference to reading a regular file.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
    {
        error = "cannot open input script " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    std::string text;
    // Type and size are taken from the open descriptor, not from the path, so they describe the
    // very file that is read even if the path is replaced meanwhile.
    bool ok = ::fstat(file, &info) == 0;
    if (!ok)
        error = "cannot read input script " + path + ": " + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
    {
        ok = false;
        error = "input script " + path + " is not a regular file";
    }
    else if (uint64_t(info.st_size) > kMaxInputScriptBytes)
    {
        ok = false;
        error = "input script " + path + " is too large (" + std::to_string(uint64_t(info.st_size)) +
                " bytes, at most " + std::to_string(kMaxInputScriptBytes) + ")";
    }
    else
    {
        // At most the limit, and one byte more to see a file that grew.
        text.resize(size_t(info.st_size) + 1);
        size_t got = 0;
        // A read may return less than was asked for, so the loop goes on until the end of the file
        // or a full buffer. A read interrupted by a signal is tried again.
        while (ok && got < text.size() && got <= kMaxInputScriptBytes)
        {
            const ssize_t read = ::read(file, text.data() + got, text.size() - got);
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
            {
                ok = false;
                error = "cannot read input script " + path + ": " + std::strerror(errno);
            }
            else if (read == 0)
                break;
            else
                got += size_t(read);
        }
        text.resize(got);
        // For a file of 10 bytes the buffer holds 11; getting all 11 shows that the file grew
        // after it was sized.
        if (ok && got > size_t(info.st_size))
        {
            ok = false;
            error = "input script " + path + " changed while it was read";
        }
    }
    ::close(file);
    // The text is parsed only when reading succeeded, so a read error keeps its own message and
    // leaves events alone.
    return ok && ParseInputScript(text, events, error);
}
} // namespace ShellKit
