/*
 * Gives a joining client its first message from whichever source the server has, and sends each
 * message to every client, dropping those left closed.
 */
#include "server/server_state.hpp"

#include <algorithm>

namespace tv::feed_tool {

FeedMessage joining_message(Server& server) {
    return server.feed ? current_snapshot(*server.feed) : server.replay->state.snapshot();
}

void broadcast(Server& server, const FeedMessage& message) {
    for (auto& client : server.clients) {
        client->send(message);
        if (client->closed()) ++server.stats.dropped_clients;
    }
    // Closed clients are erased after the loop, not during it, so the range being iterated stays
    // valid.
    std::erase_if(server.clients, [](const auto& client) { return client->closed(); });
}

}  // namespace tv::feed_tool
