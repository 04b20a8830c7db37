/*
 * Counts the users of SDL and, separately, of its display, both under one mutex. The first user
 * starts the libraries and the first video user the display; the last of each shuts down what was
 * started.
 */
#include "platform/sdl/sdl_context.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <mutex>

#include "platform/sdl/sdl_error.hpp"

namespace plat::sdl {
namespace {
std::mutex gMutex;
int gUsers = 0, gVideoUsers = 0;
}  // namespace

SdlContext::SdlContext(bool video) : video_(video) {
    std::lock_guard lock(gMutex);
    if (gUsers == 0) {
        if (SDL_Init(0) != 0) throw SdlError("SDL_Init");
        if (TTF_Init() != 0) {
            // A constructor that throws gets no destructor call, so each failure undoes the steps
            // before it.
            SDL_Quit();
            throw SdlError("TTF_Init");
        }
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
            TTF_Quit();
            SDL_Quit();
            throw SdlError("IMG_Init");
        }
    }
    if (video && gVideoUsers == 0) {
        // Phones and the desktop alike: touches are their own events, not mouse clicks too.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            // With no users counted, this call started the libraries itself and must stop them;
            // otherwise others still need them.
            if (gUsers == 0) {
                IMG_Quit();
                TTF_Quit();
                SDL_Quit();
            }
            throw SdlError("SDL video");
        }
    }
    // Counted only once everything has started, so a failed attempt leaves both counts unchanged.
    ++gUsers;
    if (video) ++gVideoUsers;
}

SdlContext::~SdlContext() {
    std::lock_guard lock(gMutex);
    if (video_ && --gVideoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (--gUsers == 0) {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace plat::sdl
