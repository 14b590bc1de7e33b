// Turns a two-colour picture written as text ("#" black, "." white, one line
// per row, lines starting with "#" and a blank being comments) into a
// Windows icon (.ico) or bitmap (.bmp), so the program's images are built
// from a source anyone can read.
//
//   image_maker ico|bmp PICTURE.txt OUTPUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Rows of 1-bit pixels, bottom row first, each padded to 4 bytes; `black`
// gives the bit of a black pixel.
std::string bit_rows(const std::vector<std::string>& rows, bool black_bit, bool mask) {
  std::size_t width = rows[0].size();
  std::size_t stride = ((width + 31) / 32) * 4;
  std::string out;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    std::string bytes(stride, '\0');
    for (std::size_t x = 0; x < width; ++x) {
      bool black = (*row)[x] == '#';
      bool bit = mask ? false : (black == black_bit);
      if (bit) bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
    }
    out += bytes;
  }
  return out;
}

std::string info_header(std::uint32_t width, std::uint32_t height, std::uint32_t image_size) {
  std::string h;
  put32(h, 40);
  put32(h, width);
  put32(h, height);
  put16(h, 1);  // planes
  put16(h, 1);  // bits per pixel
  put32(h, 0);  // no compression
  put32(h, image_size);
  put32(h, 2835);
  put32(h, 2835);
  put32(h, 2);
  put32(h, 2);
  // Palette: index 0 black, index 1 white.
  put32(h, 0x00000000);
  put32(h, 0x00FFFFFF);
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: image_maker ico|bmp PICTURE.txt OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[2]);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0 || line.empty()) continue;
    rows.push_back(line);
  }
  if (rows.empty()) return 1;
  for (const auto& r : rows) {
    if (r.size() != rows[0].size()) {
      std::fprintf(stderr, "%s: rows differ in width\n", argv[2]);
      return 1;
    }
  }
  auto width = static_cast<std::uint32_t>(rows[0].size());
  auto height = static_cast<std::uint32_t>(rows.size());
  std::string image;
  std::string kind = argv[1];
  if (kind == "bmp") {
    std::string pixels = bit_rows(rows, false, false);  // black = index 0
    std::string header = info_header(width, height, static_cast<std::uint32_t>(pixels.size()));
    std::string file;
    file += "BM";
    put32(file, static_cast<std::uint32_t>(14 + header.size() + pixels.size()));
    put32(file, 0);
    put32(file, static_cast<std::uint32_t>(14 + header.size()));
    image = file + header + pixels;
  } else {
    std::string pixels = bit_rows(rows, false, false);
    std::string and_mask = bit_rows(rows, false, true);  // all opaque
    std::string header =
        info_header(width, height * 2, static_cast<std::uint32_t>(pixels.size() + and_mask.size()));
    std::string body = header + pixels + and_mask;
    std::string dir;
    put16(dir, 0);
    put16(dir, 1);  // icon
    put16(dir, 1);  // one image
    dir += static_cast<char>(width >= 256 ? 0 : width);
    dir += static_cast<char>(height >= 256 ? 0 : height);
    dir += static_cast<char>(2);  // colours
    dir += '\0';
    put16(dir, 1);
    put16(dir, 1);
    put32(dir, static_cast<std::uint32_t>(body.size()));
    put32(dir, 6 + 16);
    image = dir + body;
  }
  std::ofstream(argv[3], std::ios::binary) << image;
  return 0;
}
