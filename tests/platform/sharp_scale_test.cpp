#include "platform/sharp_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tk {
namespace {

// The window's steps keep one-pixel stripes within 10 % at every output size from the
// source's own up to a 4K screen's 4:3 area (every fifth size, to keep it quick), for the
// graphics and the text screen across and down.
TEST(SharpPlan, StripesStayEvenAtEverySizeUpTo4K) {
    struct Axis {
        int source, largest;
    } axes[] = {{320, 2880}, {200, 2160}, {720, 2880}, {400, 2160}};
    for (const Axis& axis : axes) {
        double worst = 0.0;
        int worst_at = 0;
        for (int output = axis.source; output <= axis.largest; output += 5) {
            const double spread =
                stripe_spread(axis.source, output, sharp_plan(axis.source, output));
            if (spread > worst) {
                worst = spread;
                worst_at = output;
            }
        }
        EXPECT_LT(worst, 0.10) << axis.source << " -> " << worst_at;
    }
}

TEST(SharpPlan, TheLinearStepAloneWhereItIsEvenTwiceTheSizeAndHalvedWhereNot) {
    // 3.6: four times, then shrunk, gives every row its share.
    EXPECT_EQ(sharp_plan(200, 720), (SharpPlan{4, 1}));
    EXPECT_LT(stripe_spread(200, 720, {4, 1}), 0.05);
    // 1.44: one linear step leaves some rows a fifth heavier; through twice the size, not.
    const SharpPlan plan = sharp_plan(400, 576);
    EXPECT_EQ(plan.oversample, 2);
    EXPECT_GT(std::min(stripe_spread(400, 576, {1, 1}), stripe_spread(400, 576, {2, 1})), 0.2);
    EXPECT_LT(stripe_spread(400, 576, plan), 0.05);
}

}  // namespace
}  // namespace tk
