// The code region: a file in memory (memfd) mapped once, readable and executable, where the
// routines run, and plain memory right above it for their pools. The routines are written
// through the file's descriptor (pwrite), so no mapping of the code is ever writable, and the
// pools are never executable. The region is mapped when the first routine is made and never
// grows: its two mappings and its size are all the process ever spends on machine code, and a
// routine's room goes back to the free lists when its last owner goes, for the next routine.
#include "engine/CodeArena.h"

#if defined(__x86_64__) && defined(__linux__)

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace native::arena {
namespace {

// A few thousand short routines, or the longest list the generator takes several times over.
constexpr std::size_t kCodeBytes = std::size_t{1} << 20, kPoolBytes = std::size_t{512} << 10;
// Rooms are whole granules: code 32-byte aligned, pools 16-byte aligned (for the packed masks).
constexpr std::size_t kCodeGranule = 32, kPoolGranule = 16;

// The free granules of one part of the region, as extents in address order, taken first fit.
class FreeList {
public:
    explicit FreeList(std::size_t granules) : m_free{{0, granules}} {}

    std::optional<std::size_t> Take(std::size_t count) {
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->count < count) continue;
            const std::size_t at = it->at;
            it->at += count;
            it->count -= count;
            if (it->count == 0) m_free.erase(it);
            return at;
        }
        return std::nullopt;
    }

    // Merged with its neighbours, so that freed rooms make room for larger routines.
    void Give(std::size_t at, std::size_t count) {
        auto next = std::lower_bound(m_free.begin(), m_free.end(), at,
                                     [](const Extent& e, std::size_t value) { return e.at < value; });
        if (next != m_free.begin()) {
            const auto previous = std::prev(next);
            if (previous->at + previous->count == at) {
                previous->count += count;
                if (next != m_free.end() && at + count == next->at) {
                    previous->count += next->count;
                    m_free.erase(next);
                }
                return;
            }
        }
        if (next != m_free.end() && at + count == next->at) {
            next->at = at;
            next->count += count;
            return;
        }
        m_free.insert(next, {at, count});
    }

private:
    struct Extent {
        std::size_t at, count;
    };
    std::vector<Extent> m_free;
};

std::size_t Granules(std::size_t bytes, std::size_t granule) { return (bytes + granule - 1) / granule; }

// prctl's memory-deny-write-execute query and its flag (Linux 6.3; older headers lack them).
constexpr int kGetMdwe = 66, kRefuseExecGain = 1;

// What an error of the calls that map the region says of a later try: the policy or the system
// refuses (lasting), or something ran short for a moment (worth another try).
bool Lasting(int error) { return error == EPERM || error == EACCES || error == ENOSYS || error == EINVAL; }

class Region {
public:
    static Region& The() {
        // Never destroyed: routines in static storage may give their rooms back at exit.
        static Region* const region = new Region;
        return *region;
    }

    std::optional<Bounds> Open() {
        const std::lock_guard lock(m_mutex);
        if (m_code == nullptr && !m_refused) Map();
        if (m_code == nullptr) return std::nullopt;
        const auto low = reinterpret_cast<std::uint64_t>(m_code);
        return Bounds{low, low + kCodeBytes};
    }

    std::optional<Room> Reserve(std::size_t codeBytes, std::size_t poolBytes) {
        const std::size_t codeCount = Granules(codeBytes, kCodeGranule);
        const std::size_t poolCount = Granules(poolBytes, kPoolGranule);
        std::size_t code = 0, pool = 0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_code == nullptr) return std::nullopt;
            const std::optional<std::size_t> codeAt = m_freeCode.Take(codeCount);
            if (!codeAt) return std::nullopt;
            const std::optional<std::size_t> poolAt = m_freePool.Take(poolCount);
            if (!poolAt) {
                m_freeCode.Give(*codeAt, codeCount);
                return std::nullopt;
            }
            code = *codeAt;
            pool = *poolAt;
        }
        std::uint8_t* const codeAddress = m_code + code * kCodeGranule;
        Room room;
        room.code = reinterpret_cast<std::uint64_t>(codeAddress);
        room.pool = reinterpret_cast<std::uint64_t>(m_code + kCodeBytes + pool * kPoolGranule);
        room.owner =
            std::shared_ptr<const void>(codeAddress, [this, code, codeCount, pool, poolCount](const void*) {
                const std::lock_guard lock(m_mutex);
                m_freeCode.Give(code, codeCount);
                m_freePool.Give(pool, poolCount);
            });
        return room;
    }

    bool Write(const Room& room, std::span<const std::uint8_t> code,
               std::span<const std::uint64_t> pool) const {
        std::memcpy(reinterpret_cast<void*>(room.pool), pool.data(), pool.size_bytes());
        const auto offset = static_cast<off_t>(room.code - reinterpret_cast<std::uint64_t>(m_code));
        return pwrite(m_file, code.data(), code.size(), offset) == static_cast<ssize_t>(code.size());
    }

private:
    Region() : m_freeCode(kCodeBytes / kCodeGranule), m_freePool(kPoolBytes / kPoolGranule) {}

    // Maps the region: a reservation of both parts, so that the code reaches its pool by a 32-bit
    // displacement, then the file over the code part and plain memory over the pools. On failure
    // nothing stays mapped or open, and a lasting refusal is remembered.
    void Map() {
        // A process under memory-deny-write-execute gains no executable memory; the policy never
        // lifts, so the answer holds for good.
        if (const int policy = prctl(kGetMdwe, 0L, 0L, 0L, 0L); policy > 0 && (policy & kRefuseExecGain)) {
            m_refused = true;
            return;
        }
        const int file = memfd_create("vextorin-code", MFD_CLOEXEC);
        if (file < 0) {
            m_refused = Lasting(errno);
            return;
        }
        void* const reserved = mmap(nullptr, kCodeBytes + kPoolBytes, PROT_NONE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        auto* const code = static_cast<std::uint8_t*>(reserved);
        const bool mapped =
            reserved != MAP_FAILED && ftruncate(file, static_cast<off_t>(kCodeBytes)) == 0 &&
            mmap(code, kCodeBytes, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_FIXED, file, 0) != MAP_FAILED &&
            mmap(code + kCodeBytes, kPoolBytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
        if (mapped) {
            m_file = file;
            m_code = code;
            return;
        }
        const int error = errno;
        if (reserved != MAP_FAILED) munmap(reserved, kCodeBytes + kPoolBytes);
        close(file);
        m_refused = Lasting(error);
    }

    std::mutex m_mutex;
    bool m_refused = false;
    int m_file = -1;
    std::uint8_t* m_code = nullptr;  // the code part; the pools follow it
    FreeList m_freeCode, m_freePool;
};

}  // namespace

std::optional<Bounds> Open() { return Region::The().Open(); }

std::optional<Room> Reserve(std::size_t codeBytes, std::size_t poolBytes) {
    return Region::The().Reserve(codeBytes, poolBytes);
}

bool Write(const Room& room, std::span<const std::uint8_t> code, std::span<const std::uint64_t> pool) {
    return Region::The().Write(room, code, pool);
}

}  // namespace native::arena

#endif
