// Bulk storage for data that lives until the end of the run (the dictionary
// store). Requests are carved from large heap blocks, so a million small
// records cost a few hundred blocks instead of millions; every request still
// passes the allocation-failure hook of memory.h.
#pragma once

#include <cstddef>

class arena {
 public:
  arena() = default;
  arena(const arena&) = delete;
  arena& operator=(const arena&) = delete;
  ~arena() { release(); }

  // Zero-filled, 8-byte aligned storage of `size` bytes, valid until
  // release(); nullptr when memory runs out. Once the heap has refused a
  // chunk, requests that do not fit the current one fail at once.
  void* allocate(std::size_t size);

  // Gives every chunk back; earlier results become invalid.
  void release();

  // The free stretch of the current chunk, where the next requests that fit
  // will be carved: [free_start(), free_end()).
  char* free_start() const { return next_; }
  char* free_end() const { return next_ + left_; }

 private:
  struct chunk;
  chunk* chunks_ = nullptr;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  bool exhausted_ = false;
};
