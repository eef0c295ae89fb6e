// The memory the machine code runs from: one region of code, readable and executable and never
// writable, with the routines' constant pools beside it, bounded and reused as routines go.
// Internal to the engine; only where the machine code is made (x86-64 Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace native::arena {

/// The addresses the routines' code lies between, [low, high).
struct Bounds {
    std::uint64_t low, high;
};

/// The code region's bounds, mapping it at the first call. Nothing when this process makes no
/// machine code: a lasting refusal (memory-deny-write-execute, the system refusing executable
/// memory) holds for the rest of the process; a passing shortage (no descriptor free, no memory)
/// is tried again at the next call.
std::optional<Bounds> Open();

/// Room for one routine: where its code and its pool lie, and what holds the room (given back
/// when the last copy of owner goes).
struct Room {
    std::uint64_t code = 0, pool = 0;
    std::shared_ptr<const void> owner;
};

/// Room for a routine of these sizes in the region Open mapped; nothing when the region has no
/// such room left (the routine then runs on the evaluator).
std::optional<Room> Reserve(std::size_t codeBytes, std::size_t poolBytes);

/// Writes a routine's code and pool to its room; false when the write failed and the room must
/// not be run.
bool Write(const Room& room, std::span<const std::uint8_t> code, std::span<const std::uint64_t> pool);

}  // namespace native::arena
