#pragma once
// The progress bar's rule: every updating call is one step, never past the
// maximum; the bar shows only when there is more than one step.

namespace ajustor {

class ProgressSteps {
public:
    /// One updating call with the caller's maximum (0 or less: one step).
    void step(int maximum);

    int maximum() const { return maximum_; }
    int value() const { return value_; }
    bool visible() const { return visible_; }

private:
    int maximum_ = 100; // the bar's designed maximum until a call sets one
    int value_ = 0;
    bool visible_ = false;
};

} // namespace ajustor
