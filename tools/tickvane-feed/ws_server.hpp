#pragma once

#include "feed.hpp"
#include "serve_options.hpp"
#include "tui/result.hpp"

// Serves `feed` over WebSocket on /ws (wss with a certificate) until SIGINT or
// SIGTERM. Fails only while setting up: certificate, key, or listening address.
Result<void> run_feed_server(const ServeOptions& options, Feed& feed);
