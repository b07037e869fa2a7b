#pragma once
// Records every MsgBox request and answers from a queue (default: OK/first button).
#include "core/msgbox.h"

#include <deque>
#include <vector>

namespace ajustor::test {

class MsgBoxRecorder {
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    /// Queues the result of the next message; without one the answer is 1.
    void answer(int result) { answers_.push_back(result); }
    const std::vector<MsgBoxRequest>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::vector<MsgBoxRequest> shown_;
    std::deque<int> answers_;
    MsgBoxPresenter previous_;
};

} // namespace ajustor::test
