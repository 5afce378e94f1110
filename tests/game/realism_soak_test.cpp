// The balance of played games over a long run: a hundred seeded nine-inning games over the
// league's clubs held to the wide bands of real play (realismcheck.h), with the nine-inning
// game's band for extra innings. Too long for CI; make soak runs it.
#include "realismcheck.h"

namespace {

TEST(RealismSoak, AHundredGamesStayWithinTheBandsOfRealPlay) { realismcheck::check(100, 9, 25.0); }

} // namespace
