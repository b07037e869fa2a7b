#include "secret_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sstream>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// A sanitizer brings an allocator of its own; then free is left alone and
// the tests that need the scan skip.
#if defined(__SANITIZE_ADDRESS__)
#define AJUSTOR_SCAN_AVAILABLE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define AJUSTOR_SCAN_AVAILABLE 0
#endif
#endif
#ifndef AJUSTOR_SCAN_AVAILABLE
#define AJUSTOR_SCAN_AVAILABLE 1
#endif

extern "C" {
void __libc_free(void*);
void* __libc_malloc(size_t);
void* __libc_realloc(void*, size_t);
}

namespace {

std::atomic<int> scopes{0};

// Blocks the program releases while a scope lives are held back until the
// scope ends, so that none is handed out again and overwritten: a copy left
// in one stays for the scan to see, whatever the allocator would have done.
constexpr size_t kMaxHeld = 1u << 20;
void** held = nullptr;
std::atomic<size_t> heldCount{0};

} // namespace

#if AJUSTOR_SCAN_AVAILABLE
namespace {

// The driver manager (libodbc, libodbcinst) and the driver (libtdsodbc) by
// the file that holds the caller's code.
bool calledFromDriver(const void* caller) {
    Dl_info info;
    if (dladdr(caller, &info) == 0 || !info.dli_fname)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    base = base ? base + 1 : info.dli_fname;
    return std::strncmp(base, "libodbc", 7) == 0 || std::strncmp(base, "libtdsodbc", 10) == 0;
}

void release(void* p, const void* caller) {
    if (calledFromDriver(caller)) {
        explicit_bzero(p, malloc_usable_size(p));
        __libc_free(p);
        return;
    }
    const size_t i = heldCount.fetch_add(1);
    if (i < kMaxHeld)
        held[i] = p;
    else
        __libc_free(p);
}

} // namespace

// This executable's free and realloc, in front of the C library's. Inside a
// DriverFreesWiped scope, what the driver side releases is wiped first, and
// what anything else releases is held back (realloc always moves).
extern "C" void free(void* p) {
    if (p && scopes.load(std::memory_order_acquire) > 0)
        release(p, __builtin_return_address(0));
    else
        __libc_free(p);
}

extern "C" void* realloc(void* p, size_t n) {
    if (!p || scopes.load(std::memory_order_acquire) == 0)
        return __libc_realloc(p, n);
    const size_t old = malloc_usable_size(p);
    void* q = n ? __libc_malloc(n) : nullptr;
    if (n && !q)
        return nullptr;
    if (q)
        std::memcpy(q, p, old < n ? old : n);
    release(p, __builtin_return_address(0));
    return q;
}
#endif

