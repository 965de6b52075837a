/*
 * Turns the templates of a JSON description into plain objects and files by copying their JSON
 * once per instance. Both entry points check a template's shape, defaults and instance names
 * first, then give each instance a TemplateExpander and append its copies to the caller's array.
 * Object templates also move local IDs into a range per instance, while file templates pass an
 * offset of 0. Errors travel up as false with the text in one shared string, and what was appended
 * before stays.
 */
#include "Tools/DataBuilder/DescriptionTemplates.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <set>

using nlohmann::json;

namespace
{
// Copies a JSON tree for one instance. It keeps references to the defaults, the instance and the
// error text, so these must outlive it.
class TemplateExpander
{
public:
    TemplateExpander(const json& defaults, const json& instance, std::string& error)
        : m_Defaults(defaults), m_Instance(instance), m_Error(error)
    {
    }

    // value with its placeholders replaced and its references moved into
    // the instance's ID range.
    bool Expand(const json& value, int64_t idOffset, json& out, const std::string& where)
    {
        // A value put in for a placeholder is not expanded again and its own IDs are not shifted:
        // { "id": 5 } given for a whole "${target}" stays 5.
        if (value.is_string())
            return Substitute(value.get<std::string>(), out, where);
        if (value.is_array())
        {
            out = json::array();
            for (size_t i = 0; i < value.size(); ++i)
            {
                json element;
                if (!Expand(value[i], idOffset, element, where + "[" + std::to_string(i) + "]"))
                    return false;
                out.push_back(std::move(element));
            }
            return true;
        }
        if (!value.is_object())
        {
            out = value;
            return true;
        }
        // Keys are copied as they are; only values are expanded. The reference test below looks at
        // the expanded copy, so { "id": "${target}" } with a whole number for target is shifted
        // too. With an offset of 1010, { "id": 2 } becomes 1012, while ID 0 stays 0.
        out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
        {
            if (!Expand(it.value(), idOffset, out[it.key()], where + "." + it.key()))
                return false;
        }
        // A reference within the instance: { "id": k } without a file.
        if (IsLocalReference(out) && out["id"].get<int64_t>() != 0)
            out["id"] = out["id"].get<int64_t>() + idOffset;
        return true;
    }

    // The id must be the sole member, so a reference with a "file" is left alone, and so is a
    // template object with other members beside its id.
    static bool IsLocalReference(const json& value)
    {
        return value.is_object() && value.size() == 1 && value.contains("id") && value["id"].is_number_integer();
    }

private:
    // The result points into the instance or the defaults and is null when neither has the key; a
    // key given as JSON null counts as found.
    const json* Find(const std::string& key) const
    {
        if (m_Instance.contains(key))
            return &m_Instance[key];
        if (m_Defaults.is_object() && m_Defaults.contains(key))
            return &m_Defaults[key];
        return nullptr;
    }

    // "${first}${last}" begins and ends like a single placeholder, but its second "${" sends it to
    // the joining loop, which always yields a text. Replaced text is not searched again.
    bool Substitute(const std::string& text, json& out, const std::string& where)
    {
        // The whole text one placeholder: the value itself, of any kind.
        if (text.size() > 3 && text.compare(0, 2, "${") == 0 && text.back() == '}' &&
            text.find("${", 2) == std::string::npos)
        {
            // "${scale}" has 8 characters, so the key is the 5 from index 2. Copying the value
            // keeps its kind: a scale of 2 stays a number.
            const json* value = Find(text.substr(2, text.size() - 3));
            if (!value)
                return Fail(where, "no value for '" + text + "' in the instance or the template's \"defaults\"");
            out = *value;
            return true;
        }
        std::string result;
        size_t at = 0;
        // at is the first character not yet copied. For "Enemies/${name}" open is 8 and close is
        // 14, so "Enemies/" is copied, the key is the 4 characters from index 10, and at becomes
        // 15.
        for (size_t open = text.find("${"); open != std::string::npos; open = text.find("${", at))
        {
            const size_t close = text.find('}', open);
            // An unclosed "${" is ordinary text; the tail added after the loop includes it.
            if (close == std::string::npos)
                break;
            result += text.substr(at, open - at);
            const std::string key = text.substr(open + 2, close - open - 2);
            const json* value = Find(key);
            if (!value)
                return Fail(where, "no value for '${" + key + "}' in the instance or the template's \"defaults\"");
            if (value->is_string())
                result += value->get<std::string>();
            else if (value->is_number())
                result += value->dump();
            else
                return Fail(where, "'${" + key + "}' inside a text needs a text or a number, got " + value->dump());
            at = close + 1;
        }
        out = result + text.substr(at);
        return true;
    }

    bool Fail(const std::string& where, const std::string& what)
    {
        m_Error = where + ": " + what;
        return false;
    }

    const json& m_Defaults;
    const json& m_Instance;
    std::string& m_Error;
};

// Refuses 10.0 and "10", which are not JSON whole numbers. Unsigned values above INT64_MAX are
// turned away before the conversion would change them. out may already be written when the range
// test fails, so use it only after true.
bool GetWhole(const json& value, int64_t low, int64_t high, int64_t& out)
{
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX)))
        return false;
    out = value.get<int64_t>();
    return out >= low && out <= high;
}

