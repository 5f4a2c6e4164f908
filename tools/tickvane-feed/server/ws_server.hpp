#pragma once

#include "base/result.hpp"
#include "server/market_feed.hpp"
#include "server/replay.hpp"
#include "server/serve_options.hpp"

namespace tv::feed_tool {

// Serves `feed` over WebSocket on /ws (wss with a certificate) until SIGINT or
// SIGTERM. Fails only while setting up: certificate, key, or listening address.
base::Result<void> run_feed_server(const ServeOptions& options, Feed& feed);

// Serves a recording instead: each message at its recorded pace to every
// client, and to a client that joins the state so far as one snapshot first.
// Fails also when the recording can no longer be read.
base::Result<void> run_replay_server(const ServeOptions& options, Replay& replay);

}  // namespace tv::feed_tool
