// The DOS runtime's C functions as the host tests see them (zrt_ names).
#pragma once
#include <cstdarg>
#include <cstddef>

extern "C" {
// Declares the runtime's C functions under a zrt_ prefix, so that one test program can call them
// beside the host's functions of the usual names. C linkage carries no parameter types, so the
// linker does not notice a declaration that differs from its definition: change both together.
int zrt_snprintf(char*, size_t, const char*, ...);
int zrt_vsnprintf(char*, size_t, const char*, va_list);
double zrt_strtod(const char*, char**);
void* zrt_memcpy(void*, const void*, size_t);
void* zrt_memmove(void*, const void*, size_t);
void* zrt_memset(void*, int, size_t);
int zrt_memcmp(const void*, const void*, size_t);
void* zrt_memchr(const void*, int, size_t);
size_t zrt_strlen(const char*);
int zrt_strcmp(const char*, const char*);
int zrt_strncmp(const char*, const char*, size_t);
char* zrt_strcpy(char*, const char*);
char* zrt_strchr(const char*, int);
char* zrt_strrchr(const char*, int);
char* zrt_strstr(const char*, const char*);
void* zrt_malloc(size_t);
void* zrt_aligned_alloc(size_t, size_t);
void* zrt_calloc(size_t, size_t);
void* zrt_realloc(void*, size_t);
void zrt_free(void*);
// The 64-bit division helpers that compilers call on 32-bit targets; their own leading underscores
// follow the prefix.
unsigned long long zrt___udivdi3(unsigned long long, unsigned long long);
unsigned long long zrt___umoddi3(unsigned long long, unsigned long long);
long long zrt___divdi3(long long, long long);
long long zrt___moddi3(long long, long long);
}
