#pragma once
// A Prometheus server in miniature: GET /metrics from the room server every `interval` seconds on
// a thread of its own, for as long as it lives, so a load run measures what scraping costs.

#include <atomic>
#include <cstdint>
#include <thread>

namespace bs::bench {

class Scraper {
public:
    Scraper(uint16_t port, double interval);
    ~Scraper();
    Scraper(const Scraper&) = delete;
    Scraper& operator=(const Scraper&) = delete;

    int Scrapes() const { return scrapes_; }
    size_t LastBytes() const { return lastBytes_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> scrapes_{0};
    std::atomic<size_t> lastBytes_{0};
    std::thread thread_;
};

}  // namespace bs::bench
