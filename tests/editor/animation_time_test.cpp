// The editor's clock reaches the module only through the host's animation
// clock, moves only while playing, and refuses what is not a finite time.
#include "animation_time.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "cad_control.h"

namespace fogrender {
namespace {

TEST(AnimationTime, TheHostsClockFollowsAndBadTimesAreRefused) {
  cadhost::reset();
  cadhost::setAnimationSeconds(7.0);
  AnimationTime time;
  EXPECT_EQ(cadhost::animationSeconds(), 0.0);
  EXPECT_TRUE(cadhost::isPublished(cadhost::Symbol::AnimatorSeconds));

  EXPECT_FALSE(time.advance(0.5)); // paused
  time.setPlaying(true);
  ASSERT_TRUE(time.setSpeed(-2.0));
  EXPECT_TRUE(time.advance(0.25));
  EXPECT_EQ(cadhost::animationSeconds(), -0.5);

  for (double bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_FALSE(time.setSeconds(bad));
    EXPECT_FALSE(time.setSpeed(bad));
  }
  EXPECT_EQ(time.seconds(), -0.5);
  EXPECT_EQ(time.speed(), -2.0);
  EXPECT_EQ(cadhost::animationSeconds(), -0.5);

  // A clock run to the end of the doubles stays there.
  ASSERT_TRUE(time.setSeconds(-DBL_MAX));
  EXPECT_FALSE(time.advance(DBL_MAX));
  EXPECT_EQ(cadhost::animationSeconds(), -DBL_MAX);
  ASSERT_TRUE(time.setSeconds(-0.0));
  EXPECT_TRUE(std::signbit(cadhost::animationSeconds()));
  cadhost::reset();
}

} // namespace
} // namespace fogrender
