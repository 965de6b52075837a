/*
 * Keeps the text of an input and runs the items of a toolbar. Insertion and deletion work at the
 * end of the text unless everything is selected, in which case they first act on the whole. Each
 * edit updates the text and the selection before calling onChange, so the callback sees the
 * finished state.
 */
#include "Platform/ShellKit/TextInput.h"

namespace ShellKit
{
void TextInputView::SetText(const std::string& text)
{
    m_Text = text;
    m_AllSelected = false;
    if (onChange)
        onChange(*this);
}

void TextInputView::InsertText(const std::string& text)
{
    if (m_AllSelected)
        m_Text.clear();
    m_AllSelected = false;
    m_Text += text;
    if (onChange)
        onChange(*this);
}

void TextInputView::DeleteBackward()
{
    if (m_AllSelected)
        m_Text.clear();
    else if (!m_Text.empty())
    {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For C3 A9 it
        // passes A9, stops at C3 and erases both.
        size_t end = m_Text.size() - 1;
        while (end > 0 && (uint8_t(m_Text[end]) & 0xC0) == 0x80)
            --end;
        m_Text.erase(end);
    }
    m_AllSelected = false;
    if (onChange)
        onChange(*this);
}

void TextField::InsertReturn()
{
    if (shouldReturn)
        shouldReturn(*this);
}

void Toolbar::SetItems(std::vector<BarButtonItem> items)
{
    // A custom view that has since moved to another parent is left there.
    for (const BarButtonItem& item : m_Items)
        if (item.customView && item.customView->GetSuperview() == this)
            item.customView->RemoveFromSuperview();
    m_Items = std::move(items);
    for (const BarButtonItem& item : m_Items)
        if (item.customView)
            AddSubview(item.customView);
}

// An item without an action still counts as pressed.
bool Toolbar::PressFirst(BarButtonItem::Kind kind)
{
    for (const BarButtonItem& item : m_Items)
        if (item.kind == kind)
        {
            // Copy: the action may replace the items.
            const std::function<void()> action = item.action;
            if (action)
                action();
            return true;
        }
    return false;
}

bool Toolbar::PressFirstVisible(View& root, BarButtonItem::Kind kind)
{
    if (root.IsHidden())
        return false;
    if (auto* toolbar = dynamic_cast<Toolbar*>(&root); toolbar && toolbar->PressFirst(kind))
        return true;
    // The copy keeps these subviews alive while an action further down changes the tree.
    const auto subviews = root.GetSubviews();
    for (const auto& subview : subviews)
        if (PressFirstVisible(*subview, kind))
            return true;
    return false;
}
} // namespace ShellKit
