/*
 * Steps the registered window by 0; false back means stop.
 */
#include "core/helpers/StopKey.h"

namespace qv {

Progress* StopWindowHandle = nullptr;

int PollStopKey() { return StopWindowHandle != nullptr && !StopWindowHandle->Step(0) ? 1 : 0; }

}  // namespace qv
