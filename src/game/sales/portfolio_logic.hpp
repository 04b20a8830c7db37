#pragma once
// The sold-house portfolio: one row per sale and the totals over them. The four lists are what
// is stored under "p"; the rows and totals are rebuilt from them at start-up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"

namespace eng {
struct Text;
struct ScrollRect;
}  // namespace eng

namespace game {

class PortfolioLogic : public eng::Component {
public:
    // The portfolio of the running scene, set when it wakes; null while none exists.
    static PortfolioLogic* Instance();

    static constexpr const char* kStorageKey = "p";
    // A loss reads red, anything else green.
    static eng::Color ProfitColor(int64_t profit);

    // ---- interface ----
    eng::Ref<eng::Object> recordObject;  // the row template
    eng::Ref<eng::Object> recordObjectParent;
    eng::Ref<eng::Text> totalBuyPriceText, totalRepairsText, totalSalePriceText, totalProfitText;

    // ---- totals over the rows shown ----
    int32_t totalBuyPrice = 0;
    int32_t totalRepairs = 0;
    int32_t totalSellPrice = 0;
    int32_t totalProfit = 0;

    // ---- the sales, oldest first, the same index in all four ----
    std::vector<std::string> address;
    std::vector<int32_t> buyPrices;
    std::vector<int32_t> repairs;
    std::vector<int32_t> sellPrices;

    eng::Ref<eng::Object> rentLogic;  // the rental portfolio
    bool needToOpenHouseListing = false;
    eng::Ref<eng::ScrollRect> portfolioScroll;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void AddTransaction(const std::string& _address, int32_t _buyPrice, int32_t _totalRepairs, int32_t _sellPrice,
                        bool _uploadToPlayfab);
    void UpdateTotals(int32_t _buyPrice, int32_t _repairs, int32_t _sellPrice, int32_t _profit,
                      bool _uploadToPlayfab);
    void Refresh();
    void ForceUpdatePortfolioLogic();
    void ClosePopupWithCheck();
    void ResetTotals();

    // The stored form: every member above in its order, scene references as empty objects.
    std::string ToStoredText() const;
    // Takes the four lists from a stored form, leaving the scene references and totals alone;
    // a missing list reads as empty. False (nothing changed) when the text is not an object
    // or a list holds the wrong kind.
    bool LoadStoredText(std::string_view text, std::string* error = nullptr);

    static void describe(eng::Describe<PortfolioLogic>& d);

private:
    void redrawTotals();
    void store();
    void showAccountPrompt(eng::Ref<eng::Object> thenOpen);
};

}  // namespace game
