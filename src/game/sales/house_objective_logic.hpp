#pragma once
// The purpose screen: right after buying (or when a rented house comes back) the player
// flips the house for sale or rents it out for a number of years. The choice goes back once
// to whoever opened the screen.
#include <functional>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/picture.hpp"
#include "engine/ui/ui_event.hpp"
#include "game/common/house_objective_result.hpp"

namespace eng {
struct Image;
struct Text;
struct Button;
}  // namespace eng

namespace game {

struct UIDragger;

class HouseObjectiveLogic : public eng::Component {
public:
    using Callback = std::function<void(HouseObjectiveResult)>;

    std::string currentHouseId;
    // The one pending receiver of the choice; cleared when it is used.
    Callback callback;
    // A paid purchase waits on this choice: until it is made the screen offers no way out,
    // and one that closes anyway opens again.
    bool choiceRequired = false;
    // Raised whenever the screen is hidden.
    eng::UIEvent<> OnClose;

    eng::Ref<eng::Image> img_houseImage;
    eng::Ref<eng::Text> text_houseValue;
    eng::Ref<eng::Object> obj_oneStory, obj_twoStories;
    eng::Ref<eng::Text> text_bedroomsCount, text_bathroomsCount, text_houseSpace, text_houseAddress;
    eng::Ref<eng::Button> button_sale, button_rent, button_confirmLeaseTerm;
    eng::Ref<eng::Object> obj_objectiveSelect, obj_leaseTerm;
    eng::Ref<UIDragger> uiDragger;
    eng::Ref<eng::Text> text_leaseTerm;
    // The way out of the popup the screen sits in, hidden while a choice is required.
    eng::Ref<eng::Object> closeButton;

    void SetHouseInformation(eng::Picture houseImage, std::string id, std::string price, bool isOneStory,
                             std::string bedRoomCount, std::string bathRoomCount, std::string houseSpace,
                             std::string houseAddress);
    void SetObjectiveCallback(Callback cb) { callback = std::move(cb); }
    // The receiver of a choice that must be made: the screen closes only through it.
    void RequireChoice(Callback cb);
    int AddOnClose(std::function<void()> handler) { return OnClose.AddListener(std::move(handler)); }
    void RemoveOnClose(int id) { OnClose.RemoveListener(id); }

    void OnClick_ButtonSale();
    void OnClick_ButtonRent();
    void OnLeaseTermChange(int numb);
    void OnClick_ConfirmLeaseTerm();
    void OpenLeaseTermSelect(std::string houseId);

    void Awake() override;
    void OnDisable() override;

    static void describe(eng::Describe<HouseObjectiveLogic>& d);

private:
    void deliver(HouseObjectiveResult result);
    void close();
    eng::Object& screen();
    void setChoiceRequired(bool required);
};

}  // namespace game
