#pragma once

// `tickvane-feed check FILE...`: argv[0] is "check".
int run_check(int argc, char** argv);
