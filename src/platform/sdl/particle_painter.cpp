/*
 * Turns an effect's seed, emission rate and elapsed time into one frame of triangles, keeping
 * nothing from frame to frame. Particles are numbered in order of birth, so the numbers alive now
 * follow from the time and the kind's lifetime. Each number is hashed with three salts, and the
 * results set its place, size, speed and shade. Its shape is appended to one shared vertex and
 * index list, which goes to the painter in a single call.
 */
#include "platform/sdl/particle_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>


namespace plat::sdl {
namespace {

// A well-mixed hash (splitmix64) turned into [0, 1).
float unit(std::uint64_t seed, std::uint64_t n, std::uint64_t salt) {
    // Seed, particle number and salt each get their own odd multiplier, so one particle draws
    // unrelated numbers under different salts. The unsigned arithmetic is meant to wrap.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + n * 0xBF58476D1CE4E5B9ull + salt * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits are kept because a float holds 24 bits exactly: the largest result is
    // 16777215/16777216, so rounding never reaches 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

struct Kind {
    float life;      // seconds a particle lives
    float maxCount;  // drawn at most, whatever the emission rate
};

Kind kindOf(eng::ParticleKind k) {
    switch (k) {
        case eng::ParticleKind::rain: return {0.9f, 600};
        case eng::ParticleKind::leaves: return {6.0f, 120};
        case eng::ParticleKind::sparkle: return {1.2f, 200};
    }
    // Reached only by a value outside the cases above; the drawing switch has no case for it
    // either, so nothing is drawn.
    return {1, 100};
}

// ax and ay run from the centre to the sides, so the shape is twice as long as each of them: the
// corners are c ± ax ± ay.
void quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, SDL_FPoint c, SDL_FPoint ax, SDL_FPoint ay, SDL_Color col) {
    // Taken before the corners are added, so the indices fit a list already in use: with 4
    // vertices there, the new ones are 4, 5, 6 and 4, 6, 7.
    int b = static_cast<int>(v.size());
    auto at = [&](float sx, float sy) { return SDL_FPoint{c.x + ax.x * sx + ay.x * sy, c.y + ax.y * sx + ay.y * sy}; };
    v.push_back({at(-1, -1), col, {0, 0}});
    v.push_back({at(1, -1), col, {0, 0}});
    v.push_back({at(1, 1), col, {0, 0}});
    v.push_back({at(-1, 1), col, {0, 0}});
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// A leaf: pointed at both ends along ax, widest across ay.
void leaf(std::vector<SDL_Vertex>& v, std::vector<int>& idx, SDL_FPoint c, SDL_FPoint ax, SDL_FPoint ay, SDL_Color col) {
    int b = static_cast<int>(v.size());
    auto at = [&](float sx, float sy) { return SDL_FPoint{c.x + ax.x * sx + ay.x * sy, c.y + ax.y * sx + ay.y * sy}; };
    SDL_Color vein{static_cast<Uint8>(col.r * 0.8f), static_cast<Uint8>(col.g * 0.8f), static_cast<Uint8>(col.b * 0.8f), col.a};
    // The centre is 20% darker than the rim, and the triangles shade smoothly between the two.
    v.push_back({at(0, 0), vein, {0, 0}});
    const float pts[6][2] = {{-1, 0}, {-0.4f, -1}, {0.5f, -0.8f}, {1, 0}, {0.5f, 0.8f}, {-0.4f, 1}};
    for (auto& p : pts) v.push_back({at(p[0], p[1]), col, {0, 0}});
    // A fan around the centre; the modulo closes it, as i = 5 joins rim point 6 back to rim point
    // 1.
    for (int i = 0; i < 6; ++i) idx.insert(idx.end(), {b, b + 1 + i, b + 1 + (i + 1) % 6});
}

}  // namespace

void drawParticles(Painter& painter, const eng::ParticleEffect& fx, const SDL_FRect& area, float k, float alpha) {
    // The rate must be above zero, since birth times are found by dividing by it.
    if (fx.emissionRate <= 0 || area.w <= 0 || area.h <= 0) return;
    const Kind kind = kindOf(fx.kind);
    const double t = fx.elapsed();
    const double rate = fx.emissionRate;
    // Particles born in the last lifetime are alive.
    long long last = static_cast<long long>(std::floor(t * rate));
    // At 100 a second, rain after 2 s spans numbers 110 to 200. Before one lifetime has passed the
    // difference is negative, and the clamp starts at particle 0.
    long long first = std::max(0ll, static_cast<long long>(std::floor((t - kind.life) * rate)));
    // Over the cap the oldest go first: rain at 1000 a second would have about 900 alive, and the
    // range then starts at last - 600.
    first = std::max(first, last - static_cast<long long>(kind.maxCount));
    // Going through 32 bits stops a negative seed from filling the upper half with ones.
    const auto seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(fx.seed));

    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    // Four vertices suit a rain streak; a leaf adds seven and a sparkle eight, for which the
    // vector grows.
    v.reserve(static_cast<size_t>(last - first + 1) * 4);
    for (long long i = first; i <= last; ++i) {
        double born = i / rate;
        float age = static_cast<float>(t - born);
        // The range was rounded down to whole numbers, so its first particle may already be past
        // its life.
        if (age < 0 || age > kind.life) continue;
        const auto n = static_cast<std::uint64_t>(i);
        float a = unit(seed, n, 1), b = unit(seed, n, 2), c = unit(seed, n, 3);
        eng::Color col = fx.color;
        col.a *= alpha;
        switch (fx.kind) {
            case eng::ParticleKind::rain: {
                // Slanted streaks falling fast from above the top edge to past the bottom.
                float speed = (1900 + 700 * b) * k;
                float len = (40 + 40 * c) * k;
                // Starts spread beyond both sides by 0.15 of the height: in a 1000 x 500 area,
                // from 75 left of it to 75 right of it.
                float x = area.x + a * (area.w + 0.3f * area.h) - 0.15f * area.h;
                float y = area.y - len + speed * age;
                if (y > area.y + area.h + len) continue;
                float dx = 0.16f, dy = 1;  // direction of fall
                float norm = std::sqrt(dx * dx + dy * dy);
                dx /= norm;
                dy /= norm;
                x += dx * speed * age * 0.16f;
                col.a *= 0.55f + 0.35f * c;
                // Half the streak's width, as quad() counts from the centre. It shares b with the
                // speed, so faster drops are also wider.
                float w = (1.5f + 1.5f * b) * k;
                quad(v, idx, {x, y}, {-dy * w, dx * w}, {dx * len / 2, dy * len / 2}, toSdl(col));
                break;
            }
            case eng::ParticleKind::leaves: {
                // Autumn colours, tinted; they drift down swaying and turning.
                static const eng::Color palette[4] = {{0.91f, 0.52f, 0.13f, 1}, {0.80f, 0.27f, 0.12f, 1}, {0.95f, 0.75f, 0.20f, 1}, {0.55f, 0.62f, 0.18f, 1}};
                // c = 0.6 gives 2.4, hence palette entry 2. The same c sets the size below, so
                // colour and size go together.
                eng::Color p = palette[static_cast<int>(c * 4) % 4];
                col = {p.r * col.r, p.g * col.g, p.b * col.b, col.a};
                float fall = (160 + 120 * b) * k;
                float size = (14 + 12 * c) * k;
                // a shifts the phase by up to about a full turn, so neighbours do not swing in
                // step.
                float sway = std::sin(age * (1.2f + b) + a * 6.28f) * 60 * k;
                float x = area.x + a * area.w + sway;
                float y = area.y - size + fall * age;
                if (y > area.y + area.h + size) continue;
                // Fade in and out so leaves never pop.
                float fade = std::min({1.f, age / 0.4f, (kind.life - age) / 0.6f});
                col.a *= std::max(0.f, fade);
                float ang = age * (1.5f + 2 * c) + b * 6.28f;
                float ca = std::cos(ang), sa = std::sin(ang);
                // Narrows the leaf to between 0.35 and 1 of its width, as if it flipped over while
                // turning.
                float squash = 0.35f + 0.65f * std::fabs(std::cos(age * 2.3f + c * 5));
                leaf(v, idx, {x, y}, {ca * size, sa * size}, {-sa * size * 0.45f * squash, ca * size * 0.45f * squash}, toSdl(col));
                break;
            }
            case eng::ParticleKind::sparkle: {
                float x = area.x + a * area.w, y = area.y + b * area.h;
                float life = age / kind.life;
                // Half a sine wave: no size at birth and death, full size at mid-life, 0.6 s in.
                // The opacity follows the same curve.
                float s = std::sin(life * 3.14159f) * (10 + 14 * c) * k;
                col.a *= std::sin(life * 3.14159f);
                // Two thin bars, each 18% as thick as it is long, cross to make a four-pointed
                // star.
                quad(v, idx, {x, y}, {s, 0}, {0, s * 0.18f}, toSdl(col));
                quad(v, idx, {x, y}, {s * 0.18f, 0}, {0, s}, toSdl(col));
                break;
            }
        }
    }
    painter.triangles({}, v, idx);
}

}  // namespace plat::sdl