namespace ajustor::test {

bool memoryScanAvailable() {
    return AJUSTOR_SCAN_AVAILABLE != 0;
}

DriverFreesWiped::DriverFreesWiped() {
    if (!held) {
        void* mem = mmap(nullptr, kMaxHeld * sizeof(void*), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        held = mem == MAP_FAILED ? nullptr : static_cast<void**>(mem);
    }
    if (held)
        ++scopes;
}

DriverFreesWiped::~DriverFreesWiped() {
    if (!held || --scopes > 0)
        return;
    const size_t n = std::min(heldCount.exchange(0), kMaxHeld);
    for (size_t i = 0; i < n; ++i)
        __libc_free(held[i]);
}

namespace {

constexpr size_t kScratch = 4u << 20;
constexpr int kMaxHits = 256;

struct RawHit {
    const unsigned char* at;
    size_t lineStart; ///< offset of its maps line in the scratch text
    bool utf16;
};

struct Scratch {
    char maps[kScratch / 2];
    unsigned char utf8[1024];
    unsigned char utf16[1024];
    RawHit hits[kMaxHits];
};

size_t encodeUtf8(std::u16string_view s, unsigned char* out) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out[n++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            out[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            out[n++] = static_cast<unsigned char>(0xF0 | (c >> 18));
            out[n++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return n;
}

bool scannable(const char* perms, const char* path, size_t pathLength) {
    if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p')
        return false;
    // Anonymous memory only: the data of loaded files holds no secret of a
    // login, and a core dump shows the rest.
    return pathLength == 0 || path[0] == '[';
}

QString render(const unsigned char* from, const unsigned char* to, const unsigned char* hit, size_t hitLength,
               bool utf16) {
    QString out;
    const size_t step = utf16 ? 2 : 1;
    // Keep the hit's alignment so that UTF-16 units read right.
    const unsigned char* p = from + ((hit - from) % step);
    while (p + step <= to) {
        if (p == hit) {
            out += QLatin1String("<secret>");
            p += hitLength;
            continue;
        }
        const unsigned c = utf16 ? unsigned(p[0] | (p[1] << 8)) : p[0];
        out += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar(u'.');
        p += step;
    }
    return out;
}

} // namespace

std::vector<SecretHit> findSecret(std::u16string_view secret) {
    std::vector<SecretHit> result;
    if (secret.empty() || secret.size() * 4 > sizeof(Scratch::utf8))
        return result;
    void* mem = mmap(nullptr, sizeof(Scratch), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return result;
    auto* s = static_cast<Scratch*>(mem);
    const auto* scratchBegin = static_cast<const unsigned char*>(mem);
    const auto* scratchEnd = scratchBegin + sizeof(Scratch);

    const size_t len8 = encodeUtf8(secret, s->utf8);
    const size_t len16 = secret.size() * 2;
    for (size_t i = 0; i < secret.size(); ++i) {
        s->utf16[2 * i] = static_cast<unsigned char>(secret[i] & 0xFF);
        s->utf16[2 * i + 1] = static_cast<unsigned char>(secret[i] >> 8);
    }

    size_t mapsLength = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t n;
        while (mapsLength + 1 < sizeof(s->maps) &&
               (n = read(fd, s->maps + mapsLength, sizeof(s->maps) - 1 - mapsLength)) > 0)
            mapsLength += static_cast<size_t>(n);
        close(fd);
    }
    s->maps[mapsLength] = '\0';

    // The live stack starts here; what lies below was left by calls that
    // have returned, and is anybody's.
    const unsigned char* stackTop = static_cast<const unsigned char*>(__builtin_frame_address(0));

    int hitCount = 0;
    for (size_t line = 0; line < mapsLength && hitCount < kMaxHits;) {
        const char* text = s->maps + line;
        const char* eol = static_cast<const char*>(std::memchr(text, '\n', mapsLength - line));
        const size_t lineLength = eol ? static_cast<size_t>(eol - text) : mapsLength - line;
        unsigned long start = 0, end = 0;
        char perms[5] = {};
        int pathOffset = 0;
        if (std::sscanf(text, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, perms, &pathOffset) >= 3) {
            const char* path = text + pathOffset;
            // With no path the offset lies at the next line.
            const size_t pathLength = pathOffset > 0 && static_cast<size_t>(pathOffset) <= lineLength
                                          ? lineLength - static_cast<size_t>(pathOffset)
                                          : 0;
            auto* from = reinterpret_cast<const unsigned char*>(start);
            const auto* to = reinterpret_cast<const unsigned char*>(end);
            const bool isStack = pathLength >= 7 && std::strncmp(path, "[stack]", 7) == 0;
            if (isStack && stackTop > from && stackTop < to)
                from = stackTop;
            const bool ours = from < scratchEnd && to > scratchBegin;
            if (!ours && scannable(perms, path, pathLength)) {
                for (const bool utf16 : {false, true}) {
                    const unsigned char* needle = utf16 ? s->utf16 : s->utf8;
                    const size_t needleLength = utf16 ? len16 : len8;
                    const unsigned char* p = from;
                    while (hitCount < kMaxHits && p + needleLength <= to) {
                        const void* found = memmem(p, static_cast<size_t>(to - p), needle, needleLength);
                        if (!found)
                            break;
                        const auto* at = static_cast<const unsigned char*>(found);
                        s->hits[hitCount++] = {at, line, utf16};
                        p = at + needleLength;
                    }
                }
            }
        }
        line += lineLength + 1;
    }

    // Only now is it safe to allocate: everything was found.
    for (int i = 0; i < hitCount; ++i) {
        const RawHit& h = s->hits[i];
        const char* text = s->maps + h.lineStart;
        const char* eol = std::strchr(text, '\n');
        SecretHit hit;
        hit.address = reinterpret_cast<quintptr>(h.at);
        hit.mapping = QString::fromLatin1(text, eol ? eol - text : qsizetype(std::strlen(text)));
        hit.encoding = h.utf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8");
        unsigned long start = 0, end = 0;
        std::sscanf(text, "%lx-%lx", &start, &end);
        const auto* lo = reinterpret_cast<const unsigned char*>(start);
        const auto* hi = reinterpret_cast<const unsigned char*>(end);
        const size_t hitLength = h.utf16 ? len16 : len8;
        const unsigned char* from = h.at - qMin<qptrdiff>(h.at - lo, 64);
        const unsigned char* to = h.at + hitLength + qMin<qptrdiff>(hi - (h.at + hitLength), 64);
        hit.context = render(from, to, h.at, hitLength, h.utf16);
        result.push_back(hit);
    }
    explicit_bzero(mem, sizeof(Scratch));
    munmap(mem, sizeof(Scratch));
    return result;
}

std::string describe(const std::vector<SecretHit>& hits) {
    std::ostringstream out;
    for (const SecretHit& h : hits)
        out << std::hex << "0x" << h.address << std::dec << " " << h.encoding.toStdString() << " in "
            << h.mapping.toStdString() << "\n    " << h.context.toStdString() << "\n";
    return out.str();
}

} // namespace ajustor::test
