/*
 * Opens the window with its renderer, hands SDL's events to the world and puts the world's frames
 * on screen. pump empties SDL's queue, mapping pointers through the letterbox and sending keys to
 * the focused field, then reports quitting, going away and coming back. present has the UI
 * renderer patch the last frame, which accelerated renderers keep in canvas_, and shows it if
 * something changed. When the window needs its pixels again, pump tells present through
 * showAgain_.
 */
#include "platform/sdl/window.hpp"

#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/world.hpp"
#include "platform/sdl/offscreen_renderer.hpp"
#include "platform/sdl/sdl_error.hpp"
#include "platform/sdl/text_measurer.hpp"

namespace plat::sdl {

Window::Window() : Window(Options{}) {}

Window::Window(Options o) {
    // With high DPI allowed, the drawable can have more pixels than the window has points, hence
    // the separate pixel sizes below.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) throw SdlError("cannot open the window");
    SDL_SetWindowMinimumSize(window_, 90, 160);
    // The graphics card where the machine has one; drawing in memory otherwise.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        // A destructor does not run when its constructor throws, so the window is freed by hand.
        SDL_DestroyWindow(window_);
        throw SdlError("cannot draw in the window");
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // Asked of the renderer itself, since present depends on which kind was really created.
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    ui_ = std::make_unique<UiRenderer>(renderer_);
}

Window::~Window() {
    ui_.reset();
    if (textInput_) SDL_StopTextInput();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

int Window::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

float Window::dpi() const {
    float d = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    // The value read is the diagonal density.
    if (display < 0 || SDL_GetDisplayDPI(display, &d, nullptr, nullptr) != 0) return 0;
    return d;
}

Letterbox Window::letterbox() const { return Letterbox::fit(pixelWidth(), pixelHeight()); }

float Window::pointsToPixels() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window 450 points wide with 900 pixels across gives 2.
    return w > 0 ? static_cast<float>(pixelWidth()) / w : 1.f;
}

Window::Events Window::pump(eng::World& w) {
    Events out;
    const Letterbox box = letterbox();
    const float k = pointsToPixels();
    auto release = [&] {
        for (auto& p : input_.releaseAll()) w.input().queue(p);
    };
    auto goAway = [&] {
        release();
        // Reported once, however many hide and minimise events follow.
        if (!away_) out.background = true;
        away_ = true;
    };
    auto comeBack = [&] {
        if (away_) out.foreground = true;
        away_ = false;
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: closed_ = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // Losing the focus lets go of held pointers but does not count as going away.
                    case SDL_WINDOWEVENT_FOCUS_LOST: release(); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: goAway(); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN: comeBack(); break;
                    case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
                    default: break;
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                    showAgain_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // Target textures have lost their content. Without canvas_ the next present
                // creates one, and invalidate has it painted whole.
                canvas_.reset();
                ui_->invalidate();
                showAgain_ = true;
                break;
            case SDL_APP_DIDENTERBACKGROUND: goAway(); break;
            case SDL_APP_DIDENTERFOREGROUND: comeBack(); break;
            case SDL_TEXTINPUT:
            case SDL_KEYDOWN: handleKey(w, e); break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_X1) {
                    // This mouse button acts like Escape; the others fall through to the pointer
                    // translation.
                    w.input().queueBack();
                    break;
                }
                [[fallthrough]];
            default:
                if (auto p = input_.translate(e, box, k)) w.input().queue(*p);
        }
    }
    // Typing is on while an input field has the focus (this raises a phone's keyboard).
    auto* es = eng::ui::EventSystem::of(w);
    bool wantText = es && es->focusedInput();
    // SDL is called only when the wish changes, not on each pump.
    if (wantText != textInput_) {
        textInput_ = wantText;
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    // Gone and back within one pump: nothing to report.
    if (out.background && out.foreground && !away_) out.background = out.foreground = false;
    // closed_ is never cleared, so later pumps go on reporting quit.
    out.quit = closed_;
    return out;
}

void Window::handleKey(eng::World& w, const SDL_Event& e) {
    // Back ends the typing, or else closes what is on top; the world decides which.
    if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
        w.input().queueBack();
        return;
    }
    auto* es = eng::ui::EventSystem::of(w);
    eng::InputField* f = es ? es->focusedInput() : nullptr;
    if (!f) return;
    // SDL_Event is a union, so a text event has to return before the switch reads the key member.
    if (e.type == SDL_TEXTINPUT) {
        f->AppendText(e.text.text);
        return;
    }
    switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: f->Backspace(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: f->DeactivateInputField(); break;
        case SDLK_v:
            if (e.key.keysym.mod & KMOD_CTRL)
                if (char* clip = SDL_GetClipboardText()) {
                    f->AppendText(clip);
                    // The clipboard text is a copy that the caller owns.
                    SDL_free(clip);
                }
            break;
        default: break;
    }
}

void Window::present(eng::World& w) {
    FontTextMeasurer::install(w);
    const int pw = pixelWidth(), ph = pixelHeight();
    // The software renderer draws into the window's own pixels, which stay; the graphics
    // card's back buffer does not, so the page is kept in a texture of the drawable's size.
    if (!software_ && (!canvas_ || canvasW_ != pw || canvasH_ != ph)) {
        canvas_.reset(SDL_CreateTexture(renderer_, kTargetFormat, SDL_TEXTUREACCESS_TARGET, pw, ph));
        canvasW_ = pw, canvasH_ = ph;
        // The copy to the window replaces what is there, whatever the alpha.
        if (canvas_) SDL_SetTextureBlendMode(canvas_.get(), SDL_BLENDMODE_NONE);
        // A new texture's pixels are undefined, so none of the last frame can be reused.
        ui_->invalidate();
    }
    const bool kept = software_ || (canvas_ && SDL_SetRenderTarget(renderer_, canvas_.get()) == 0);
    if (!kept) ui_->invalidate();  // no texture to keep it in: every frame is drawn whole
    ui_->draw(w, letterbox());
    // Done before the early return, so the window is the target again either way.
    if (canvas_ && kept) SDL_SetRenderTarget(renderer_, nullptr);
    if (ui_->lastFrame().redrawnPixels == 0 && !showAgain_) return;  // the window shows this frame already
    showAgain_ = false;
    if (canvas_ && kept) SDL_RenderCopy(renderer_, canvas_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

// The full name reaches the free function; a plain screenshot would find this member. It gets the
// world and the path but not this window's renderer.
void Window::screenshot(eng::World& w, const std::filesystem::path& path) const { plat::sdl::screenshot(w, path); }

}  // namespace plat::sdl
