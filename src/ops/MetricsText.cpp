/*
 * Renders one reading of the server's counters as Prometheus text. MetricsText goes through the
 * metrics in a fixed order, and a Writer appends each to a single string: first the family's HELP
 * and TYPE lines, then its samples. Helpers cover the tick histogram and the counters that are
 * split by reason. The loops' values are read one by one while the text is built, so a scrape is
 * not a snapshot of a single moment.
 */
#include "ops/MetricsText.h"

#include <cstdio>
#include <functional>

namespace bs::ops {

namespace {

using server::LoopMetrics;
using server::MetricValue;

// Keeps only a reference to the reading, which must therefore outlive the writer.
class Writer {
public:
    explicit Writer(const ServerReading& reading) : reading_(reading) {}

    // Call this once per metric, before its samples: the format wants the lines of a family in one
    // group. The help text goes out unescaped, so it must hold no line break or backslash.
    void Family(const char* name, const char* type, const char* help) {
        out_ += "# HELP ";
        out_ += name;
        out_ += ' ';
        out_ += help;
        out_ += "\n# TYPE ";
        out_ += name;
        out_ += ' ';
        out_ += type;
        out_ += '\n';
    }
    // Labels arrive as finished text, quotes included but without braces; an empty string leaves
    // the braces out.
    void Sample(const std::string& name, const std::string& labels, double value) {
        char number[32];
        // Seventeen significant digits let a parser recover the exact double, at the price of
        // texts such as 0.10000000000000001 for 0.1.
        std::snprintf(number, sizeof number, "%.17g", value);
        out_ += name;
        if (!labels.empty()) out_ += "{" + labels + "}";
        out_ += ' ';
        out_ += number;
        out_ += '\n';
    }
    // Whole numbers have their own overload because a double would round large counters above
    // 2^53.
    void Sample(const std::string& name, const std::string& labels, uint64_t value) {
        out_ += name;
        if (!labels.empty()) out_ += "{" + labels + "}";
        out_ += ' ';
        out_ += std::to_string(value);
        out_ += '\n';
    }
    // One sample per loop of the value `of` picks.
    void PerLoop(const char* name, const char* type, const char* help,
                 const std::function<const MetricValue&(const LoopMetrics&)>& of) {
        Family(name, type, help);
        // The pointers in loops must not be null. With no loops, the family still gets its two
        // header lines but no samples.
        for (size_t i = 0; i < reading_.loops.size(); ++i)
            Sample(name, Loop(i), of(*reading_.loops[i]).Get());
    }
    static std::string Loop(size_t i) { return "loop=\"" + std::to_string(i) + "\""; }
    std::string& Text() { return out_; }

private:
    const ServerReading& reading_;
    std::string out_;
};

template <class Reason>
void Reasons(Writer& w, const ServerReading& reading, const char* name, const char* help,
             const auto& counters) {
    w.Family(name, "counter", help);
    for (size_t i = 0; i < reading.loops.size(); ++i) {
        // The enum's values must run from 0 up to kCount without gaps, since r is both the reason
        // and the index into the loop's counters. A reason still at zero gets its sample too, so
        // its series exists before the first event.
        for (size_t r = 0; r < static_cast<size_t>(Reason::kCount); ++r) {
            const std::string labels = Writer::Loop(i) + ",reason=\"" +
                                       std::string(server::ReasonName(static_cast<Reason>(r))) + "\"";
            w.Sample(name, labels, counters(*reading.loops[i])[r].Get());
        }
    }
}

void TickTimes(Writer& w, const ServerReading& reading) {
    constexpr const char* kName = "brickstorm_tick_seconds";
    const auto& bounds = server::TickHistogram::kBounds;
    w.Family(kName, "histogram", "Work of one service pass (the wait for traffic left out).");
    for (size_t i = 0; i < reading.loops.size(); ++i) {
        const server::TickHistogram& h = reading.loops[i]->tickSeconds;
        const std::string loop = Writer::Loop(i);
        // Read the count first: a pass observed meanwhile makes the buckets larger, never the
        // total of the buckets smaller than the count.
        const uint64_t count = h.Count();
        uint64_t cumulative = 0;
        for (size_t b = 0; b < bounds.size(); ++b) {
            // Each Prometheus bucket also counts the ones below it: bucket values 3, 2 and 1 are
            // written as 3, 5 and 6. Had the count read above been 5, the last would be capped to
            // 5, so that no bucket exceeds +Inf.
            cumulative += h.Bucket(b);
            char le[32];
            std::snprintf(le, sizeof le, "%g", bounds[b]);
            w.Sample(std::string(kName) + "_bucket", loop + ",le=\"" + le + "\"",
                     std::min(cumulative, count));
        }
        // The +Inf bucket and _count must agree, so both use the one count read above. Passes
        // longer than the last bound show up only in these two and in the sum.
        w.Sample(std::string(kName) + "_bucket", loop + ",le=\"+Inf\"", count);
        w.Sample(std::string(kName) + "_sum", loop, h.Sum());
        w.Sample(std::string(kName) + "_count", loop, count);
    }
}

}  // namespace

std::string MetricsText(const ServerReading& reading) {
    Writer w(reading);
    w.PerLoop("brickstorm_rooms", "gauge", "Rooms open on the service loop.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.rooms; });
    w.PerLoop("brickstorm_players", "gauge", "Members of the loop's rooms.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.players; });
    w.PerLoop("brickstorm_connections", "gauge", "Greeted connections: in rooms, in the lobby or between.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.connections; });
    w.Family("brickstorm_handshaking_connections", "gauge",
             "Connections in their handshake: the transport's (connect) or waiting for Hello (hello).");
    // Both stages are samples of one family, so the header is written once by hand; two PerLoop
    // calls would repeat it.
    for (size_t i = 0; i < reading.loops.size(); ++i) {
        w.Sample("brickstorm_handshaking_connections", Writer::Loop(i) + ",stage=\"connect\"",
                 reading.loops[i]->connecting.Get());
        w.Sample("brickstorm_handshaking_connections", Writer::Loop(i) + ",stage=\"hello\"",
                 reading.loops[i]->handshaking.Get());
    }
    w.PerLoop("brickstorm_replay_bytes", "gauge", "Bytes the loop's rooms keep for late joiners.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.replayBytes; });
    w.PerLoop("brickstorm_messages_received_total", "counter", "Messages handled, from every peer.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.messagesIn; });
    w.PerLoop("brickstorm_messages_sent_total", "counter",
              "Messages queued for peers, each relayed copy counted.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.messagesOut; });
    w.PerLoop("brickstorm_bytes_received_total", "counter",
              "UDP payload bytes received, the transport's own included.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.bytesIn; });
    w.PerLoop("brickstorm_bytes_sent_total", "counter",
              "UDP payload bytes sent, the transport's own included.",
              [](const LoopMetrics& m) -> const MetricValue& { return m.bytesOut; });
    Reasons<server::DropReason>(
        w, reading, "brickstorm_dropped_total", "Messages dropped unanswered, by reason.",
        [](const LoopMetrics& m) -> const auto& { return m.drops; });
    Reasons<server::RefusalReason>(
        w, reading, "brickstorm_refused_total", "Requests and connections the server said no to, by reason.",
        [](const LoopMetrics& m) -> const auto& { return m.refusals; });
    TickTimes(w, reading);
    w.Family("brickstorm_draining", "gauge", "1 while the server drains before a restart.");
    // The explicit uint64_t picks the whole-number overload; a plain unsigned value would be
    // ambiguous between that and the double one.
    w.Sample("brickstorm_draining", "", uint64_t{reading.draining ? 1u : 0u});
    // Without a shared directory the cluster families are absent, not reported as zero.
    if (reading.directory.shared) {
        w.Family("brickstorm_cluster_link_up", "gauge", "1 while the node reaches the cluster's Redis.");
        w.Sample("brickstorm_cluster_link_up", "", uint64_t{reading.directory.linkUp ? 1u : 0u});
        w.Family("brickstorm_cluster_snapshot_age_seconds", "gauge",
                 "Age of the node's copy of the other nodes' rooms and load.");
        w.Sample("brickstorm_cluster_snapshot_age_seconds", "", reading.directory.snapshotAgeSeconds);
        w.Family("brickstorm_cluster_other_nodes", "gauge",
                 "Other live nodes this node sees: where its new rooms and hand-overs may go.");
        w.Sample("brickstorm_cluster_other_nodes", "", uint64_t{reading.directory.otherNodes});
    }
    // Text() returns a reference, so without the move the whole string would be copied.
    return std::move(w.Text());
}

}  // namespace bs::ops
