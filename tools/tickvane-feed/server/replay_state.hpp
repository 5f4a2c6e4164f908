#pragma once

#include <string_view>

#include "model/app.hpp"
#include "server/market_feed.hpp"

namespace tv::feed_tool {

// The rows a client holds after the messages played so far, so that a client
// joining in the middle of a replay can start from them.
class ReplayState {
public:
    // Applies one message text as the client does: a snapshot replaces every
    // row, an update replaces the rows of its symbols, a ping or a text the
    // client rejects changes nothing.
    void apply(std::string_view text);

    // Those rows as one snapshot message, in the order the client stored
    // them; null until a snapshot or an update has been applied.
    FeedMessage snapshot();

private:
    model::App app_ = model::App::create(0);
    bool has_rows_ = false;
    FeedMessage snapshot_;  // made on demand, dropped by the next change
};

}  // namespace tv::feed_tool
