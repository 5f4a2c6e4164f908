# Read by CTest after the test programs' own lists. The flood test times the
# client's answer to a key press while its server, the client and the test's
# terminal keep about a core and a half busy: it runs alone, since on two cores
# even three tests beside it (a core's share of the parallel slots) have held
# a key press past its limit (270 ms against 200). Its cost puts it first,
# before the other tests start, rather than after they have all ended.
# The test command runs it once, in the ThreadSanitizer tree (scripts/tsan.sh),
# and leaves it out here by its label.
set_tests_properties(HostileFeed.FloodOfSmallUpdatesKeepsTheLoopResponsive PROPERTIES
  RUN_SERIAL TRUE COST 40 LABELS flood)
