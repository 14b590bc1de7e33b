// The files a layout wrote, recorded in its output folder.
//
// A minispec is the analyst's own text: no mark can go into it without
// changing what the site shows and the rules read. So the layout keeps a
// list beside the files (".sakit-layout"), one line "HASH NAME" per
// minispec and diagram file it wrote; a file is the layout's own while its
// text still hashes as recorded. A minispec edited by hand since is the
// analyst's, replaced only with --force; a diagram file edited since makes
// the folder's commands read the files, not the model.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

constexpr const char* kMinispecRecord = ".sakit-layout";

// A hash of a file's text (64-bit FNV-1a), the same on every machine.
std::uint64_t text_hash(std::string_view text);

// The first `most` bytes of a regular file in an output folder, links not
// followed and a FIFO never waited on; none when it is no such file.
std::optional<std::string> regular_file_text(const std::string& path,
                                             std::size_t most = static_cast<std::size_t>(-1));

// The record's text as a name -> hash map. Lines that are not "HASH NAME"
// with a plain minispec file name are left out: the record is only a hint,
// and a planted one can at most make the layout refuse.
std::map<std::string, std::uint64_t> parse_minispec_record(std::string_view text);

// The record of `directory`; empty when there is none or it is no regular
// file.
std::map<std::string, std::uint64_t> read_minispec_record(const std::string& directory);

// The record's text for the files of `record`, in name order.
std::string minispec_record_text(const std::map<std::string, std::uint64_t>& record);

// True when the layout may replace `directory/name` with `text`: there is no
// such file, the file holds `text` already, or it is a regular file that
// the record lists with its present text's hash.
bool may_replace_minispec(const std::string& directory, const std::string& name,
                          const std::string& text,
                          const std::map<std::string, std::uint64_t>& record);
