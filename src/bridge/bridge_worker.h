// The bridge's worker process: reads calls from the bridge on its standard input, makes them on
// its JvLink and writes the replies to its standard output, one at a time, until the bridge closes
// the channel (then it closes any open cycle and ends).
#pragma once

#include "acquire/bridge_protocol.h"
#include "acquire/jv_link.h"

namespace torvane::bridge {

// The reply to a valid call (IsValidCall) made on `link`.
Frame Dispatch(JvLink& link, const Frame& call);

// The worker's loop over its standard input and output. 0 when the bridge closed the channel,
// non-zero when the channel broke or a frame was malformed.
int RunWorker(JvLink& link);

}  // namespace torvane::bridge
