/*
 * Runs fetches on the pool's workers and brings the replies back to the main thread. The work
 * lambdas own their URL and a copy of the limits and touch no member, and the picture store is
 * reached only in the delivery step. started_ rises as a request is handed over, whether or not an
 * answer is ever delivered.
 */
#include "platform/web/web_requests.hpp"

#include <memory>

namespace plat {

WebRequests::WebRequests(eng::MainThreadQueue& queue, FetchLimits limits) : limits_(limits), pool_(queue, kWorkers) {}

void WebRequests::get(std::string url, std::function<void(WebResponse)> done) {
    ++started_;
    pool_.run<WebResponse>([url = std::move(url), limits = limits_] { return fetchUrl(url, limits); },
                           std::move(done));
}

void WebRequests::getPicture(std::string url, std::string name, PictureStore& store,
                             std::function<void(eng::Picture, std::string)> done) {
    struct Decoded {
        std::optional<StoredPicture> picture;
        std::string error;
    };
    ++started_;
    pool_.run<Decoded>(
        [url = std::move(url), limits = limits_] {
            Decoded d;
            WebResponse r = fetchUrl(url, limits);
            if (!r.ok()) {
                d.error = r.error;
                return d;
            }
            d.picture = decodePicture(r.body, &d.error);
            return d;
        },
        [name = std::move(name), &store, done = std::move(done)](Decoded d) {
            // A failed fetch or decode leaves the store untouched, so an earlier picture under
            // that name stays.
            if (!d.picture) {
                if (done) done(eng::Picture(), d.error);
                return;
            }
            eng::Picture p = store.add(name, std::move(*d.picture));
            if (done) done(p, "");
        });
}

}  // namespace plat
