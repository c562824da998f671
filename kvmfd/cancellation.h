#pragma once

// Stopping the operation under way at a caller's request from another thread. The long
// operations (a capture, a dump read, the COTEPE file) look at the request at their waits and
// between their steps, and leave through ThrowIfCancelled with nothing half-written behind them.

namespace kvmfd {

// Asks the operation under way to stop; safe from any thread at any time.
void RequestCancellation();
// Forgets a request: each operation starts afresh.
void ClearCancellation();
bool CancellationRequested();
// Throws DeviceFailure kInterrupted when a stop was asked for.
void ThrowIfCancelled();

}  // namespace kvmfd
