/* A file system of one file, /file, whose reading fails part way: it holds
 * the bytes of a source file, the first GOOD of them can be read, and every
 * read from there on fails with EIO. Tests use it for a real read error that
 * no privilege bypasses.
 *
 *   flaky_fs SOURCE GOOD MOUNTPOINT [fuse options]
 */
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *text;
static long text_size;
static long good;

static int fs_getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  if (strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  if (strcmp(path, "/file") != 0) return -ENOENT;
  st->st_mode = S_IFREG | 0444;
  st->st_nlink = 1;
  st->st_size = text_size;
  return 0;
}

static int fs_open(const char *path, struct fuse_file_info *fi) {
  if (strcmp(path, "/file") != 0) return -ENOENT;
  fi->direct_io = 1; /* short reads reach the reader as they are */
  return 0;
}

static int fs_read(const char *path, char *buf, size_t size, off_t off, struct fuse_file_info *fi) {
  (void)path;
  (void)fi;
  if (off >= good) return -EIO;
  size_t n = (size_t)(good - off);
  if (n > size) n = size;
  memcpy(buf, text + off, n);
  return (int)n;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr, .open = fs_open, .read = fs_read};

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: flaky_fs SOURCE GOOD MOUNTPOINT [fuse options]\n");
    return 2;
  }
  FILE *f = fopen(argv[1], "rb");
  if (f == NULL) {
    perror(argv[1]);
    return 2;
  }
  fseek(f, 0, SEEK_END);
  text_size = ftell(f);
  rewind(f);
  text = malloc((size_t)text_size + 1);
  if (text == NULL || fread(text, 1, (size_t)text_size, f) != (size_t)text_size) return 2;
  fclose(f);
  good = atol(argv[2]);
  if (good > text_size) good = text_size;
  argv[2] = argv[0];
  return fuse_main(argc - 2, argv + 2, &operations, NULL);
}
