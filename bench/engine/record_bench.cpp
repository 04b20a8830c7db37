/*
 * Measures turning a wide record into text and back. Both directions go through the member list
 * that Wide::describe gives: the write benchmark formats one record over and over, and the read
 * benchmark parses text which the writer produced once beforehand. The members carry varied
 * defaults, so neither direction works on blanks alone.
 */
#include <benchmark/benchmark.h>

#include "engine/describe.hpp"

namespace {

// A record of 60 members of the kinds the game's stored records hold.
struct Wide {
    // The floats climb in steps of 12.5 from 0.1, so value3 is 37.6. None of them has an exact
    // binary form, so the writer has to turn inexact values into decimal text.
    float value0 = 0.1f;
    float value1 = 12.6f;
    float value2 = 25.1f;
    float value3 = 37.6f;
    float value4 = 50.1f;
    float value5 = 62.6f;
    float value6 = 75.1f;
    float value7 = 87.6f;
    float value8 = 100.1f;
    float value9 = 112.6f;
    float value10 = 125.1f;
    float value11 = 137.6f;
    float value12 = 150.1f;
    float value13 = 162.6f;
    float value14 = 175.1f;
    float value15 = 187.6f;
    float value16 = 200.1f;
    float value17 = 212.6f;
    float value18 = 225.1f;
    float value19 = 237.6f;
    // Steps of 1000 give numbers from one digit (count0) to five (count10 onwards).
    int32_t count0 = 0;
    int32_t count1 = 1000;
    int32_t count2 = 2000;
    int32_t count3 = 3000;
    int32_t count4 = 4000;
    int32_t count5 = 5000;
    int32_t count6 = 6000;
    int32_t count7 = 7000;
    int32_t count8 = 8000;
    int32_t count9 = 9000;
    int32_t count10 = 10000;
    int32_t count11 = 11000;
    int32_t count12 = 12000;
    int32_t count13 = 13000;
    int32_t count14 = 14000;
    int32_t count15 = 15000;
    int32_t count16 = 16000;
    int32_t count17 = 17000;
    int32_t count18 = 18000;
    int32_t count19 = 19000;
    // Each text is 29 characters long, more than the usual standard libraries keep inside the
    // string object, so building or copying one normally costs a heap allocation.
    std::string text0 = "house h0_123456 on Elm Street";
    std::string text1 = "house h1_123456 on Elm Street";
    std::string text2 = "house h2_123456 on Elm Street";
    std::string text3 = "house h3_123456 on Elm Street";
    std::string text4 = "house h4_123456 on Elm Street";
    std::string text5 = "house h5_123456 on Elm Street";
    std::string text6 = "house h6_123456 on Elm Street";
    std::string text7 = "house h7_123456 on Elm Street";
    std::string text8 = "house h8_123456 on Elm Street";
    std::string text9 = "house h9_123456 on Elm Street";
    // Even flags are false and odd ones true, so both spellings of a bool occur.
    bool flag0 = false;
    bool flag1 = true;
    bool flag2 = false;
    bool flag3 = true;
    bool flag4 = false;
    bool flag5 = true;
    bool flag6 = false;
    bool flag7 = true;
    bool flag8 = false;
    bool flag9 = true;
    // Pairs each name with a member pointer; this list, not the struct itself, is what names the
    // members to the engine. A new member needs a line here as well. The compiler can't catch a
    // mismatched pair of the same type: "value3" with &Wide::value4 would still build. The
    // benchmark names state 60 members, which is 20 floats, 20 integers, 10 texts and 10 flags.
    static void describe(eng::Describe<Wide>& d) {
        d.field("value0", &Wide::value0);
        d.field("value1", &Wide::value1);
        d.field("value2", &Wide::value2);
        d.field("value3", &Wide::value3);
        d.field("value4", &Wide::value4);
        d.field("value5", &Wide::value5);
        d.field("value6", &Wide::value6);
        d.field("value7", &Wide::value7);
        d.field("value8", &Wide::value8);
        d.field("value9", &Wide::value9);
        d.field("value10", &Wide::value10);
        d.field("value11", &Wide::value11);
        d.field("value12", &Wide::value12);
        d.field("value13", &Wide::value13);
        d.field("value14", &Wide::value14);
        d.field("value15", &Wide::value15);
        d.field("value16", &Wide::value16);
        d.field("value17", &Wide::value17);
        d.field("value18", &Wide::value18);
        d.field("value19", &Wide::value19);
        d.field("count0", &Wide::count0);
        d.field("count1", &Wide::count1);
        d.field("count2", &Wide::count2);
        d.field("count3", &Wide::count3);
        d.field("count4", &Wide::count4);
        d.field("count5", &Wide::count5);
        d.field("count6", &Wide::count6);
        d.field("count7", &Wide::count7);
        d.field("count8", &Wide::count8);
        d.field("count9", &Wide::count9);
        d.field("count10", &Wide::count10);
        d.field("count11", &Wide::count11);
        d.field("count12", &Wide::count12);
        d.field("count13", &Wide::count13);
        d.field("count14", &Wide::count14);
        d.field("count15", &Wide::count15);
        d.field("count16", &Wide::count16);
        d.field("count17", &Wide::count17);
        d.field("count18", &Wide::count18);
        d.field("count19", &Wide::count19);
        d.field("text0", &Wide::text0);
        d.field("text1", &Wide::text1);
        d.field("text2", &Wide::text2);
        d.field("text3", &Wide::text3);
        d.field("text4", &Wide::text4);
        d.field("text5", &Wide::text5);
        d.field("text6", &Wide::text6);
        d.field("text7", &Wide::text7);
        d.field("text8", &Wide::text8);
        d.field("text9", &Wide::text9);
        d.field("flag0", &Wide::flag0);
        d.field("flag1", &Wide::flag1);
        d.field("flag2", &Wide::flag2);
        d.field("flag3", &Wide::flag3);
        d.field("flag4", &Wide::flag4);
        d.field("flag5", &Wide::flag5);
        d.field("flag6", &Wide::flag6);
        d.field("flag7", &Wide::flag7);
        d.field("flag8", &Wide::flag8);
        d.field("flag9", &Wide::flag9);
    }
};

void BM_RecordWrite60Members(benchmark::State& state) {
    // Built once outside the loop, so the time covers the writing and the release of each
    // resulting text, but not the construction of the record.
    Wide w;
    for (auto _ : state) benchmark::DoNotOptimize(eng::toRecordText(w));
}
BENCHMARK(BM_RecordWrite60Members)->Unit(benchmark::kMicrosecond);

void BM_RecordRead60Members(benchmark::State& state) {
    // Taking the input from the writer keeps it in step with describe(): if a member is renamed or
    // added, the text to be read changes with it.
    std::string text = eng::toRecordText(Wide{});
    for (auto _ : state) {
        // A new record for each pass means that no string buffer grown by an earlier read is
        // reused. The price is that the timed body also includes constructing and destroying the
        // 60 members, ten strings among them.
        Wide w;
        benchmark::DoNotOptimize(eng::fromRecordText(text, w));
    }
}
BENCHMARK(BM_RecordRead60Members)->Unit(benchmark::kMicrosecond);

}  // namespace
