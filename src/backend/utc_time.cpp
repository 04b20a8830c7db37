/*
 * Converts between millisecond counts and UTC text, and supplies the system and the settable clock
 * readings. Formatting and parsing both use proleptic calendar arithmetic in UTC, so the local
 * time zone plays no part. The settable clock is a single atomic number that threads may advance
 * concurrently.
 */
#include "backend/utc_time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace backend {

std::int64_t systemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetClock::set(std::int64_t ms) {
    std::int64_t was = ms_.load(std::memory_order_relaxed);
    // A failed exchange reloads `was` with the current value, so the test runs again against it.
    // If this call brings 200 and another thread has stored 300 meanwhile, the loop ends and 300
    // stays.
    while (ms > was && !ms_.compare_exchange_weak(was, ms, std::memory_order_relaxed)) {
    }
}

std::string formatUtcMs(std::int64_t ms) {
    using namespace std::chrono;
    // Every stored entry's stamp goes through here on each read: calendar arithmetic and
    // digits by hand, rather than gmtime and a formatted print.
    const sys_time<milliseconds> t{milliseconds{ms}};
    // floor, not truncation, keeps the time of day non-negative before 1970: -1 ms falls on
    // 1969-12-31 at 23:59:59.999.
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{t - day};
    const int year = static_cast<int>(date.year());
    // The template has room for four year digits only.
    if (year < 0 || year > 9999) return "0000-01-01T00:00:00.000Z";
    char buf[] = "0000-00-00T00:00:00.000Z";
    auto put = [&buf](int at, int digits, long long v) {
        // Fills from the last digit leftwards, which gives leading zeros: 7 in three places
        // becomes 007.
        for (int i = at + digits - 1; i >= at; --i, v /= 10) buf[i] = static_cast<char>('0' + v % 10);
    };
    put(0, 4, year);
    put(5, 2, static_cast<unsigned>(date.month()));
    put(8, 2, static_cast<unsigned>(date.day()));
    put(11, 2, time.hours().count());
    put(14, 2, time.minutes().count());
    put(17, 2, time.seconds().count());
    put(20, 3, time.subseconds().count());
    return std::string(buf, sizeof buf - 1);
}

std::optional<std::int64_t> parseUtcMs(const std::string& text) {
    int y, mo, d, h, mi, s, consumed = 0;
    // The consumed length catches short fields: "2024-5-01T10:20:30" fills all six numbers but
    // stops at 18.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    std::size_t pos = 19;
    int frac = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits after the third are read but dropped, and fewer are padded below: ".5" gives
            // 500, ".1239" gives 123.
            if (digits < 3) frac = frac * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        for (; digits < 3; ++digits) frac *= 10;
    }
    if (pos + 1 != text.size() || text[pos] != 'Z') return std::nullopt;
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<std::int64_t>(timegm(&tm)) * 1000 + frac;
}

}  // namespace backend
