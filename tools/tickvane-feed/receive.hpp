#pragma once

// `tickvane-feed receive URL`: argv[0] is "receive". Reads every message of a
// ws:// feed and discards it, printing how many messages and bytes arrived
// when the connection ends or on SIGINT/SIGTERM: the cost of receiving alone,
// to compare a full client against.
int run_receive(int argc, char** argv);
