// failing_allocation.hpp: makes one of the game's nothrow allocations fail, to test what follows.
#pragma once

namespace cirkulon::testing {

// 0: every allocation succeeds; n > 0: the n-th nothrow allocation from now on fails. A test
// program that calls this links the replaced nothrow operator new of failing_allocation.cpp.
void fail_nth_allocation(int n);

} // namespace cirkulon::testing
