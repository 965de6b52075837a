#pragma once
// Text inputs and the toolbar shown above the on-screen keyboard. A text
// input becomes first responder to bring the keyboard up; typed text
// (Application::InsertText) replaces its selection. The keyboard settings are
// the platform's numbers, kept for whoever reads them.
//
// Threads: main thread only.

#include "Platform/ShellKit/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ShellKit
{
class TextInputView : public View
{
public:
    using View::View;

    const std::string& GetText() const { return m_Text; }
    // Replaces everything; the insertion point goes to the end.
    void SetText(const std::string& text);
    const std::string& GetPlaceholder() const { return m_Placeholder; }
    void SetPlaceholder(const std::string& text) { m_Placeholder = text; }

    // Selects all text, so the next insertion replaces it.
    void SelectAll() { m_AllSelected = true; }
    void InsertText(const std::string& text);
    // Removes the selection, else the last character (a whole UTF-8 one).
    void DeleteBackward();
    // The return key: a text field asks ShouldReturn; a text view inserts a
    // line break.
    virtual void InsertReturn() = 0;

    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int returnKeyType = 0; // 0 default, 9 done
    bool secureTextEntry = false;
    double fontSize = 17;

    // Shown on top of the keyboard while this input is first responder;
    // its frame's height adds to the keyboard's.
    const std::shared_ptr<View>& GetInputAccessoryView() const { return m_Accessory; }
    void SetInputAccessoryView(std::shared_ptr<View> view) { m_Accessory = std::move(view); }

    // Called after every change of the text.
    std::function<void(TextInputView&)> onChange;

    bool CanBecomeFirstResponder() const override { return true; }

private:
    std::string m_Text;
    std::string m_Placeholder;
    bool m_AllSelected = false;
    std::shared_ptr<View> m_Accessory;
};

class TextField : public TextInputView
{
public:
    using TextInputView::TextInputView;
    void InsertReturn() override;
    // Answers whether return is accepted; unset accepts.
    std::function<bool(TextField&)> shouldReturn;
    int borderStyle = 0;
    int clearButtonMode = 0;
};

class TextView : public TextInputView
{
public:
    using TextInputView::TextInputView;
    void InsertReturn() override { InsertText("\n"); }
};

struct BarButtonItem
{
    enum class Kind
    {
        Done,
        Cancel,
        Custom, // a view placed in the bar
    };
    Kind kind = Kind::Custom;
    std::shared_ptr<View> customView;
    std::function<void()> action;
};

class Toolbar : public View
{
public:
    using View::View;
    // Custom views become subviews of the bar.
    void SetItems(std::vector<BarButtonItem> items);
    const std::vector<BarButtonItem>& GetItems() const { return m_Items; }
    // Runs the action of the first item of that kind; false when none.
    bool PressFirst(BarButtonItem::Kind kind);
    // Presses in the first visible toolbar below root (depth first).
    static bool PressFirstVisible(View& root, BarButtonItem::Kind kind);

private:
    std::vector<BarButtonItem> m_Items;
};
} // namespace ShellKit
