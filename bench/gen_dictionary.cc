// Writes a large, realistic data dictionary for the benchmarks: names of
// several words, every construct (additions, choices, bounded and unbounded
// iterations, options), TBD and PRIMITIVE entries, aliases and comments.
// Deterministic for a given seed.
//
//   gen_dictionary ENTRIES SEED > data.dct
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

const char* const kWords[] = {
    "customer", "order",     "line",     "item",     "number",  "date",   "invoice", "payment",
    "amount",   "address",   "street",   "city",     "postal",  "code",   "country", "name",
    "title",    "first",     "last",     "account",  "bank",    "card",   "expiry",  "holder",
    "stock",    "level",     "reorder",  "quantity", "unit",    "price",  "total",   "tax",
    "rate",     "discount",  "shipment", "parcel",   "carrier", "weight", "status",  "reason",
    "supplier", "catalogue", "product",  "group",    "region",  "branch", "manager", "clerk",
    "request",  "reply",     "notice",   "reminder", "credit",  "limit",  "balance", "period",
    "week",     "month",     "year",     "report",   "summary", "detail", "header",  "trailer",
    "batch",    "record",    "key",      "flag",     "text",    "remark"};
// Number of entries in kWords, fixed at compile time.
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_dictionary ENTRIES SEED\n");
    return 2;
  }
  long entries = std::atol(argv[1]);
  std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));
  // A value in 0..n-1; n must be positive, and ref calls it with `entries` only inside the loop
  // that runs when entries > 0.
  auto pick = [&](long n) { return static_cast<long>(rng() % static_cast<unsigned long>(n)); };

  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  names.reserve(static_cast<std::size_t>(entries));
  // Names are one word plus one to three more; a name already in `seen` is dropped and drawn
  // again, so every entry name is distinct.
  while (static_cast<long>(names.size()) < entries) {
    std::string n = kWords[pick(kWordCount)];
    for (long w = 1 + pick(3); w > 0; --w) n += std::string(" ") + kWords[pick(kWordCount)];
    if (seen.insert(n).second) names.push_back(n);
  }
  // The set is not needed once the names are unique.
  seen.clear();

  // Any name may be picked, including the entry's own, so an entry can refer to itself.
  auto ref = [&]() -> const std::string& { return names[static_cast<std::size_t>(pick(entries))]; };
  std::string out;
  out.reserve(1 << 16);
  out += "* Generated data dictionary\n";
  for (long i = 0; i < entries; ++i) {
    out += names[static_cast<std::size_t>(i)];
    out += " = ";
    // Cases 0 to 6 each come up one time in twelve; the default addition takes the other five
    // twelfths.
    switch (pick(12)) {
      case 0:
        out += "TBD.";
        break;
      case 1:
        out += "PRIMITIVE.";
        break;
      case 2:
        out += ref() + ".";
        break;  // an alias
      case 3:
        out += "[ " + ref() + " | " + ref() + " | " + ref() + " ].";
        break;
      case 4:
        // A bounded iteration with lower bound 1..3 and upper bound 10..99, e.g. 2{ a + b }57.
        out += std::to_string(1 + pick(3)) + "{ " + ref() + " + " + ref() + " }" +
               std::to_string(10 + pick(90)) + ".";
        break;
      case 5:
        out += ref() + " + { " + ref() + " } + ( " + ref() + " ).";
        break;
      case 6:
        // A comment follows the period, after a tab.
        out += ref() + " + [ " + ref() + " | ( " + ref() + " ) + " + ref() + " ].\t* note *";
        break;
      default: {
        // An addition of 2 to 5 terms.
        long terms = 2 + pick(4);
        for (long t = 0; t < terms; ++t) out += (t ? " + " : "") + ref();
        out += ".";
      }
    }
    out += "\n";
    // Output goes out whenever the buffer passes 64 KiB less 1024 bytes, so memory stays bounded
    // however many entries are asked for.
    if (out.size() > (1 << 16) - 1024) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  // Writes what is left after the last flush.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
