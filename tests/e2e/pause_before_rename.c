/* Preloaded into the board by the e2e tests to hold it at the moment a
 * complete temporary is about to be moved into place: a rename to the file
 * named by SB_PAUSE_BEFORE_RENAME_TO (a bare file name) touches the file
 * SB_PAUSE_MARK and then waits for ever, so that the test can kill the
 * process in the middle of the write. Every other rename goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int is_paused_target(const char* path) {
  const char* name = getenv("SB_PAUSE_BEFORE_RENAME_TO");
  if (name == NULL || *name == '\0' || path == NULL) return 0;
  const char* slash = strrchr(path, '/');
  return strcmp(slash ? slash + 1 : path, name) == 0;
}

static void hold_here(void) {
  const char* mark = getenv("SB_PAUSE_MARK");
  if (mark != NULL) {
    const int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  for (;;) pause();
}

static void* next_symbol(const char* name) { return dlsym(RTLD_NEXT, name); }

int rename(const char* from, const char* to) {
  if (is_paused_target(to)) hold_here();
  int (*real)(const char*, const char*);
  *(void**)(&real) = next_symbol("rename");
  return real(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (is_paused_target(to)) hold_here();
  int (*real)(int, const char*, int, const char*, unsigned int);
  *(void**)(&real) = next_symbol("renameat2");
  return real(from_dir, from, to_dir, to, flags);
}
