# Read by CTest after the test programs' own lists. The flood test times the
# client's answer to a key press while its server, the client and the test's
# terminal keep about a core and a half busy: it takes a core's share of the
# parallel slots (the test script says how many tests it runs a core), so that
# the tests beside it cannot starve the client it times. Its cost puts it
# first, while the slots are free: started later, it would wait for that many
# slots at once until the other tests had ended.
set(slots_per_core "$ENV{TICKVANE_TESTS_PER_CORE}")
if(NOT slots_per_core)
  set(slots_per_core 1)
endif()
set_tests_properties(HostileFeed.FloodOfSmallUpdatesKeepsTheLoopResponsive
  PROPERTIES PROCESSORS ${slots_per_core} COST 40)
