/* The floor of a resave: what the saved bytes alone cost as a whole process. It reads IN, which
 * already holds the saved form, and writes those bytes to a new file beside OUT, fsyncs it,
 * renames it over OUT and fsyncs the folder, as durably as `orva-transfer resave` saves, with
 * nothing parsed, checked or built in between. C and the C library only, so that its start-up
 * is the least a program has.
 *
 *   floor_resave IN OUT
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written <= 0) return -1;
    data += written;
    size -= (size_t)written;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor_resave IN OUT\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0) {
    perror(argv[1]);
    return 1;
  }
  size_t size = (size_t)info.st_size;
  char* bytes = malloc(size + 1);
  size_t filled = 0;
  while (bytes != NULL && filled < size) {
    ssize_t got = read(in, bytes + filled, size - filled);
    if (got <= 0) break;
    filled += (size_t)got;
  }
  close(in);
  if (bytes == NULL || filled != size) {
    perror(argv[1]);
    return 1;
  }

  size_t name_length = strlen(argv[2]);
  char* temp = malloc(name_length + 8);
  if (temp == NULL) return 1;
  memcpy(temp, argv[2], name_length);
  memcpy(temp + name_length, ".floor", 7);
  int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || WriteAll(out, bytes, size) != 0 || fsync(out) != 0 || close(out) != 0 ||
      rename(temp, argv[2]) != 0) {
    perror(argv[2]);
    unlink(temp);
    return 1;
  }
  /* The folder of OUT, so that the new name itself is durable. */
  char* slash = strrchr(argv[2], '/');
  const char* folder = ".";
  if (slash != NULL) {
    *slash = '\0';
    folder = slash == argv[2] ? "/" : argv[2];
  }
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) {
    perror(folder);
    return 1;
  }
  close(dir);
  return 0;
}
