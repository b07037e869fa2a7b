/*
 * Stands in for the message box presenter from construction to destruction.
 */
#include "msgbox_recorder.h"

namespace ajustor::test {

MsgBoxRecorder::MsgBoxRecorder()
{
    previous_ = setMsgBoxPresenter([this](const MsgBoxRequest& r) {
        shown_.push_back(r);
        if (answers_.empty())
            return 1;
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

// Nested recorders must end in reverse order, or a dead one's lambda is put back.
MsgBoxRecorder::~MsgBoxRecorder() { setMsgBoxPresenter(previous_); }

} // namespace ajustor::test
