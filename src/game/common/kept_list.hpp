#pragma once
// A list of records kept under one settings key and written to disk at once on every change,
// so a kill right after the change loses nothing: purchases still to send, credits still owed.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/describe.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"

namespace game {

// The member name the list is stored under, fixed at compile time for the record's description.
template <std::size_t N>
struct KeptListName {
    char text[N];
    constexpr KeptListName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: implicit by design
};

template <class T, KeptListName Name>
struct KeptList {
    std::vector<T> items;
    static void describe(eng::Describe<KeptList>& d) { d.field(Name.text, &KeptList::items); }

    // The list kept under `prefsKey`, empty when there is none. An unreadable one is logged
    // with `what` and left as it is: each entry may be paid for, not to be overwritten unread.
    static std::vector<T> load(const char* prefsKey, const std::string& what) {
        const std::string text = eng::Prefs::GetString(prefsKey);
        if (text.empty()) return {};
        KeptList stored;
        std::string error;
        if (!eng::fromRecordText(text, stored, &error)) {
            eng::Log::error("The " + what + " could not be read: " + error);
            return {};
        }
        return std::move(stored.items);
    }

    static void store(const char* prefsKey, const std::vector<T>& items) {
        if (items.empty()) {
            eng::Prefs::DeleteKey(prefsKey);
        } else {
            eng::Prefs::SetString(prefsKey, eng::toRecordText(KeptList{items}));
        }
        eng::Prefs::Save();  // now, not at the end of the frame
    }
};

}  // namespace game
