#pragma once
// What the file-rewriting batches share.

#include <atomic>

// Sets the frame's FImageBusy for its lifetime.
struct TImageBusyGuard {
  explicit TImageBusyGuard(std::atomic<bool> &Flag) : Flag(Flag) { Flag = true; }
  ~TImageBusyGuard() { Flag = false; }
  TImageBusyGuard(const TImageBusyGuard &) = delete;
  TImageBusyGuard &operator=(const TImageBusyGuard &) = delete;
  std::atomic<bool> &Flag;
};
