/*
 * Serves metrics and health over HTTP through cpp-httplib. The constructor registers the two
 * handlers, Start binds the address and gives the blocking accept loop a thread of its own, and
 * Stop ends that loop and joins the thread.
 */
#include "ops/OperatorEndpoint.h"

#include <httplib.h>

#include <algorithm>
#include <thread>

namespace bs::ops {

namespace {

// Scrapes come a few at a time at most; the library's default keeps a thread per core.
constexpr size_t kThreads = 2;
constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace

struct OperatorEndpoint::Impl {
    EndpointSources sources;
    httplib::Server http;
    std::thread thread;
    int port = 0;
};

OperatorEndpoint::OperatorEndpoint(EndpointSources sources) : impl_(std::make_unique<Impl>()) {
    impl_->sources = std::move(sources);
    Impl& m = *impl_;
    m.http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // The handlers run on the server's pool threads, so both sources must be callable from there,
    // even by two requests at once.
    m.http.Get("/metrics", [&m](const httplib::Request&, httplib::Response& res) {
        res.set_content(m.sources.metrics(), kMetricsType);
    });
    m.http.Get("/healthz", [&m](const httplib::Request&, httplib::Response& res) {
        const bool draining = m.sources.draining();
        res.status = draining ? 503 : 200;
        res.set_content(draining ? "draining\n" : "serving\n", "text/plain");
    });
}

OperatorEndpoint::~OperatorEndpoint() {
    Stop();
}

bool OperatorEndpoint::Start(const std::string& host, uint16_t port, std::string& error) {
    Impl& m = *impl_;
    // Binding happens on the caller's thread so that a failure can be returned from Start. A
    // failed bind leaves -1 here, which Port() reports as 0.
    m.port = port == 0 ? m.http.bind_to_any_port(host) : (m.http.bind_to_port(host, port) ? port : -1);
    if (m.port <= 0) {
        error = "cannot bind the metrics endpoint to " + host + ":" + std::to_string(port) + " (in use?)";
        return false;
    }
    m.thread = std::thread([&m] { m.http.listen_after_bind(); });
    return true;
}

uint16_t OperatorEndpoint::Port() const {
    return static_cast<uint16_t>(std::max(impl_->port, 0));
}

void OperatorEndpoint::Stop() {
    // Returns at once when Start never succeeded or an earlier Stop has already joined, as when
    // the destructor follows an explicit Stop.
    if (!impl_->thread.joinable()) return;
    impl_->http.stop();
    impl_->thread.join();
}

}  // namespace bs::ops
