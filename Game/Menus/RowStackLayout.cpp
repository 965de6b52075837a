/*
 * Aligns copied list rows with the first one by matching element names. Start gathers the active
 * objects of a row through CollectActive, turns their names into keys with ElementKey and looks
 * each key up among those of row 0. Row 0 therefore has to be read before any other row, and its
 * elements act as templates for the whole run.
 */
#include "Game/Menus/RowStackLayout.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;

namespace
{
// The active objects of root's hierarchy, root first, depth first.
void CollectActive(const Ref<Transform>& root, GcVector<Ref<GameObject>>& out)
{
    Ref<GameObject> object = root->get_gameObject();
    // An inactive object ends the descent, as nothing below it can be active in the hierarchy
    // either.
    if (!object->get_activeInHierarchy())
        return;
    out.push_back(object);
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        CollectActive(root->GetChild(i), out);
}
} // namespace

void RowStackLayout::ctor() { stepY = -45; }

Ref<System::String> RowStackLayout::ElementKey(Ref<System::String> name)
{
    const int32_t first = name->IndexOf(kKeySeparator);
    if (first < 0)
        return name;
    // For "row_title_2" the separators are at 3 and 9, so five characters from index 4 give
    // "title". "row_title" gives "title" as well.
    const int32_t second = name->IndexOf(kKeySeparator, first + 1);
    return second < 0 ? name->Substring(first + 1) : name->Substring(first + 1, second - first - 1);
}

void RowStackLayout::Start()
{
    GcVector<Ref<GameObject>> templates;
    GcVector<Ref<System::String>> templateKeys;
    bool haveTemplate = false;
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        Ref<GameObject> row = rows[i];
        if (!row)
            continue;
        GcVector<Ref<GameObject>> elements;
        CollectActive(row->get_transform(), elements);
        if (i == 0)
        {
            // templates and templateKeys run in parallel: the same index means the same element in
            // both.
            templates = elements;
            for (const Ref<GameObject>& t : templates)
                templateKeys.push_back(ElementKey(t->get_name()));
            haveTemplate = true;
            continue;
        }
        // Reached only by a later row that exists, so a list whose rows are all null passes
        // without an exception.
        if (!haveTemplate)
            Raise<System::NullReferenceException>("Row layout: row 0 is missing");
        for (const Ref<GameObject>& e : elements)
        {
            Ref<System::String> key = ElementKey(e->get_name());
            for (size_t t = 0; t < templates.size(); ++t)
            {
                if (!System::String::Equals(templateKeys[t], key))
                    continue;
                // A template with both a texture and a text places both; one with neither moves
                // nothing.
                if (Ref<GUITexture> from = templates[t]->GetComponent<GUITexture>())
                {
                    Ref<GUITexture> to = e->GetComponent<GUITexture>();
                    if (!to)
                        Raise<System::NullReferenceException>("Row layout: the element has no GUI texture");
                    const Rect p = from->get_pixelInset();
                    // Positions are computed from the template, not from the row before, so a
                    // skipped row cannot shift later ones. With stepY -45 and a template y of 200,
                    // row 2 lands at 110. The template's size is copied too.
                    to->set_pixelInset(Rect(p.get_x() + i * stepX, p.get_y() + i * stepY, p.get_width(), p.get_height()));
                }
                if (Ref<GUIText> from = templates[t]->GetComponent<GUIText>())
                {
                    Ref<GUIText> to = e->GetComponent<GUIText>();
                    if (!to)
                        Raise<System::NullReferenceException>("Row layout: the element has no GUI text");
                    const Vector2 q = from->get_pixelOffset();
                    to->set_pixelOffset(Vector2(q.x + i * stepX, q.y + i * stepY));
                }
                // The first template with the key wins; later duplicates in row 0 are not used.
                break;
            }
        }
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RowStackLayout, "Assembly-CSharp", "Game", "RowStackLayout") {}
