/*
 * Replays sequences of step() calls, each on a fresh ProgressSteps, and checks value, maximum and
 * visibility after every call.
 */
#include "ui/messages/progresssteps.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ajustor;

TEST(ProgressSteps, EachCallIsOneStepNeverPastTheMaximum) {
    struct Step {
        int max, value, barMax;
        bool visible;
    };
    // The value carries over when the maximum changes: after three steps of 5, a maximum of 2 caps
    // it at 2, while going from 0 to 3 continues with 2. Maximums below 1 count as 1.
    const std::vector<std::vector<Step>> runs = {
        {{2, 1, 2, true}, {2, 2, 2, true}, {2, 2, 2, true}},
        {{0, 1, 1, false}, {0, 1, 1, false}},
        {{1, 1, 1, false}},
        {{-3, 1, 1, false}},
        {{5, 1, 5, true}, {5, 2, 5, true}, {5, 3, 5, true}, {2, 2, 2, true}, {1, 1, 1, false}},
        {{0, 1, 1, false}, {3, 2, 3, true}},
        {{100, 1, 100, true}, {100, 2, 100, true}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        ProgressSteps s;
        EXPECT_EQ(s.value(), 0);
        EXPECT_FALSE(s.visible());
        for (size_t i = 0; i < runs[r].size(); ++i) {
            const Step& st = runs[r][i];
            s.step(st.max);
            EXPECT_EQ(s.value(), st.value) << "run " << r << " call " << i;
            EXPECT_EQ(s.maximum(), st.barMax) << "run " << r << " call " << i;
            EXPECT_EQ(s.visible(), st.visible) << "run " << r << " call " << i;
        }
    }
}
