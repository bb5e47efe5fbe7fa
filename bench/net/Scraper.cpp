/*
 * Fetches /metrics on a background thread from construction to destruction, counting the replies
 * with status 200 and keeping the size of the latest.
 */
#include "Scraper.h"

#include <httplib.h>

#include <chrono>

namespace bs::bench {

Scraper::Scraper(uint16_t port, double interval) {
    thread_ = std::thread([this, port, interval] {
        httplib::Client http("127.0.0.1", port);
        http.set_keep_alive(false);
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            // Until the server has bound its endpoint, a scrape finds nobody: that costs it nothing.
            if (auto res = http.Get("/metrics"); res && res->status == 200) {
                ++scrapes_;
                lastBytes_ = res->body.size();
            }
            // Counted from the previous deadline, so a 0.3 s scrape at a 1 s interval waits only
            // 0.7 s.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(interval));
            // Sleeping in short slices lets the destructor's join return without sitting out the
            // interval.
            while (!stop_ && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

Scraper::~Scraper() {
    stop_ = true;
    thread_.join();
}

}  // namespace bs::bench
