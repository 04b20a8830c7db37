#pragma once
// Device notifications, known by an id computed from their text: scheduling the same text
// again replaces the earlier one; checking or cancelling needs only the text. At every start
// three made-up market teasers replace the ones of the last launch.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "game/common/single_instance.hpp"
#include "platform/notifications/notification_schedule.hpp"

namespace game {

class LocalNotificationManager : public eng::Component, public SingleInstance<LocalNotificationManager> {
public:
    static constexpr const char* default_channel = "tavrinn";

    std::vector<std::string> fullAddresses;   // street addresses for the teasers
    std::vector<std::string> basicAddresses;  // place names for the new-home teaser

    // The sum of the UTF-16 code units of the text.
    static int32_t GetUniqueId(const std::string& text);

    void CreateNotification(std::string _notificationBody, float _notificationDelay, std::string category);
    void CreateNotificationWithId(std::string id, std::string body, int timeDelay);
    bool HasNotification(const std::string& _notificationBody);
    void CancelNotification(const std::string& _notificationBody);
    void CancelNotificationById(const std::string& id);
    void ClearNotifications();

    // Scheduled and not yet shown, by id.
    const std::map<int32_t, plat::ScheduledNotification>& scheduled() const;

    void Awake() override;
    void Start() override;
    static void describe(eng::Describe<LocalNotificationManager>& d);

private:
    plat::NotificationSchedule& schedule() const;
    void schedule(int32_t id, std::string body, double delaySeconds);
    void scheduleTeasers();
};

}  // namespace game
