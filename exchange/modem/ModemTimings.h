#pragma once
// The times of the transfer protocol in one table, so that tests can shorten them.

#include <cstddef>

namespace qv::modem {

struct ModemTimings {
    int readIntervalMs = 250;         // the gap between bytes that ends a read
    int senderStartPauseMs = 2000;    // before the first frame of a sending thread
    int receiverSliceMs = 1000;       // the receiver's wait for a character, in slices
    int receiverIdleMs = 180000;      // no input for this long ends the receiving thread
    int senderProgressMs = 20000;     // the sender gives a file up without an acknowledged frame
    int senderWriteWaitMs = 10000;    // one write of the sender
    int senderMaxWriteTimeouts = 5;   // more such time-outs in one frame fail the file
    int senderReplyMs = 3000;         // the wait for the reply to a frame
    int senderReadWaitMs = 2000;      // one read of the reply
    int receiverProgressMs = 20000;   // the receiver gives an attempt up without a complete frame
    int receiverReadWaitMs = 5000;    // one read of the receiver
    int receiverReplyWriteMs = 3000;  // writing one reply
    std::size_t outputQueueLimit = 900;  // output waiting beyond this is purged and the frame resent
};

}  // namespace qv::modem
