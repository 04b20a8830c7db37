#pragma once
// Device notifications, known by an id computed from their text: scheduling the same text
// again replaces the earlier one; checking or cancelling needs only the text.
#include <cstdint>
#include <map>
#include <string>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"

namespace game {

class LocalNotificationManager : public eng::Component, public SingleInstance<LocalNotificationManager> {
public:
    struct Scheduled {
        std::string body;
        double fireUtc = 0;
    };


    // The sum of the UTF-16 code units of the text.
    static int32_t GetUniqueId(const std::string& text);

    void CreateNotification(std::string _notificationBody, float _notificationDelay, std::string category);
    bool HasNotification(const std::string& _notificationBody);
    void CancelNotification(const std::string& _notificationBody);

    // Scheduled and not yet shown, by id.
    const std::map<int32_t, Scheduled>& scheduled() const { return scheduled_; }

    void Awake() override;
    static void describe(eng::Describe<LocalNotificationManager>& d);

private:
    void dropShown();
    std::map<int32_t, Scheduled> scheduled_;
};

}  // namespace game
