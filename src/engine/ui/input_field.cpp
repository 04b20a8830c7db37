/*
 * Runs the editing of a one-line field. Typing, deleting and setting text all pass through
 * SetTextWithoutNotify, which cuts to the limit and refreshes the linked texts, and SetText adds
 * the change event. An edit lasts while the focus flag is set, and typing and Backspace do nothing
 * outside it.
 */
#include "engine/ui/input_field.hpp"

#include "engine/object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(InputField);

namespace {

// Characters, not bytes: a UTF-8 lead byte starts each one.
size_t countChars(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts where the first character past the limit begins, so no character is split: "éab" with a
// limit of 2 keeps "éa", which is 3 bytes.
std::string cutToChars(std::string s, size_t limit) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == limit) {
                s.resize(i);
                break;
            }
            ++n;
        }
    }
    return s;
}

}  // namespace

void InputField::SetTextWithoutNotify(std::string t) {
    if (characterLimit > 0) t = cutToChars(std::move(t), static_cast<size_t>(characterLimit));
    text = std::move(t);
    refreshDisplay();
}

void InputField::SetText(std::string t) {
    std::string before = text;
    SetTextWithoutNotify(std::move(t));
    // Compared after the cut, so typing into a full field raises no event.
    if (text != before) onValueChanged.Invoke(text);
}

void InputField::AppendText(std::string_view typed) {
    if (!focused_ || !IsInteractable()) return;
    std::string next = text;
    for (char c : typed) {
        if (c == '\n' || c == '\r') {
            // The text typed before the line break is stored first, so that onEndEdit carries it;
            // whatever follows the break is dropped.
            SetText(next);
            DeactivateInputField();
            return;
        }
        // At the limit only continuation bytes still pass, so the last accepted character gets all
        // its bytes.
        if (characterLimit > 0 && countChars(next) >= static_cast<size_t>(characterLimit) &&
            (static_cast<unsigned char>(c) & 0xC0) != 0x80)
            break;
        next += c;
    }
    SetText(next);
}

void InputField::Backspace() {
    if (!focused_ || !IsInteractable() || text.empty()) return;
    std::string next = text;
    // Steps back over continuation bytes, then drops the lead byte too: "aé" is 3 bytes and is cut
    // to 1.
    size_t i = next.size();
    while (i > 0 && (static_cast<unsigned char>(next[i - 1]) & 0xC0) == 0x80) --i;
    next.resize(i > 0 ? i - 1 : 0);
    SetText(next);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (auto* es = ui::EventSystem::of(world())) es->focus(this);
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before onEndEdit runs, so a handler that calls this again returns at once and the
    // event is not repeated.
    focused_ = false;
    if (auto* es = ui::EventSystem::of(world()); es && es->focusedInput() == this) es->focus(nullptr);
    onEndEdit.Invoke(text);
}

void InputField::EnterText(std::string t) {
    if (!IsInteractable()) return;
    ActivateInputField();
    SetText(std::move(t));
    DeactivateInputField();
}

std::string InputField::displayText() const {
    if (contentType != ContentType::Password) return text;
    return std::string(countChars(text), '*');
}

bool InputField::IsInteractable() const { return interactable && isActiveAndEnabled() && groupsAllowInteraction(object()); }

bool InputField::OnPointerClick(const ui::PointerData&) {
    if (!IsInteractable()) return false;
    ActivateInputField();
    return true;
}

void InputField::refreshDisplay() {
    if (Text* t = textComponent.get()) {
        t->richText = false;  // typed text is shown as typed
        t->text = displayText();
    }
    if (Text* p = placeholder.get()) SetActiveSelf(p->objectPtr(), text.empty());
}

void InputField::OnEnable() { refreshDisplay(); }

void InputField::OnDisable() { DeactivateInputField(); }

// Catches text or labels written directly to the fields, and refreshes only when something
// differs.
void InputField::LateUpdate() {
    Text* t = textComponent.get();
    Text* p = placeholder.get();
    if ((t && t->text != displayText()) || (p && p->object().activeSelf() != text.empty())) refreshDisplay();
}

}  // namespace eng
