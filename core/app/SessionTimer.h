#pragma once

#include "platform/base/Ref.h"

// Runs the session work 2 s after a session starts or resumes: the more-games data is refreshed
// and the rating prompt is checked, except on the store channel "Tessaro_InTouch". The
// application holds it as a member; the scheduler only points at it as a timer target and never
// retains it, and a timer still pending when it goes is unscheduled. Engine thread only.
class SessionTimer : public pl::Ref {
public:
    SessionTimer() = default;
    ~SessionTimer() override;

    void sessionStart();
    void sessionResume();
    void onSessionStartTimer(float elapsed);
    void onSessionResumeTimer(float elapsed);

private:
    void runSessionWork();
};
