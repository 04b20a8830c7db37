#pragma once
// The promotional pack: one item of the backend's catalog, configured entirely by the game's
// operators, checked once the purchase service is ready and offered when the game scene
// begins, at most once per run. Its picture is the buy button.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
struct Image;
}  // namespace eng

namespace game {

class PlayFabManager : public eng::Component {
public:
    // The offer of the running scene, looked up there the first time it is asked for.
    static PlayFabManager* Instance();

    int32_t canShow = 0;  // 0 undecided, 1 ready, -1 not this run (final)
    eng::Ref<eng::Object> canvasObj;
    eng::Ref<eng::Text> firstText, secondText, priceText;
    eng::Ref<eng::Image> mainImage;
    std::string url;
    std::string titleId;
    std::string catalogVersion = "main";
    eng::Json fullCatalog = eng::Json::array();
    int32_t mainCatalogItemIndex = -1;
    std::map<std::string, int64_t> dik;
    bool isLoggedIn = false;
    std::vector<std::string> customData, firstString, secondString;
    int32_t rewardAmount = 0;
    int32_t cashAmount = 0;
    eng::Ref<eng::Object> referencedPromoObject, referencedPromoCashObject;

    void Awake() override;
    void OnDestroy() override;

    void Init();
    void CheckIfCanShow();
    void GetCatalogItems();
    void CheckCatalog();
    void Show();
    void BuyPromo();
    void CloseButtonClick();
    void GetImageFromURLMethod();
    // The promotional pack was bought: its gems and cash are credited.
    void PromoPurchased();

    // "$" and the amount in hundredths in its shortest form: 499 is $4.99, 500 is $5.
    static std::string PriceText(int64_t hundredths);

    static void describe(eng::Describe<PlayFabManager>& d);

private:
    void refuse() { canShow = -1; }
    bool parseCustomData(const std::string& data);
    bool offered_ = false;  // Show ran in this run
};

}  // namespace game
