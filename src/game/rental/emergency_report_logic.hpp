#pragma once
// The popup that reports a rental's emergency and takes the cash for its repair. It closes
// by itself when the time to start the repair runs out.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"

namespace eng {
struct Image;
struct Text;
struct Button;
}  // namespace eng

namespace game {

struct FixedText;

class EmergencyReportLogic : public eng::Component {
public:
    eng::Ref<eng::Image> img_emergency;
    eng::Ref<eng::Text> text_content;
    eng::Ref<FixedText> text_moneyCost;
    eng::Ref<eng::Object> updateRect;  // the row around the cost, laid out again when it changes
    eng::Ref<eng::Button> button_confirm;

    std::string Id;
    int32_t Money = 0;
    // Seconds left before the popup closes unpaid; 0 or less is no limit.
    float timer = 0;
    std::function<void()> callback;

    EmergencyReportLogic& Init();
    EmergencyReportLogic& SetId(std::string id);
    EmergencyReportLogic& SetImage(eng::Picture image);
    EmergencyReportLogic& SetMoney(int32_t moneyLoss);
    EmergencyReportLogic& SetContent(std::string content);
    EmergencyReportLogic& SetCallback(std::function<void()> cb);
    EmergencyReportLogic& SetTimer(float t);

    void OnClick_Confirm();

    void Awake() override;
    void Update() override;

    static void describe(eng::Describe<EmergencyReportLogic>& d);

private:
    void onPaid();
};

}  // namespace game
