#pragma once
// The share button: a picture of the screen as it is, written as "share.png" in the data
// folder and handed to the platform's share sheet with a subject and a message.
#include <string>

#include "engine/component.hpp"

namespace game {

class NativeSharing : public eng::Component {
public:
    std::string subject;
    std::string ShareMessage;
    bool isProcessing = false;  // a share is being prepared

    static constexpr const char* kShareFile = "share.png";

    void Share();

    static void describe(eng::Describe<NativeSharing>& d);

private:
    void shareScreen();
};

}  // namespace game
