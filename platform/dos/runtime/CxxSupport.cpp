// What compiled C++ needs besides the C functions: the global allocation
// functions (over the runtime's heap; they return null when memory runs
// out, nothing throws), the handler of a pure virtual call, and the
// registration of static destructors, which DOS never runs (the program
// ends through exit, which frees what the platform took from the machine).
#include <cstdlib>
#include <new>

extern "C" [[noreturn]] void runner_abort(const char* why);

namespace std {
const nothrow_t nothrow{};
}  // namespace std

void* operator new(size_t n) { return std::malloc(n); }
void* operator new[](size_t n) { return std::malloc(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return std::malloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return std::malloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

extern "C" {

void* __dso_handle = nullptr;

int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void __cxa_pure_virtual() { runner_abort("pure virtual call"); }

void abort() { runner_abort("abort"); }

}  // extern "C"
