#include "Platform/ShellKit/InputEvent.h"

#include "Platform/ShellKit/PropertyList.h"

#include <cmath>

namespace ShellKit
{
namespace
{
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

bool ParseEvent(const PropertyValue& object, InputEvent& event, std::string& error)
{
    if (!object.IsDictionary())
    {
        error = "not a JSON object";
        return false;
    }
    const PropertyValue* time = NumberField(object, "t", error);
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
        static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
        const PropertyValue* phase = StringField(object, "phase", error);
        const PropertyValue* finger = NumberField(object, "finger", error);
        const PropertyValue* x = NumberField(object, "x", error);
        const PropertyValue* y = NumberField(object, "y", error);
        if (!phase || !finger || !x || !y)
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
        event.finger = int(finger->AsInteger());
        event.location = Point{x->AsReal(), y->AsReal()};
        return true;
    }
    if (kind == "text" || kind == "key")
    {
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
    if (kind == "lifecycle")
    {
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
        const PropertyValue* orientation = NumberField(object, "orientation", error);
        if (!orientation)
            return false;
        if (orientation->AsInteger() < 1 || orientation->AsInteger() > 4)
        {
            error = "\"orientation\" must be 1 to 4";
            return false;
        }
        event.type = InputEventType::Rotate;
        event.orientation = int(orientation->AsInteger());
        return true;
    }
    if (kind == "screenConnect" || kind == "screenDisconnect")
    {
        const PropertyValue* screen = NumberField(object, "screen", error);
        if (!screen)
            return false;
        if (screen->AsInteger() < 1 || screen->AsInteger() > 64)
        {
            error = "\"screen\" must be 1 to 64";
            return false;
        }
        event.screen = int(screen->AsInteger());
        event.type = kind == "screenConnect" ? InputEventType::ScreenConnect : InputEventType::ScreenDisconnect;
        if (kind == "screenDisconnect")
            return true;
        const PropertyValue* width = NumberField(object, "width", error);
        const PropertyValue* height = NumberField(object, "height", error);
        if (!width || !height)
            return false;
        const PropertyValue* scale = object.Find("scale");
        event.size = Size{width->AsReal(), height->AsReal()};
        event.scale = scale && scale->IsNumber() ? scale->AsReal() : 1;
        if (event.size.width < 1 || event.size.height < 1 || event.size.width > 8192 || event.size.height > 8192 ||
            event.scale < 1 || event.scale > 4)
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
        if (source && source->IsString())
            event.sourceApplication = source->AsString();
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

bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error)
{
    std::vector<InputEvent> parsed;
    size_t start = 0;
    int lineNumber = 0;
    double lastTime = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++lineNumber;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        PropertyValue object;
        InputEvent event;
        std::string why;
        if (!ParseJsonValue(line, object, why) || !ParseEvent(object, event, why))
        {
            error = "input script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        if (event.time < lastTime)
        {
            error = "input script line " + std::to_string(lineNumber) + ": \"t\" goes back in time";
            return false;
        }
        lastTime = event.time;
        parsed.push_back(std::move(event));
    }
    events = std::move(parsed);
    return true;
}
} // namespace ShellKit
