#pragma once
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/ui/named_enum.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event.hpp"

namespace eng {

enum class ContentType { Standard, Password, EmailAddress };
ENG_NAMED_ENUM(ContentType, "Standard", "Password", "EmailAddress")

// A one-line text entry. A tap focuses it; typed text goes to the focused field; leaving it
// (a tap elsewhere, Enter, or EndEdit) ends the edit and tells onEndEdit. It keeps its
// `textComponent` showing the text (masked for passwords) and `placeholder` shown while empty.
struct InputField : Component, ui::PointerClickHandler {
    std::string text;
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
    bool interactable = true;
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    // Sets the text (cut to the limit); a change tells onValueChanged.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    // Typing while focused.
    void AppendText(std::string_view typed);
    void Backspace();
    // Focus and the end of an edit.
    void ActivateInputField();
    void DeactivateInputField();  // ends the edit if focused
    bool isFocused() const { return focused_; }
    // As a player types a whole entry: focus, set the text, end the edit.
    void EnterText(std::string t);
    // What the text component shows: the text, or dots for a password.
    std::string displayText() const;
    bool IsInteractable() const;

    bool OnPointerClick(const ui::PointerData& p) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void describe(Describe<InputField>& d) {
        d.field("text", &InputField::text);
        d.field("textComponent", &InputField::textComponent);
        d.field("placeholder", &InputField::placeholder);
        d.field("contentType", &InputField::contentType);
        d.field("characterLimit", &InputField::characterLimit);
        d.field("interactable", &InputField::interactable);
        d.field("onValueChanged", &InputField::onValueChanged);
        d.field("onEndEdit", &InputField::onEndEdit);
        d.method("SetText", &InputField::SetText);
        d.method("EnterText", &InputField::EnterText);
        d.method("ActivateInputField", &InputField::ActivateInputField);
        d.method("DeactivateInputField", &InputField::DeactivateInputField);
    }

private:
    void refreshDisplay();
    bool focused_ = false;
};

}  // namespace eng
