#pragma once
// Web requests of the game: a GET of a file:// or http(s):// URL runs on a worker thread
// and its reply arrives on the main thread in a later frame, never inside the call.
// A picture request also decodes the reply and registers it in the picture store.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/picture.hpp"
#include "platform/web/picture_store.hpp"
#include "platform/web/url_fetch.hpp"
#include "platform/web/worker_pool.hpp"

namespace plat {

class WebRequests {
public:
    static constexpr int kWorkers = 3;

    // Its owner keeps it alive no longer than the queue (the world): shut down, or destroyed,
    // before the world is.
    WebRequests(eng::MainThreadQueue& queue, FetchLimits limits = {});

    void get(std::string url, std::function<void(WebResponse)> done);
    // As get, then the body as a picture under `name` in `store` (which must outlive the
    // request); done gets the picture, or no picture and the error.
    void getPicture(std::string url, std::string name, PictureStore& store,
                    std::function<void(eng::Picture, std::string error)> done);

    // Requests started so far (each is one fetch).
    std::uint64_t started() const { return started_; }
    // See WorkerPool::shutdown: replies not yet delivered are dropped.
    void shutdown() { pool_.shutdown(); }

private:
    FetchLimits limits_;
    WorkerPool pool_;
    std::atomic<std::uint64_t> started_{0};
};

}  // namespace plat