// The instances of a template, each with a distinct "name"; false with error.
bool CheckInstances(const json& instances, const std::string& at, std::string& error)
{
    std::set<std::string> names;
    for (size_t n = 0; n < instances.size(); ++n)
    {
        const std::string instanceAt = at + ".instances[" + std::to_string(n) + "]";
        const json& instance = instances[n];
        if (!instance.is_object() || !instance.contains("name") || !instance["name"].is_string() ||
            instance["name"].get<std::string>().empty())
        {
            error = instanceAt + ": an instance needs a \"name\"";
            return false;
        }
        if (!names.insert(instance["name"].get<std::string>()).second)
        {
            error = instanceAt + ": the name '" + instance["name"].get<std::string>() + "' is given twice";
            return false;
        }
    }
    return true;
}

bool GetDefaults(const json& description, const std::string& at, json& defaults, std::string& error)
{
    // Copied into the caller's object, which the expander can then refer to for as long as it
    // runs.
    defaults = description.contains("defaults") ? description["defaults"] : json::object();
    if (defaults.is_object())
        return true;
    error = at + ".defaults: must be an object";
    return false;
}
} // namespace

bool ExpandFileTemplates(const json& document, json& files, std::string& error)
{
    if (!document.contains("fileTemplates"))
        return true;
    const json& templates = document["fileTemplates"];
    if (!templates.is_array())
    {
        error = "fileTemplates: must be an array";
        return false;
    }
    for (size_t t = 0; t < templates.size(); ++t)
    {
        const std::string at = "fileTemplates[" + std::to_string(t) + "]";
        const json& description = templates[t];
        json defaults;
        // The contains tests must come before each [], since reading a missing key of a const json
        // object is undefined.
        if (!description.is_object() || !description.contains("files") || !description["files"].is_array() ||
            !description.contains("instances") || !description["instances"].is_array())
        {
            error = at + ": a file template needs \"files\" and \"instances\" arrays";
            return false;
        }
        if (!GetDefaults(description, at, defaults, error) || !CheckInstances(description["instances"], at, error))
            return false;
        const json& instances = description["instances"];
        for (size_t n = 0; n < instances.size(); ++n)
        {
            const std::string instanceAt = at + ".instances[" + std::to_string(n) + "]";
            TemplateExpander expander(defaults, instances[n], error);
            for (size_t f = 0; f < description["files"].size(); ++f)
            {
                json made;
                if (!expander.Expand(description["files"][f], 0, made, instanceAt + ".files[" + std::to_string(f) + "]"))
                    return false;
                files.push_back(std::move(made));
            }
        }
    }
    return true;
}

bool ExpandDescriptionTemplates(const json& file, const std::string& where, json& objects, std::string& error)
{
    if (!file.contains("templates"))
        return true;
    const json& templates = file["templates"];
    if (!templates.is_array())
    {
        error = where + ".templates: must be an array";
        return false;
    }
    for (size_t t = 0; t < templates.size(); ++t)
    {
        const std::string at = where + ".templates[" + std::to_string(t) + "]";
        const json& description = templates[t];
        if (!description.is_object() || !description.contains("objects") || !description["objects"].is_array() ||
            !description.contains("instances") || !description["instances"].is_array())
        {
            error = at + ": a template needs \"objects\" and \"instances\" arrays";
            return false;
        }
        int64_t idBase = 0, idStride = 0;
        if (!description.contains("idBase") || !GetWhole(description["idBase"], 0, INT32_MAX, idBase) ||
            !description.contains("idStride") || !GetWhole(description["idStride"], 2, INT32_MAX, idStride))
        {
            error = at + ": a template needs a whole \"idBase\" (0 or more) and \"idStride\" (2 or more)";
            return false;
        }
        const json& graph = description["objects"];
        // The whole graph is checked before this template makes anything. With a stride of 10, an
        // ID of 11 in instance 0 would land on ID 1 of instance 1.
        for (size_t j = 0; j < graph.size(); ++j)
        {
            int64_t id = 0;
            if (!graph[j].is_object() || !graph[j].contains("id") || !GetWhole(graph[j]["id"], 1, idStride - 1, id))
            {
                error = at + ".objects[" + std::to_string(j) + "]: a template object needs an \"id\" from 1 to " +
                        std::to_string(idStride - 1) + " (below \"idStride\")";
                return false;
            }
        }
        const json& instances = description["instances"];
        json defaults;
        if (!GetDefaults(description, at, defaults, error) || !CheckInstances(instances, at, error))
            return false;
        // The sum is one above the highest ID the template can give: base 1000, stride 10 and 2
        // instances make 1020, and the last ID is at most 1000 + 10 + 9 = 1019. It is taken in 64
        // bits because the product can exceed 32.
        if (idBase + int64_t(instances.size()) * idStride > INT32_MAX)
        {
            error = at + ": the instances' local IDs run past 2147483647";
            return false;
        }
        for (size_t n = 0; n < instances.size(); ++n)
        {
            const std::string instanceAt = at + ".instances[" + std::to_string(n) + "]";
            const json& instance = instances[n];
            const int64_t offset = idBase + int64_t(n) * idStride;
            TemplateExpander expander(defaults, instance, error);
            for (size_t j = 0; j < graph.size(); ++j)
            {
                const std::string objectAt = instanceAt + ".objects[" + std::to_string(j) + "]";
                json made;
                if (!expander.Expand(graph[j], offset, made, objectAt))
                    return false;
                // Taken from the graph and not from made, because Expand has already shifted the
                // id of an object that has no other member; this way the offset is added once in
                // either case.
                made["id"] = graph[j]["id"].get<int64_t>() + offset;
                made["$where"] = objectAt;
                objects.push_back(std::move(made));
            }
        }
    }
    return true;
}
