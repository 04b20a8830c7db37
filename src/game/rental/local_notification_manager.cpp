#include "game/rental/local_notification_manager.hpp"

#include <cmath>

#include "engine/time.hpp"
#include "engine/world.hpp"

namespace game {

namespace {

// Decodes UTF-8 and adds up the UTF-16 code units (a character past U+FFFF is two).
int32_t utf16Sum(const std::string& s) {
    uint32_t sum = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            sum += 0xD800u + (cp >> 10);
            sum += 0xDC00u + (cp & 0x3FFu);
        } else {
            sum += cp;
        }
        i += n;
    }
    return static_cast<int32_t>(sum);
}
}  // namespace

void LocalNotificationManager::Awake() { ClaimInstance(this); }

int32_t LocalNotificationManager::GetUniqueId(const std::string& text) { return utf16Sum(text); }

void LocalNotificationManager::dropShown() {
    double now = eng::Time::nowUtc();
    for (auto it = scheduled_.begin(); it != scheduled_.end();)
        it = it->second.fireUtc <= now ? scheduled_.erase(it) : std::next(it);
}

void LocalNotificationManager::CreateNotification(std::string _notificationBody, float _notificationDelay,
                                                  std::string category) {
    double delay = std::trunc(static_cast<double>(_notificationDelay));
    scheduled_[GetUniqueId(_notificationBody)] = Scheduled{_notificationBody, eng::Time::nowUtc() + delay};
}

bool LocalNotificationManager::HasNotification(const std::string& _notificationBody) {
    dropShown();
    return scheduled_.count(GetUniqueId(_notificationBody)) > 0;
}

void LocalNotificationManager::CancelNotification(const std::string& _notificationBody) {
    scheduled_.erase(GetUniqueId(_notificationBody));
}

void LocalNotificationManager::describe(eng::Describe<LocalNotificationManager>& d) {
    d.method("CreateNotification", &LocalNotificationManager::CreateNotification);
    d.method("HasNotification", &LocalNotificationManager::HasNotification);
    d.method("CancelNotification", &LocalNotificationManager::CancelNotification);
}

ENG_COMPONENT(LocalNotificationManager);

}  // namespace game
