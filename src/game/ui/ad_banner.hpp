#pragma once
namespace game {

// The ad banner as the full screens see it. The ad service registers itself as this world
// service (world.setServiceRef<AdBanner>(this)) and takes it away when it goes; with none,
// there is no banner to hide.
class AdBanner {
public:
    virtual ~AdBanner() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

}  // namespace game
