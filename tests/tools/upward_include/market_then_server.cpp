// Built by the test tool_upward_include only, which expects it not to compile:
// a user of the demo market sees the market's headers and those below, and
// the server's include fails.
#include "market/market.hpp"
#include "server/ws_server.hpp"
