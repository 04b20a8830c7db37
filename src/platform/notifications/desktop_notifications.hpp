#pragma once
// The desktop's notification service (the freedesktop one on the session bus), reached
// through libnotify. Calls go out from a thread of its own, so a slow service never holds a
// frame; with no session bus, or nobody serving notifications on it, nothing is shown and
// the schedule's log line is all there is.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/notifications/notification_schedule.hpp"

namespace plat {

// `iconDir` holds the icons named by the notifications, as "<name>.png".
std::unique_ptr<NotificationPresenter> ConnectDesktopNotifications(std::string appName,
                                                                   std::filesystem::path iconDir);

}  // namespace plat
