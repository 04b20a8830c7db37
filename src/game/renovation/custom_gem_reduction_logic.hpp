#pragma once
// The one dialog that asks for gems to do something at once. Callers chain the setters,
// then show the dialog; what they set stays until the next caller changes it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"

namespace eng {
struct Text;
struct Button;
}  // namespace eng

namespace game {

class CustomGemReductionLogic : public eng::Component {
public:
    int32_t GemCost = 0;
    std::function<void()> callback;
    // Real seconds left before the dialog closes by itself; 0 or less is no limit.
    float timer = 0;

    eng::Ref<eng::Text> text_title, text_content, text_evictCost;
    eng::Ref<eng::Object> updateRect;
    eng::Ref<eng::Button> button_confirm;

    CustomGemReductionLogic& SetTitle(std::string title);
    CustomGemReductionLogic& SetContent(std::string content);
    CustomGemReductionLogic& SetGemCost(int32_t gemCost);
    CustomGemReductionLogic& SetAcceptCallback(std::function<void()> _callback);
    CustomGemReductionLogic& SetTimer(float _timer);

    void OnClick_Confirm();
    void OnAcceptPurchase();

    void Awake() override;
    void Update() override;

    static void describe(eng::Describe<CustomGemReductionLogic>& d);

private:
    void close();
};

}  // namespace game
