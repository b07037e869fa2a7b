#include "progresssteps.h"

#include <algorithm>

namespace ajustor {

void ProgressSteps::step(int maximum) {
    if (maximum <= 0)
        maximum = 1;
    if (maximum_ != maximum) {
        maximum_ = maximum;
        // A smaller maximum than the steps already made shows a full bar.
        value_ = std::min(value_, maximum_);
    }
    if (value_ < maximum_)
        ++value_;
    visible_ = maximum > 1;
}

} // namespace ajustor
