#pragma once

namespace tv::feed_tool {

// `tickvane-feed receive [--apply] URL`: argv[0] is "receive". Reads every
// message of a ws:// or wss:// feed over the client's own connection path,
// printing how many messages and bytes arrived when the connection ends or on
// SIGINT/SIGTERM. Alone it discards them: the cost of receiving. With --apply
// it decodes each one and applies it to a state record through the client's
// own feed functions, drawing nothing: the client without its screen, the
// reference a whole client is measured against.
int run_receive(int argc, char** argv);

}  // namespace tv::feed_tool
