// Calls handed to the interface thread from other threads, run in batches: the first call of
// a batch arms a short timer on the interface thread, and everything queued until it fires
// runs then, in order. A worker that sends thousands of small calls a second (the live feed)
// thus costs the interface thread one pass of its event loop per batch instead of one per
// call, at the price of at most kBatchMs of delay.
#pragma once

#include <functional>

namespace zb::ui {

constexpr int kBatchMs = 10;

// Thread-safe; the call runs on the interface thread within about kBatchMs.
void PostToInterface(std::function<void()> call);

} // namespace zb::ui
