// An allocator that fails on request, preloaded (LD_PRELOAD) into a program
// under test to show what it does when memory runs out. It counts the
// program's allocations from the moment `main` is entered, each process on
// its own (a program that starts itself again counts afresh), and lets
// them through to the C library's allocator until told otherwise:
//
//   FAIL_ALLOC_AT=N       the N-th allocation (from 1) returns null with
//                         errno ENOMEM
//   FAIL_ALLOC_STICKY=1   and so does every allocation after it
//   FAIL_ALLOC_COUNT_TO=F at exit, write the number of allocations made
//                         to file F (for sizing a sweep over N)
//
// Allocations made before `main` (the libraries' own start-up) are never
// failed: the program cannot answer for them. The shim itself allocates
// nothing and calls no allocator function through the dynamic linker, so
// it cannot recurse into itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

// The C library's own entry points: what the public names forward to.
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* ptr, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static int armed;            // set once main is entered
static uint64_t fail_at;     // 0: never
static int sticky;
static uint64_t made;        // allocations since main, atomically
static const char* count_to;

// True when this allocation is to fail.
static int fails(void) {
  if (!__atomic_load_n(&armed, __ATOMIC_RELAXED)) return 0;
  const uint64_t n = __atomic_add_fetch(&made, 1, __ATOMIC_RELAXED);
  if (fail_at == 0) return 0;
  return n == fail_at || (sticky && n > fail_at);
}

void* malloc(size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* ptr, size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_realloc(ptr, size);
}

void* memalign(size_t alignment, size_t size) {
  if (fails()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    errno = EINVAL;
    return NULL;
  }
  return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (fails()) return ENOMEM;
  void* p = __libc_memalign(alignment, size);
  if (p == NULL) return ENOMEM;
  *out = p;
  return 0;
}

// Without the C library's number formatting, which may allocate.
static uint64_t parse_count(const char* text) {
  uint64_t n = 0;
  if (text == NULL) return 0;
  for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + (uint64_t)(*text - '0');
  return n;
}

static void write_count(void) {
  if (count_to == NULL) return;
  char digits[24];
  size_t at = sizeof(digits);
  uint64_t n = __atomic_load_n(&made, __ATOMIC_RELAXED);
  digits[--at] = '\n';
  do {
    digits[--at] = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const int fd = open(count_to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, digits + at, sizeof(digits) - at);
  (void)ignored;
  close(fd);
}

typedef int (*MainFn)(int, char**, char**);
static MainFn real_main;

static int armed_main(int argc, char** argv, char** envp) {
  fail_at = parse_count(getenv("FAIL_ALLOC_AT"));
  sticky = parse_count(getenv("FAIL_ALLOC_STICKY")) != 0;
  count_to = getenv("FAIL_ALLOC_COUNT_TO");
  // Registered before arming: the registration may allocate.
  if (count_to != NULL) atexit(write_count);
  __atomic_store_n(&armed, 1, __ATOMIC_RELAXED);
  return real_main(argc, argv, envp);
}

typedef int (*StartMainFn)(MainFn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);

// The program's start calls this with its `main`: the shim arms itself
// between the libraries' start-up and the program's first statement.
int __libc_start_main(MainFn main_fn, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  StartMainFn next = (StartMainFn)dlsym(RTLD_NEXT, "__libc_start_main");
  real_main = main_fn;
  return next(armed_main, argc, argv, init, fini, rtld_fini, stack_end);
}
