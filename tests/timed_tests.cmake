# Read by CTest after the test programs' own lists. The flood test times the
# client's answer to a key press while its server, the client and the test's
# terminal keep about a core and a half busy: it takes a core's share of the
# parallel slots (the test script runs three tests a core), so that the tests
# beside it cannot starve the client it times. Its cost puts it first, while
# the slots are free: started later, it would wait for three slots at once
# until the other tests had ended.
set_tests_properties(HostileFeed.FloodOfSmallUpdatesKeepsTheLoopResponsive PROPERTIES PROCESSORS 3 COST 40)
