#pragma once

// Ends the device link for good, at the end of the program. The frames already handed to the
// send queue (the link-off above all) may leave first: it waits until nothing is queued or in
// flight, or maxWaitMs have passed. Then the link is closed in its own thread, and the send-queue
// and link threads are stopped and joined, so that no worker of the link still runs while the
// statics it uses are destroyed. Objects never created are left alone, and a second call does
// nothing. Call it from the thread that created the link (the GUI thread), never from a worker.
void shutdownLink(int maxWaitMs);
