// One round of message pumping inside a long scan or deletion.
#include "cleanup/CleanupUtilities.h"
#include "platform/Application.h"

void PumpWaitingMessages() {
    CApplication* application = CApplication::Current();
    if (!application) return;  // no framework to hand the messages to
    while (platform::IsMessageWaiting()) {
        if (!application->PumpMessage()) {
            // The main loop must still see the quit request.
            platform::PostQuitRequest(0);
            return;
        }
    }
    for (long idleCount = 0; application->OnIdle(idleCount); ++idleCount) {
    }
}
