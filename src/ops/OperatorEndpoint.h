#pragma once
// The room server's HTTP side for its operator: GET /metrics (Prometheus text) and GET /healthz
// (200 while the server serves, 503 while it drains). It runs on threads of its own, so a
// scrape never holds up a service loop; what it reads the loops write without waiting for it.
// cpp-httplib stays inside the source file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace bs::ops {

struct EndpointSources {
    std::function<std::string()> metrics;  // the text of one scrape
    std::function<bool()> draining;
};

class OperatorEndpoint {
public:
    explicit OperatorEndpoint(EndpointSources sources);
    ~OperatorEndpoint();
    OperatorEndpoint(const OperatorEndpoint&) = delete;
    OperatorEndpoint& operator=(const OperatorEndpoint&) = delete;

    // Binds host:port (0: any free port) and starts serving. False, with the reason, when the
    // address cannot be bound.
    bool Start(const std::string& host, uint16_t port, std::string& error);
    uint16_t Port() const;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs::ops
